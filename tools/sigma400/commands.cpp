#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "host/script/script.h"
#include "host/script/suggest.h"
#include "host/script_run.h"

namespace sigma400::cli {

// The command is a client of the host layer and speaks in its names.
using namespace sigma400::host;

int ExitStatus(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Ran:
            return 0;
        case RunOutcome::DriverRefused:
        case RunOutcome::DriverFault:
            return 1;
        case RunOutcome::HostLimits:
            return 4;
        default:
            return 2;
    }
}

int RunCommand(const std::string& path, const RunOptions& options, const OutputRequest& request,
               std::istream& in, std::ostream& out, std::ostream& err) {
    std::string why;
    std::unique_ptr<ByteSource> source;
    if (path != "-") {
        source = OpenScriptFile(path, options.spoolLimit, &why);
    } else if (&in == &std::cin) {
        source = DescriptorSource(0, options.spoolLimit, &why);  // read directly, not through stdio
    } else {
        source = StreamSource(in, options.spoolLimit, &why);
    }
    if (!source) {
        err << "sigma400: cannot read script '" << path << "': " << why << '\n';
        return 2;
    }
    ScriptPlace place;
    place.path = path;
    place.shownPath = path == "-" ? "<stdin>" : path;
    place.scriptFile = path;
    ScriptRun run(*source, place, options, request, err);
    return ExitStatus(run.Whole(out).outcome);
}

int UnknownCommand(int argc, const char* const* argv, const std::vector<std::string_view>& commands,
                   std::ostream& err) {
    std::string list;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) list += i + 1 == commands.size() ? " and " : ", ";
        list += commands[i];
    }
    if (argc < 2) {
        err << "sigma400: a command is needed; the commands are " << list
            << " (sigma400 --help tells more)\n";
        return 2;
    }
    const std::string_view word = argv[1];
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
    std::vector<std::string> args(kSlotCount);
    size_t width = 9;
    for (const SlotInfo& s : kSlots) {
        args[s.number] = ArgumentSummary(s);
        width = std::max(width, args[s.number].size());
    }
    out << "slot  name              " << std::left << std::setw(static_cast<int>(width))
        << "arguments"
        << "  bytes  result\n";
    for (const SlotInfo& s : kSlots) {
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
