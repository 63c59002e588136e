#include "commands.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "host_check.h"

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
    return "?";
}

namespace {

bool ReadWhole(const std::string& path, std::istream& in, std::string* text, std::string* why) {
    if (path == "-") {
        std::ostringstream buffer;
        buffer << in.rdbuf();
        *text = buffer.str();
        return true;
    }
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, kMaxScriptBytes, why);
    if (!bytes) return false;
    text->assign(bytes->begin(), bytes->end());
    return true;
}

}  // namespace

int RunText(const std::string& text, const std::string& path, const std::string& shownPath,
            const RunOptions& options, const OutputRequest& request, std::ostream& out,
            std::ostream& err, const FileLoader& loader) {
    const ParseResult parsed = ParseScript(text, path, loader);
    if (!parsed.ok()) {
        for (const ScriptError& e : parsed.errors) err << FormatError(shownPath, e) << '\n';
        if (parsed.errors.size() >= kMaxReportedErrors) {
            err << shownPath << ": too many errors, the rest of the script is not checked\n";
        }
        return 2;
    }
    if (!options.checkHost) return RunScript(parsed.script, options, request, out, err);
    HostChecker checker(shownPath, err);
    RunOptions checked = options;
    checked.observer = &checker;
    const int status = RunScript(parsed.script, checked, request, out, err);
    checker.Finish();
    return StrictStatus(status, options, checker, err);
}

int RunScript(const Script& script, const RunOptions& options, const OutputRequest& request,
              std::ostream& out, std::ostream& err) {
    RunResult run = Run(script, options, out, err);
    if (run.status != 0) {
        err << "sigma400: " << run.error << '\n';
        if (!run.session || run.faulted) return run.status;
    }
    const int written = WriteOutputs(*run.session, request, err);
    if (request.session) *request.session = std::move(run.session);
    return run.status != 0 ? run.status : written;
}

int RunCommand(const std::string& path, const RunOptions& options, const OutputRequest& request,
               std::istream& in, std::ostream& out, std::ostream& err) {
    std::string text;
    std::string why;
    if (!ReadWhole(path, in, &text, &why)) {
        err << "sigma400: cannot read script '" << path << "': " << why << '\n';
        return 2;
    }
    return RunText(text, path, path == "-" ? "<stdin>" : path, options, request, out, err);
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
