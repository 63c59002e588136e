/*
 * Runs script text, a script file or standard input against the driver, and prints the command and
 * slot lists. RunText and RunCommand each turn their input into a ByteSource and pass it to
 * CheckAndRunWatched, which tests the output request before anything is read or run and adds the
 * host checker when the options ask for it. RunScript starts later, from calls already parsed.
 * Messages go to the stream the caller passes as `err`, and status 2 marks a command or script
 * refused here.
 */
#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "host_check.h"
#include "script_run.h"
#include "suggest.h"

namespace sigma400::cli {

const char* ResultText(ResultKind k) {
    switch (k) {
        case ResultKind::None:
            return "-";
        case ResultKind::Byte:
            return "8-bit";
        case ResultKind::Word:
            return "16-bit";
        case ResultKind::Far:
            return "far pointer";
    }
    // Reached only by a value outside the four kinds, such as one cast from a number.
    return "?";
}

namespace {

// Both passes over `source`, with the host checker watching the run when it is asked for.
// `scriptFile` is the script's own file, which no output may replace ("-" for none).
int CheckAndRunWatched(ByteSource& source, const std::string& path, const std::string& shownPath,
                       const std::string& scriptFile, const FileLoader& loader,
                       const RunOptions& options, const OutputRequest& request, std::ostream& out,
                       std::ostream& err) {
    // An empty string means the outputs are acceptable. The test comes first so that a refused
    // request leaves the script unread.
    const std::string wrong = CheckOutputs(request, scriptFile);
    if (!wrong.empty()) {
        err << "sigma400: " << wrong << '\n';
        return 2;
    }
    LiteralFiles files(loader);
    if (!options.checkHost)
        return CheckAndRun(source, path, shownPath, files, options, request, out, err);
    HostChecker checker(shownPath, err);
    // The caller's options are const, so the observer goes into a copy. The checker is a local
    // that outlives the run, which keeps the pointer valid.
    RunOptions checked = options;
    checked.observer = &checker;
    const int status = CheckAndRun(source, path, shownPath, files, checked, request, out, err);
    // Finish must follow the run and precede StrictStatus, which takes the checker along with the
    // run's status to give the final one.
    checker.Finish();
    return StrictStatus(status, options, checker, err);
}

}  // namespace

int RunText(const std::string& text, const std::string& path, const std::string& shownPath,
            const RunOptions& options, const OutputRequest& request, std::ostream& out,
            std::ostream& err, const FileLoader& loader) {
    std::unique_ptr<ByteSource> source = MemorySource(text);
    // Text in memory has no file of its own, so "-" leaves no script file for the outputs to
    // collide with.
    return CheckAndRunWatched(*source, path, shownPath, "-", loader, options, request, out, err);
}

int RunScript(const Script& script, const RunOptions& options, const OutputRequest& request,
              std::ostream& out, std::ostream& err) {
    return FinishRun(Run(script, options, out, err), request, out, err);
}

int RunCommand(const std::string& path, const RunOptions& options, const OutputRequest& request,
               std::istream& in, std::ostream& out, std::ostream& err) {
    std::string why;
    std::unique_ptr<ByteSource> source;
    if (path != "-") {
        source = OpenScriptFile(path, options.spoolLimit, &why);
    } else if (&in == &std::cin) {
        // Only the real std::cin is swapped for descriptor 0; another stream, such as a string
        // stream, takes the branch below. Nothing may have been read through std::cin before,
        // because bytes it had buffered would be missing here.
        source = DescriptorSource(0, options.spoolLimit, &why);  // read directly, not through stdio
    } else {
        source = StreamSource(in, options.spoolLimit, &why);
    }
    if (!source) {
        err << "sigma400: cannot read script '" << path << "': " << why << '\n';
        return 2;
    }
    // The path serves twice: as the base for literal files and as the file the outputs must not
    // replace.
    return CheckAndRunWatched(*source, path, path == "-" ? "<stdin>" : path, path, ReadFileBytes,
                              options, request, out, err);
}

int UnknownCommand(int argc, const char* const* argv, const std::vector<std::string_view>& commands,
                   std::ostream& err) {
    std::string list;
    for (size_t i = 0; i < commands.size(); ++i) {
        // The last name is joined with "and", the others with commas: three names give "a, b and
        // c", two give "a and b", one stands alone.
        if (i > 0) list += i + 1 == commands.size() ? " and " : ", ";
        list += commands[i];
    }
    // This must come before argv[1] is used, which is no word when argc is 1.
    if (argc < 2) {
        err << "sigma400: a command is needed; the commands are " << list
            << " (sigma400 --help tells more)\n";
        return 2;
    }
    const std::string_view word = argv[1];
    // An option or an empty word is left to the caller: 0 means only that there is no unknown
    // command to report.
    if (word.empty() || word[0] == '-') return 0;
    for (std::string_view c : commands) {
        if (c == word) return 0;
    }
    err << "sigma400: unknown command '" << Shown(word) << "'"
        << DidYouMean(NearestNames(word, commands)) << "; the commands are " << list
        << " (sigma400 --help tells more)\n";
    return 2;
}

std::string ArgumentSummary(const SlotInfo& s) {
    std::string list;
    for (int a = 0; a < s.argCount; ++a) {
        if (a) list += ", ";
        list += std::string(ArgKindBrief(s.args[a].kind)) + " " + s.args[a].name;
    }
    return list.empty() ? "none" : list;
}

void ListSlots(std::ostream& out) {
    // Indexed by slot number, so each number in kSlots must be below kSlotCount. The first pass
    // measures the summaries, since the column width must be known before the header is printed.
    std::vector<std::string> args(kSlotCount);
    // Nine is the length of the heading "arguments", the least the column can be.
    size_t width = 9;
    for (const SlotInfo& s : kSlots) {
        args[s.number] = ArgumentSummary(s);
        width = std::max(width, args[s.number].size());
    }
    out << "slot  name              " << std::left << std::setw(static_cast<int>(width))
        << "arguments"
        << "  bytes  result\n";
    for (const SlotInfo& s : kSlots) {
        // The widths repeat the header's: 4 and two spaces for "slot", 18 for the name, 7 for two
        // spaces and "bytes".
        out << std::right << std::setw(4) << int{s.number} << "  " << std::left << std::setw(18)
            << s.name << std::setw(static_cast<int>(width)) << args[s.number] << std::right
            << std::setw(7) << int{s.bytes} << "  " << ResultText(s.result) << '\n';
    }
    out << "\nu16, s16: a 16-bit word, unsigned or signed; byte: a word whose low byte is read.\n"
           "far-text (length-prefixed), far-textz (zero-terminated), far-points, far-bits: data\n"
           "the script writes as a literal and the runner passes by far pointer. out-...: far\n"
           "pointers the runner supplies and reports; the script leaves them out.\n";
}

}  // namespace sigma400::cli
