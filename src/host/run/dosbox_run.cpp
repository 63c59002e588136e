// The run of a whole script on the dosbox engine: the calls streamed into a call file on
// disk, replayed by S4RUN.COM in dosbox-sigma400, S4RUN's files checked for completeness, and
// the calls read again and handed to the runner one by one through the replay engine, which
// reads RESULTS.BIN a record at a time: the JSON lines and the output files come from the
// same code as on the other engines, and the memory a run takes does not grow with it.
#include "host/run/dosbox_run.h"

#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/driver_state.h"
#include "host/engines/x86/engine_x86.h"
#include "host/files/output_file.h"
#include "host/files/read_file.h"

namespace sigma400::host {

namespace fs = std::filesystem;

namespace {

// The calls of a run, kept, for a source that cannot hand them out again.
class KeptCalls final : public CallSource {
  public:
    explicit KeptCalls(const std::vector<ScriptCall>& calls) : calls_(calls) {}
    const ScriptCall* Next(std::string*) override {
        return next_ < calls_.size() ? &calls_[next_++] : nullptr;
    }

  private:
    const std::vector<ScriptCall>& calls_;
    size_t next_ = 0;
};

// A program named for the run: a regular file, named by an absolute path so that it is
// found from the folder DOSBox runs in. Empty with `why` when it is not there or no file.
std::string ProgramFile(const std::string& path, const std::string& what, std::string* why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *why = std::strerror(errno);
        return "";
    }
    if (!S_ISREG(st.st_mode)) {
        *why = NotRegular(st.st_mode);
        return "";
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        *why = "cannot find " + what + "'s folder: " + ec.message();
        return "";
    }
    return absolute.string();
}

uint64_t FileBytes(const fs::path& path, bool* there) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(path, ec);
    *there = !ec;
    return ec ? 0 : n;
}

// When S4RUN's files came out short, whether the file system they are on was full: DOSBox
// tells S4RUN that every write succeeded, and drops what the disk cannot take. `free` is what
// was free there (UINT64_MAX: not known).
std::string FullDisk(const std::string& folder, uint64_t free) {
    if (free >= 64 * 1024) return "";
    return "the temporary folder's file system is full (" + std::to_string(free) +
           " bytes free in " + fs::path(folder).parent_path().string() + ")";
}

// What is free now on the file system that holds `folder`.
uint64_t FreeBytes(const std::string& folder) {
    struct statvfs fsInfo {};
    return ::statvfs(folder.c_str(), &fsInfo) == 0 ? uint64_t{fsInfo.f_bavail} * fsInfo.f_frsize
                                                   : UINT64_MAX;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return std::string(text) + (s == 1 ? " second" : " seconds");
}

// Why DOSBox's run ended when it ended early, or "" when it ended of itself with status 0;
// `when` says when it did.
std::string ExitWords(const DosboxExit& exit, double timeLimit, const std::string& title,
                      const std::string& when = "while the call ran") {
    if (exit.timedOut)
        return "the call did not return within the time limit of " + Seconds(timeLimit) +
               " under " + title;
    if (exit.signal != 0) {
        const int s = exit.signal;
        const bool crash = s == SIGSEGV || s == SIGBUS || s == SIGILL || s == SIGFPE ||
                           s == SIGABRT || s == SIGTRAP || s == SIGSYS;
        return title + (crash ? " crashed" : " was killed") + " (signal " + std::to_string(s) +
               ", " + ::strsignal(s) + ") " + when;
    }
    if (exit.status != 0)
        return title + " exited with status " + std::to_string(exit.status) + " " + when;
    return "";
}

}  // namespace

