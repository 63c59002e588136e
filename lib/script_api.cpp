// Whole call scripts through the C API, by the host layer's run, as `sigma400 run` makes it:
// the same checking, messages, run and JSON lines. The run's outcome is mapped to a status
// and its errors are taken as they are, never read back out of the messages.
#include <cstdlib>
#include <cstring>

#include "handles.h"
#include "host/files/write_sink.h"
#include "host/recording/recording.h"
#include "host/script_run.h"
#include "sigma400/sigma400.h"

using namespace sigma400;
using sigma400::lib::Embedded;
using sigma400::lib::Fail;
using sigma400::lib::OnMachine;

namespace {

std::optional<std::vector<uint8_t>> NoFileReading(const std::string&, size_t, std::string* why) {
    *why =
        "this script may not read files here: write the bytes into it as <hex bytes> or "
        "\"text\" (sigma400 run reads files)";
    return std::nullopt;
}

// A stream's bytes kept in a string, or handed on a line at a time to the embedder's callback
// (the line end left out, the line zero-terminated), so that no copy of the whole output is
// kept. An allocation that fails is remembered rather than thrown through the run: the stream
// goes bad, takes nothing more, and the run is reported as out of memory.
class LineSink final : public host::WriteSink {
  public:
    explicit LineSink(std::string& whole) : whole_(&whole) {}
    LineSink(sigma400_line_callback onLine, void* context) : onLine_(onLine), context_(context) {}
    ~LineSink() override { EndLine(); }

    bool Failed() const { return failed_; }

    // Hands on a last line without a line end.
    void EndLine() {
        if (onLine_ && !failed_ && !line_.empty()) {
            onLine_(context_, line_.c_str(), line_.size());
            line_.clear();
        }
    }

  protected:
    std::streamsize Put(const char* s, std::streamsize n) override {
        if (failed_) return 0;
        try {
            if (!onLine_) {
                whole_->append(s, static_cast<size_t>(n));
                return n;
            }
            const char* end = s + n;
            while (s < end) {
                const char* lf = static_cast<const char*>(std::memchr(s, '\n', end - s));
                if (!lf) {
                    line_.append(s, end);
                    break;
                }
                line_.append(s, lf);
                onLine_(context_, line_.c_str(), line_.size());
                line_.clear();
                s = lf + 1;
            }
            return n;
        } catch (const std::bad_alloc&) {
            failed_ = true;
            return 0;
        }
    }

  private:
    std::string* whole_ = nullptr;
    sigma400_line_callback onLine_ = nullptr;
    void* context_ = nullptr;
    std::string line_;
    bool failed_ = false;
};

// The library's status for a run that ended so.
sigma400_status StatusOf(host::RunOutcome outcome) {
    switch (outcome) {
        case host::RunOutcome::Ran:
            return SIGMA400_OK;
        case host::RunOutcome::ScriptUnreadable:
        case host::RunOutcome::ScriptErrors:
        case host::RunOutcome::ScriptChanged:
            return SIGMA400_ERROR_SCRIPT;
        case host::RunOutcome::NoEngine:
            return SIGMA400_ERROR_IMAGE;
        case host::RunOutcome::NoRoom:
            return SIGMA400_ERROR_NO_ROOM;
        case host::RunOutcome::DriverRefused:
        case host::RunOutcome::DriverFault:
            return SIGMA400_ERROR_DRIVER;
        case host::RunOutcome::BadRequest:
            return SIGMA400_ERROR_INVALID_ARGUMENT;
        case host::RunOutcome::OutputsFailed:
        case host::RunOutcome::HostLimits:
            break;  // the library asks for no files and no --strict
    }
    return SIGMA400_ERROR_INTERNAL;
}

// Checks a script and, unless `checkOnly`, runs it; its result lines go to `lines`. A check
// alone keeps the script's calls.
sigma400_status RunScript(Embedded& m, const char* text, size_t length,
                          const sigma400_script_options* options, LineSink& lines,
                          bool checkOnly = false) {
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
    host::ScriptPlace place;
    place.path = o.path && *o.path ? o.path : "script";
    place.shownPath = place.path;
    place.loader =
        o.allow_files ? host::FileLoader(host::ReadFileBytes) : host::FileLoader(NoFileReading);
    if (checkOnly) {
        m.calls.clear();
        place.onCall = [&m](const host::ScriptCall& call) {
            m.calls.push_back(sigma400_script_call{call.line, call.slot->number});
        };
    }
    host::RunOptions run = m.options;
    run.callLimit = o.call_limit ? o.call_limit : SIZE_MAX;
    m.output.clear();
    m.messages.clear();
    m.errors.clear();
    LineSink messageSink(m.messages);
    std::ostream messages(&messageSink);
    std::ostream out(&lines);
    // The text is read where it lies, twice (checked, then run), never copied whole.
    const std::unique_ptr<host::ByteSource> source =
        host::MemorySource(std::string_view(text ? text : "", length));
    host::ScriptRun script(*source, std::move(place), run, host::OutputRequest{}, messages);
    host::RunResult* ran = nullptr;
    try {
        if (checkOnly) {
            script.Check();
            ran = &script.Result();
        } else {
            ran = &script.Whole(out);
        }
    } catch (const std::bad_alloc&) {
        m.messages.clear();
        throw;
    }
    host::RunResult& result = *ran;
    out.flush();
    lines.EndLine();
    if (lines.Failed() || messageSink.Failed() || !out || !messages) {
        // Nothing cut short is handed out as if it were whole.
        m.output.clear();
        m.output.shrink_to_fit();
        m.messages.clear();
        m.messages.shrink_to_fit();
        return Fail(SIGMA400_ERROR_NO_MEMORY,
                    "the library could not allocate memory for the run's output");
    }
    for (const host::RunError& e : result.errors) m.errors.push_back(e);
    if (result.session) {
        m.session = std::move(result.session);
        m.console.clear();
    }
    const sigma400_status status = StatusOf(result.outcome);
    if (status == SIGMA400_OK) return SIGMA400_OK;
    return Fail(status, result.errors.empty()
                            ? result.error
                            : host::FormatError(
                                  result.errors[0].path,
                                  host::ScriptError{result.errors[0].line, result.errors[0].column,
                                                    result.errors[0].message}));
}

}  // namespace

