// Whole call scripts through the C API, by the command's own entry point: the same checking,
// messages, run and JSON lines as `sigma400 run`.
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "handles.h"
#include "sigma400/sigma400.h"

using namespace sigma400;
using sigma400::lib::Embedded;
using sigma400::lib::Fail;
using sigma400::lib::OnMachine;
using sigma400::lib::ScriptError;

namespace {

std::optional<std::vector<uint8_t>> NoFileReading(const std::string&, size_t, std::string* why) {
    *why = "this script may not read files here: write the bytes into it as <hex bytes> or "
           "\"text\" (sigma400 run reads files)";
    return std::nullopt;
}

// Reads back the script's errors from the lines "PATH:LINE:COLUMN: error: message" that the
// command writes, for the script named `path`.
std::vector<ScriptError> ErrorsOf(const std::string& messages, const std::string& path) {
    std::vector<ScriptError> errors;
    const std::string head = path + ":";
    const std::string mark = ": error: ";
    size_t at = 0;
    while (at < messages.size()) {
        size_t end = messages.find('\n', at);
        if (end == std::string::npos) end = messages.size();
        const std::string line = messages.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, head.size(), head) != 0) continue;
        const char* p = line.c_str() + head.size();
        char* after = nullptr;
        const long number = std::strtol(p, &after, 10);
        if (after == p || *after != ':') continue;
        p = after + 1;
        const long column = std::strtol(p, &after, 10);
        if (after == p || std::strncmp(after, mark.c_str(), mark.size()) != 0) continue;
        errors.push_back(ScriptError{static_cast<int>(number), static_cast<int>(column),
                                     std::string(after + mark.size())});
    }
    return errors;
}

}  // namespace

extern "C" {

sigma400_status sigma400_script_options_init(sigma400_script_options* options) {
    return lib::Guard([&]() -> sigma400_status {
        if (!options) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "options is NULL");
        *options = sigma400_script_options{};
        options->struct_size = sizeof *options;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_run_script(sigma400_machine* machine, const char* text, size_t length,
                                    const sigma400_script_options* options) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!text && length) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "text is NULL");
        sigma400_script_options o;
        sigma400_script_options_init(&o);
        if (options) {
            if (options->struct_size < sizeof(uint32_t) || options->struct_size > sizeof o) {
                return Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                            "sigma400_script_options.struct_size is " +
                                std::to_string(options->struct_size) +
                                ", not its size (use sigma400_script_options_init)");
            }
            std::memcpy(static_cast<void*>(&o), options, options->struct_size);
        }
        const std::string path = o.path && *o.path ? o.path : "script";
        cli::RunOptions run = m.options;
        run.callLimit = o.call_limit ? o.call_limit : SIZE_MAX;
        cli::OutputRequest request;
        std::unique_ptr<cli::Session> session;
        request.session = &session;
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::RunText(
            std::string(text ? text : "", length), path, path, run, request, out, err,
            o.allow_files ? cli::FileLoader(cli::ReadFileBytes) : cli::FileLoader(NoFileReading));
        m.output = out.str();
        m.messages = err.str();
        m.errors = ErrorsOf(m.messages, path);
        if (session) {
            m.session = std::move(session);
            m.console.clear();
        }
        if (status == 0) return SIGMA400_OK;
        const std::string first = m.messages.substr(0, m.messages.find('\n'));
        if (!m.errors.empty()) return Fail(SIGMA400_ERROR_SCRIPT, first);
        // Status 1: the driver failed a call; otherwise the run could not start, for want
        // of room for the image.
        return Fail(status == 1 ? SIGMA400_ERROR_DRIVER : SIGMA400_ERROR_NO_ROOM, first);
    });
}

sigma400_status sigma400_script_output(sigma400_machine* machine, const char** json) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!json) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "json is NULL");
        *json = m.output.c_str();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_script_messages(sigma400_machine* machine, const char** text) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!text) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "text is NULL");
        *text = m.messages.c_str();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_script_error_count(sigma400_machine* machine, size_t* count) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!count) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "count is NULL");
        *count = m.errors.size();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_script_error_at(sigma400_machine* machine, size_t index,
                                         sigma400_script_error* error) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!error) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "error is NULL");
        if (index >= m.errors.size()) {
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                        "there is no script error " + std::to_string(index) + " (the run had " +
                            std::to_string(m.errors.size()) + ")");
        }
        const ScriptError& e = m.errors[index];
        *error = sigma400_script_error{e.line, e.column, e.message.c_str()};
        return SIGMA400_OK;
    });
}

}  // extern "C"