bool DosboxRun::Prepare(CallSource& calls, const RunOptions& options, RunResult* refused) {
    options_ = options;
    refused->outcome = RunOutcome::NoEngine;
    setup_.emulator = EmulatorOf(options.engine.kind);
    if (!setup_.emulator) setup_.emulator = EmulatorOf(EngineKind::Dosbox);
    const Emulator& emulator = *setup_.emulator;
    // With less conventional memory than DOS's 640 KB, S4RUN holds back what the driver's
    // allocations would not meet free on the native engine: the free memory that engine
    // leaves once LoadEntry has returned, found by loading its driver (or its refusal,
    // given as the native engine gives it).
    uint16_t freeParagraphs = kCallFileNoHold;
    if (options.conventionalKb != kMaxConventionalKb) {
        RunOptions native = options;
        native.engine = EngineOptions{};
        native.observer = nullptr;
        RunResult opened = OpenSession(native);
        if (!opened.session) {
            *refused = std::move(opened);
            return false;
        }
        std::ostringstream quiet;
        LoadInfo info;
        std::string error;
        if (!LoadDriver(*opened.session, options.hostMagic, quiet, &info, &error)) {
            refused->error = "the native engine's LoadEntry, which sets the free memory: " + error;
            return false;
        }
        freeParagraphs = opened.session->machine->dos.LargestFree();
    }
    const std::string dosbox = options.engine.dosbox.dosboxPath.empty()
                                   ? DefaultEmulatorPath(emulator)
                                   : options.engine.dosbox.dosboxPath;
    const std::string image =
        options.engine.imagePath.empty() ? DefaultImagePath() : options.engine.imagePath;
    const std::string s4run = options.engine.dosbox.s4runPath.empty()
                                  ? DefaultS4runPath()
                                  : options.engine.dosbox.s4runPath;
    setup_.timeLimitSeconds = options.engine.dosbox.timeLimitSeconds;
    setup_.card = options.card;
    setup_.dosCommands = options.engine.dosbox.dosCommands;
    std::string why;
    setup_.dosbox = ProgramFile(dosbox, emulator.title, &why);
    if (setup_.dosbox.empty()) {
        refused->error =
            errno == ENOENT && why == std::strerror(ENOENT)
                ? std::string("there is no ") + emulator.program + " at '" + dosbox +
                      "': build it with " + emulator.buildScript +
                      ", or name another build with --dosbox PATH"
                : std::string("cannot run ") + emulator.title + " '" + dosbox + "': " + why;
        return false;
    }
    setup_.s4run = ProgramFile(s4run, "S4RUN", &why);
    if (setup_.s4run.empty()) {
        refused->error = "there is no DOS host program at '" + s4run + "' (" + why +
                         "): it is built beside the command (target sigma400_s4run)";
        return false;
    }
    const DosboxOptions& dosboxOptions = options.engine.dosbox;
    if (!dosboxOptions.recordPath.empty()) {
        const std::string recorder =
            dosboxOptions.recorderPath.empty() ? DefaultRecorderPath() : dosboxOptions.recorderPath;
        std::string unread;
        std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(recorder, 0x10000, &unread);
        if (!bytes || bytes->empty()) {
            refused->error = "there is no recording driver at '" + recorder + "' (" +
                             (bytes ? std::string("it is empty") : unread) +
                             "): it is built beside the command (target sigma400_s4rec)";
            return false;
        }
        setup_.recorder = std::move(*bytes);
    }
    std::optional<DriverImage> driver =
        ReadImageFile(image, options.engine.imagePath.empty(), &refused->error);
    if (!driver) return false;
    setup_.image = std::move(driver->bytes);
    replay_ = std::make_shared<DosboxReplay>();
    replay_->residentParagraphs = driver->layout.residentParagraphs;
    imageStateBytes_ = driver->layout.driverStateBytes;
    // An observer (the host checker) sees the state before and after every call: S4RUN then
    // writes the image's own state after each call into its record.
    if (options.observer) replay_->stateBytes = driver->layout.driverStateBytes;

    // From here a failure is the machine's: the run cannot be made as asked.
    refused->outcome = RunOutcome::DriverFault;
    if (!folder_.Make(&refused->error)) return false;
    job_.folder = replay_->folder = folder_.Path();
    keep_ = !calls.Restart();
    const fs::path callFile = fs::path(folder_.Path()) / "CALLS.BIN";
    std::ofstream out(callFile, std::ios::binary | std::ios::trunc);
    CallFileWriter writer(
        out, options.hostMagic,
        static_cast<uint16_t>(kCallFileWantsScratch |
                              (options.observer ? kCallFileWantsStates : 0) |
                              (options.engine.dosbox.keepMemory ? kCallFileWantsMemory : 0)),
        freeParagraphs);
    std::string error;
    errno = 0;
    for (size_t i = 0; i < options.callLimit && out; ++i) {
        const ScriptCall* call = calls.Next(&error);
        if (!call) break;
        writer.Add(*call);
        if (keep_) kept_.push_back(*call);
    }
    if (!error.empty()) {
        refused->outcome = RunOutcome::ScriptChanged;
        refused->error = error;
        return false;
    }
    const int err = errno;
    if (!writer.Finish()) {
        const std::string full = FullDisk(folder_.Path(), FreeBytes(folder_.Path()));
        refused->error = "cannot write the call file " + callFile.string() + ": " +
                         (!full.empty() ? full : std::strerror(err ? err : EIO));
        return false;
    }
    calls_ = writer.Calls();
    return true;
}