extern "C" {

sigma400_status sigma400_script_options_init(sigma400_script_options* options) {
    return lib::Guard([&]() -> sigma400_status {
        if (!options) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "options is NULL");
        *options = sigma400_script_options{};
        // sigma400_run_script copies this many bytes of the struct, so the size must be set before
        // the options are passed on.
        options->struct_size = sizeof *options;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_run_script(sigma400_machine* machine, const char* text, size_t length,
                                    const sigma400_script_options* options) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        std::string output;
        LineSink lines(output);
        const sigma400_status status = RunScript(m, text, length, options, lines);
        if (status != SIGMA400_ERROR_NO_MEMORY) m.output = std::move(output);
        return status;
    });
}

sigma400_status sigma400_run_script_lines(sigma400_machine* machine, const char* text,
                                          size_t length, const sigma400_script_options* options,
                                          sigma400_line_callback on_line, void* context) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!on_line) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "on_line is NULL");
        LineSink lines(on_line, context);
        return RunScript(m, text, length, options, lines);
    });
}

sigma400_status sigma400_check_script(sigma400_machine* machine, const char* text, size_t length,
                                      const sigma400_script_options* options) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        std::string none;
        LineSink lines(none);
        return RunScript(m, text, length, options, lines, true);
    });
}

sigma400_status sigma400_script_call_count(sigma400_machine* machine, size_t* count) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!count) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "count is NULL");
        *count = m.calls.size();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_script_call_at(sigma400_machine* machine, size_t index,
                                        sigma400_script_call* call) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!call) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "call is NULL");
        if (index >= m.calls.size()) {
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT, "there is no script call " +
                                                             std::to_string(index) +
                                                             " (the script checked last has " +
                                                             std::to_string(m.calls.size()) + ")");
        }
        *call = m.calls[index];
        return SIGMA400_OK;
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
        const host::RunError& e = m.errors[index];
        *error = sigma400_script_error{e.line, e.column, e.message.c_str()};
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_recording_script(const uint8_t* bytes, size_t size, const char** script,
                                          const char** warnings) {
    return sigma400::lib::Guard([&]() -> sigma400_status {
        using sigma400::lib::Fail;
        if (!bytes && size > 0) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "bytes is NULL");
        if (!script) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "script is NULL");
        if (!warnings) return Fail(SIGMA400_ERROR_NULL_ARGUMENT, "warnings is NULL");
        // The thread's own answer, as the last error is.
        thread_local std::string scriptText, warningText;
        sigma400::host::RecordingError error;
        const std::optional<sigma400::host::Recording> rec = sigma400::host::ReadRecording(
            std::span<const uint8_t>(bytes, bytes ? size : 0), &error);
        if (!rec)
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                        sigma400::host::FormatRecordingError(error));
        std::string text = sigma400::host::RecordingScript(*rec);
        std::string said;
        for (const std::string& w : rec->warnings) said += "[recording] " + w + "\n";
        scriptText = std::move(text);
        warningText = std::move(said);
        *script = scriptText.c_str();
        *warnings = warningText.c_str();
        return SIGMA400_OK;
    });
}

}  // extern "C"
