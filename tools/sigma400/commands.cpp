#include "commands.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>

namespace sigma400::cli {

namespace {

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
            std::ostream& err) {
    const ParseResult parsed = ParseScript(text, path);
    if (!parsed.ok()) {
        for (const ScriptError& e : parsed.errors) err << FormatError(shownPath, e) << '\n';
        if (parsed.errors.size() >= kMaxReportedErrors) {
            err << shownPath << ": too many errors, the rest of the script is not checked\n";
        }
        return 2;
    }
    return RunScript(parsed.script, options, request, out, err);
}

int RunScript(const Script& script, const RunOptions& options, const OutputRequest& request,
              std::ostream& out, std::ostream& err) {
    RunResult run = Run(script, options, out, err);
    if (run.status != 0) {
        err << "sigma400: " << run.error << '\n';
        if (!run.session) return run.status;
    }
    const int written = WriteOutputs(*run.session, request, err);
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

void ListSlots(std::ostream& out) {
    out << "slot  name              bytes  result       arguments\n";
    for (const SlotInfo& s : kSlots) {
        std::string args;
        for (int a = 0; a < s.argCount; ++a) {
            if (a) args += ", ";
            args += std::string(s.args[a].name) + " (" + ArgKindName(s.args[a].kind) + ")";
        }
        out << std::setw(4) << int{s.number} << "  " << std::left << std::setw(18) << s.name
            << std::right << std::setw(5) << int{s.bytes} << "  " << std::left << std::setw(11)
            << ResultText(s.result) << "  " << (args.empty() ? "none" : args) << std::right << '\n';
    }
}

}  // namespace sigma400::cli
