#include "host/script_run.h"

#include <iostream>

#include "host/host_check.h"
#include "host/run_progress.h"

namespace sigma400::cli {

namespace {

// The second pass: the script read again, each call checked again as it is read (so that a
// script changed in between is caught rather than run half-checked).
class ScriptStream final : public CallSource {
  public:
    ScriptStream(ByteSource& source, const std::string& path, const std::string& shownPath,
                 LiteralFiles& files, uint64_t total, RunProgress& progress)
        : lines_(source),
          checker_(path, files),
          shownPath_(shownPath),
          total_(total),
          progress_(progress) {}

    const ScriptCall* Next(std::string* error) override {
        ScriptLine line;
        ScriptError wrong;
        while (lines_.Next(&line)) {
            if (!checker_.Line(line, &call_, &wrong)) {
                *error = FormatError(shownPath_, wrong) +
                         " (the script changed after it was checked; the run stops here)";
                return nullptr;
            }
            if (!call_.slot) continue;
            if (done_ == total_) {
                *error = "the script changed after it was checked: it now holds more than its " +
                         std::to_string(total_) + " calls";
                return nullptr;
            }
            progress_.Running(++done_, total_);
            return &call_;
        }
        if (!lines_.Failure().empty()) {
            *error = "cannot read script '" + shownPath_ + "' again: " + lines_.Failure();
        } else if (done_ != total_) {
            *error = "the script changed after it was checked: it now ends after " +
                     std::to_string(done_) + " of its " + std::to_string(total_) + " calls";
        }
        return nullptr;
    }

  private:
    LineReader lines_;
    ScriptChecker checker_;
    const std::string& shownPath_;
    uint64_t total_;
    RunProgress& progress_;
    ScriptCall call_;
    uint64_t done_ = 0;
};

}  // namespace

int CheckAndRun(ByteSource& source, const std::string& path, const std::string& shownPath,
                LiteralFiles& files, const RunOptions& options, const OutputRequest& request,
                std::ostream& out, std::ostream& err) {
    NoProgress none;
    RunProgress& progress = options.progress ? *options.progress : none;
    const uint64_t size = source.Size();
    const CheckSummary check = CheckLines(
        source, path, files,
        [&](const ScriptCall& call, uint64_t read) { progress.Checking(read, size, call.line); },
        [&](const ScriptError& error) {
            progress.Clear();
            err << FormatError(shownPath, error) << '\n';
        });
    progress.Clear();
    if (check.tooMany)
        err << shownPath << ": too many errors, the rest of the script is not checked\n";
    if (!check.failure.empty()) {
        err << "sigma400: cannot read script '" << (path == "-" ? "-" : shownPath)
            << "': " << check.failure << '\n';
        return 2;
    }
    if (check.errors > 0) return 2;
    // The files the script reads are known now: no output may replace one.
    const std::string wrong = CheckOutputs(request, path, files.Paths());
    if (!wrong.empty()) {
        err << "sigma400: " << wrong << '\n';
        return 2;
    }
    const uint64_t calls = check.calls;
    std::string why;
    if (!source.Rewind(&why)) {
        err << "sigma400: cannot read script '" << shownPath << "' again: " << why << '\n';
        return 2;
    }
    progress.StartRunning();
    ScriptStream stream(source, path, shownPath, files, calls, progress);
    std::ostream& json = request.WritesStandardOutput() ? err : out;
    RunResult run = Run(stream, options, json, err);
    progress.Clear();
    return FinishRun(std::move(run), request, out, err);
}

int FinishRun(RunResult run, const OutputRequest& request, std::ostream& out, std::ostream& err) {
    if (run.status != 0) {
        err << "sigma400: " << run.error << '\n';
        if (!run.session || run.faulted) {
            if (request.session) *request.session = std::move(run.session);
            return run.status;
        }
    }
    const int written = WriteOutputs(*run.session, request, out, err);
    if (request.session) *request.session = std::move(run.session);
    return run.status != 0 ? run.status : written;
}

namespace {

// Both passes over `source`, with the host checker watching the run when it is asked for.
// `scriptFile` is the script's own file, which no output may replace ("-" for none).
int CheckAndRunWatched(ByteSource& source, const std::string& path, const std::string& shownPath,
                       const std::string& scriptFile, const FileLoader& loader,
                       const RunOptions& options, const OutputRequest& request, std::ostream& out,
                       std::ostream& err) {
    const std::string wrong = CheckOutputs(request, scriptFile);
    if (!wrong.empty()) {
        err << "sigma400: " << wrong << '\n';
        return 2;
    }
    LiteralFiles files(loader);
    if (!options.checkHost)
        return CheckAndRun(source, path, shownPath, files, options, request, out, err);
    HostChecker checker(shownPath, err);
    RunOptions checked = options;
    checked.observer = &checker;
    const int status = CheckAndRun(source, path, shownPath, files, checked, request, out, err);
    checker.Finish();
    return StrictStatus(status, options, checker, err);
}

}  // namespace

int RunText(const std::string& text, const std::string& path, const std::string& shownPath,
            const RunOptions& options, const OutputRequest& request, std::ostream& out,
            std::ostream& err, const FileLoader& loader) {
    std::unique_ptr<ByteSource> source = MemorySource(text);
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
        source = DescriptorSource(0, options.spoolLimit, &why);  // read directly, not through stdio
    } else {
        source = StreamSource(in, options.spoolLimit, &why);
    }
    if (!source) {
        err << "sigma400: cannot read script '" << path << "': " << why << '\n';
        return 2;
    }
    return CheckAndRunWatched(*source, path, path == "-" ? "<stdin>" : path, path, ReadFileBytes,
                              options, request, out, err);
}

}  // namespace sigma400::cli