// Whether S4RUN's files are whole: a record for LoadEntry and for every call, each whole, and
// nothing after them; END.BIN saying done after the last call; the state, the ScratchBuffer
// and the planes of their exact sizes. Sets the replay's first failed call and why.
void DosboxRun::Verify() {
    DosboxReplay& r = *replay_;
    const fs::path dir = job_.folder;
    std::ifstream calls(dir / "CALLS.BIN", std::ios::binary);
    std::ifstream results(dir / "RESULTS.BIN", std::ios::binary);
    ReplayReader reader(calls, results, r.stateBytes);
    uint32_t whole = kLoadEntryIndex;
    if (reader.Start()) {
        ReplayedLoad load;
        ReplayedCall call;
        if (results && reader.Load(&load)) {
            whole = 0;
            while (reader.Next(&call)) ++whole;
        }
    }
    const bool extra = results && results.peek() != std::char_traits<char>::eof();
    const std::string full = FullDisk(job_.folder, job_.freeBytes);
    const std::string exit = ExitWords(job_.exit, setup_.timeLimitSeconds, setup_.emulator->title);
    r.failedCall = whole;
    r.why.clear();
    if (job_.end && job_.end->status != ReplayStatus::Done) {
        r.failedCall = job_.end->call;
        r.why = DescribeReplayEnd(*job_.end) + " (under " + setup_.emulator->title + ")";
        if (!full.empty()) r.why += "; " + full;
        return;
    }
    if (whole != calls_ || whole == kLoadEntryIndex) {
        // A call that has no whole record never came back.
        if (!exit.empty()) {
            r.why = exit;
        } else if (!full.empty()) {
            r.why = "S4RUN's record of the call is missing or cut short: " + full;
        } else if (!job_.end) {
            r.why = std::string("S4RUN ended under ") + setup_.emulator->title +
                    " before it had made this call, and wrote no END.BIN";
        } else {
            r.why =
                "S4RUN's RESULTS.BIN ends before this call's record, although its END.BIN "
                "says the run was done";
        }
        return;
    }
    // Every call came back: what is wrong is wrong with the run's end.
    std::string wrong;
    const auto add = [&](const std::string& what) { wrong += (wrong.empty() ? "" : "; ") + what; };
    if (extra) add("RESULTS.BIN holds more than one record for each call");
    if (!job_.end) {
        add(exit.empty() ? "S4RUN wrote no END.BIN, which says the run was done" : exit);
    } else if (job_.end->call != calls_) {
        add("END.BIN names call " + std::to_string(job_.end->call) + ", not the end of the " +
            std::to_string(calls_) + " calls");
    }
    bool there = false;
    const auto sized = [&](const char* name, uint64_t want, std::vector<uint8_t>* bytes) {
        const uint64_t got = FileBytes(dir / name, &there);
        if (!there || got != want) {
            add(std::string(name) + (there ? " holds " + std::to_string(got) : " is missing") +
                (there ? " of its " + std::to_string(want) + " bytes" : ""));
            return;
        }
        std::string unread;
        if (auto read = ReadFileBytes((dir / name).string(), want, &unread)) *bytes = *read;
    };
    sized("STATE.BIN", imageStateBytes_, &r.state);
    DriverState state;
    if (r.state.size() == sizeof state) std::memcpy(&state, r.state.data(), sizeof state);
    if (r.state.size() == sizeof state && state.scratchFirstHalf.segment != 0)
        sized("SCRATCH.BIN", kScratchBytes, &r.scratch);
    if (job_.end && job_.end->planesWritten)
        sized("PLANES.BIN", uint64_t{Card::kPlanes} * Card::kPlaneBytes, &r.planes);
    if (options_.engine.dosbox.keepMemory) sized("MEMORY.BIN", HostMemory::kSize, &r.memory);
    if (wrong.empty()) return;
    r.why =
        std::string("S4RUN's files under ") + setup_.emulator->title + " are incomplete: " + wrong;
    if (!full.empty() && !exit.empty()) r.why += " (" + full + ")";
    if (!full.empty() && exit.empty()) r.why += ": " + full;
}

RunResult DosboxRun::Finish(CallSource& calls, std::ostream& json, std::ostream& console) {
    RunResult result = Replay(calls, json, console);
    const std::string& recordPath = options_.engine.dosbox.recordPath;
    if (recordPath.empty()) return result;
    // The recording is kept whatever became of the run: it shows how far the calls got.
    std::string why = "the recording driver left no recording";
    const fs::path file = fs::path(job_.folder) / kRecorderFile;
    if (auto bytes = ReadFileBytes(file.string(), SIZE_MAX - 1, &why))
        why = WriteFileWhole(recordPath, *bytes);
    if (!why.empty() && result.outcome == RunOutcome::Ran) {
        result.outcome = RunOutcome::OutputsFailed;
        result.error = "cannot keep the recording '" + recordPath + "': " + why;
    }
    return result;
}

RunResult DosboxRun::Replay(CallSource& calls, std::ostream& json, std::ostream& console) {
    DosboxReplay& r = *replay_;
    if (job_.end) r.end = *job_.end;
    r.console = std::move(job_.console);
    if (!job_.started && !job_.end) {
        RunResult failed;
        failed.outcome = RunOutcome::DriverFault;
        const std::string exit = ExitWords(job_.exit, setup_.timeLimitSeconds,
                                           setup_.emulator->title, "before S4RUN had begun");
        const std::string full = FullDisk(job_.folder, job_.freeBytes);
        failed.error = std::string("S4RUN did not run under ") + setup_.emulator->title + " ('" +
                       setup_.dosbox + "')" +
                       (!exit.empty()   ? ": " + exit
                        : !full.empty() ? ": " + full
                                        : "");
        return failed;
    }
    Verify();
    if (r.failedCall == calls_ && !r.why.empty()) {
        // Every call came back: what DOS printed may say why the run's end is wrong.
        console << r.console;
        RunResult failed;
        failed.outcome = RunOutcome::DriverFault;
        failed.error = r.why;
        return failed;
    }
    RunOptions replayed = options_;
    replayed.engine.dosbox.replay = replay_;
    // The runner's own machine only carries the results: its memory is not DOSBox's, whose
    // free memory the call file has set.
    replayed.conventionalKb = kMaxConventionalKb;
    if (keep_) {
        KeptCalls source(kept_);
        return RunCalls(source, replayed, json, console);
    }
    if (!calls.Restart()) {
        RunResult failed;
        failed.outcome = RunOutcome::ScriptChanged;
        failed.error = std::string("the script cannot be read again after ") +
                       setup_.emulator->title + "'s run";
        return failed;
    }
    return RunCalls(calls, replayed, json, console);
}

RunResult RunOnDosbox(CallSource& calls, const RunOptions& options, std::ostream& json,
                      std::ostream& console) {
    DosboxRun run;
    RunResult refused;
    if (!run.Prepare(calls, options, &refused)) return refused;
    std::vector<DosboxJob*> jobs{&run.Job()};
    std::string why;
    if (!RunDosboxJobs(run.Setup(), jobs, &why)) {
        refused.outcome = RunOutcome::DriverFault;
        refused.error = why;
        return refused;
    }
    return run.Finish(calls, json, console);
}

RunResult RunOnEngine(CallSource& calls, const RunOptions& options, std::ostream& json,
                      std::ostream& console) {
    // On dosbox the whole run is made first, then replayed through the engine seam.
    if (RunsInDos(options.engine.kind) && !options.engine.dosbox.replay)
        return RunOnDosbox(calls, options, json, console);
    return RunCalls(calls, options, json, console);
}

}  // namespace sigma400::host
