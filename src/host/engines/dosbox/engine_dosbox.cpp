#include "host/engines/dosbox/engine_dosbox.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "host/engines/x86/engine_x86.h"
#include "host/files/temp_file_hooks.h"

extern char** environ;

namespace sigma400::host {

namespace fs = std::filesystem;

namespace {

fs::path CommandFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(".") : self.parent_path();
}

bool ReadWhole(const fs::path& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// A folder of this run's own, made by mkdtemp (mode 0700, a name nobody else holds), and
// removed with all it holds when the run is over. It is held through the temporary-file
// hooks, so that a signal which ends the run removes it too.
class PrivateFolder {
  public:
    bool Make(std::string* why) {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "sigma400-dosbox-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            *why =
                "cannot make a temporary folder in " + base.string() + ": " + std::strerror(errno);
            return false;
        }
        path_ = pattern;
        held_.emplace(path_.string());
        return true;
    }
    ~PrivateFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
    std::optional<HeldTempFile> held_;
};

std::string JobFolder(size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "J%04zu", i % 10000);
    return name;
}

std::string Config(size_t jobs, bool recorder) {
    std::string c =
        "[sdl]\noutput=surface\n"
        "[cpu]\ncycles=max\n"
        "[mixer]\nnosound=true\n"
        "[speaker]\npcspeaker=false\ntandy=off\n"
        "[sigma400]\nsigma400=true\n"
        // The card at the I/O base of the command's own card model, so that the driver's
        // plane-select port reads the same on every engine.
        "iobase=" +
        [] {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%X", unsigned{Card::kDefaultIoBase});
            return std::string(hex);
        }() +
        "\n"
        // Drive C: is the folder DOSBox runs in, so no path is written into the config.
        "[autoexec]\nmount c .\nc:\n";
    // The recorder loads the image from the root, and records into each job's folder.
    if (recorder) c += std::string("set S4REC_DRIVER=C:\\") + kRecorderRealDriver + "\n";
    for (size_t i = 0; i < jobs; ++i) c += "cd \\" + JobFolder(i) + "\n\\S4RUN.COM > CONSOLE.TXT\n";
    return c + "exit\n";
}

// How far S4RUN has got: the bytes of every job's RESULTS.BIN, which grows by a record each
// call and holds each record on disk before the next call.
constexpr int kStartSeconds = 10;

uintmax_t Progress(const fs::path& root, size_t jobs) {
    uintmax_t bytes = 0;
    for (size_t i = 0; i < jobs; ++i) {
        std::error_code ec;
        const uintmax_t n = fs::file_size(root / JobFolder(i) / "RESULTS.BIN", ec);
        if (!ec) bytes += n;
    }
    return bytes;
}

// Runs the emulator in `folder`, the DOSBox settings of its own; false when it was ended
// because no call came back for `seconds`.
bool RunWithin(const std::string& program, const fs::path& folder, size_t jobs, double seconds,
               bool* started, std::string* why) {
    const std::string conf = "dosbox.conf";
    const std::string log = "dosbox.log";
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0 ||
            v.rfind("HOME=", 0) == 0)
            continue;
        envText.push_back(v);
    }
    envText.push_back("SDL_VIDEODRIVER=dummy");
    envText.push_back("SDL_AUDIODRIVER=dummy");
    // DOSBox keeps its own settings under HOME: the private folder, not the user's.
    envText.push_back("HOME=" + folder.string());
    std::vector<char*> envp;
    for (std::string& v : envText) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string prog = program, confArg = "-conf", confName = conf;
    char* argv[] = {prog.data(), confArg.data(), confName.data(), nullptr};
    const std::string dir = folder.string();

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *why = std::string("cannot start DOSBox: ") + std::strerror(errno);
        *started = false;
        return true;
    }
    if (pid == 0) {
        // DOSBox ends with the command, however the command ends: a signal that stops the
        // run leaves no emulator running on into a removed folder.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (in >= 0) dup2(in, 0);
        execve(prog.c_str(), argv, envp.data());
        _exit(127);
    }
    *started = true;
    using Clock = std::chrono::steady_clock;
    const auto limit =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // DOSBox's own start, before the first record, has some seconds more.
    auto deadline = Clock::now() + limit + std::chrono::seconds(kStartSeconds);
    auto nextLook = Clock::now();
    uintmax_t progress = 0;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        const auto now = Clock::now();
        if (now >= nextLook) {
            nextLook = now + std::chrono::milliseconds(200);
            const uintmax_t p = Progress(folder, jobs);
            if (p != progress) {
                progress = p;
                deadline = now + limit;
            }
        }
        if (now >= deadline) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        *why = "cannot run " + program;
        *started = false;
    }
    return true;
}

}  // namespace

std::string DefaultDosboxPath() {
    return (CommandFolder() / "dosbox" / "dosbox-sigma400").string();
}

std::string DefaultS4runPath() {
    return (CommandFolder() / "s4run.com").string();
}

std::string DefaultRecorderPath() {
    return (CommandFolder() / "s4rec.drv").string();
}

bool RunDosboxJobs(const DosboxSetup& setup, const std::vector<DosboxJob*>& jobs,
                   std::string* why) {
    PrivateFolder folder;
    if (!folder.Make(why)) return false;
    const fs::path& root = folder.Path();
    std::error_code ec;
    // With the recorder, S4RUN loads it under the driver's name, and it loads the image.
    fs::copy_file(setup.image,
                  root / (setup.recorder.empty() ? "SIGMA400.DRV" : kRecorderRealDriver), ec);
    if (ec) {
        *why = "cannot copy the image '" + setup.image + "': " + ec.message();
        return false;
    }
    if (!setup.recorder.empty()) {
        fs::copy_file(setup.recorder, root / "SIGMA400.DRV", ec);
        if (ec) {
            *why = "cannot copy the recording driver '" + setup.recorder + "': " + ec.message();
            return false;
        }
    }
    fs::copy_file(setup.s4run, root / "S4RUN.COM", ec);
    if (ec) {
        *why = "cannot copy the DOS host '" + setup.s4run + "': " + ec.message();
        return false;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        const fs::path dir = root / JobFolder(i);
        fs::create_directory(dir, ec);
        if (ec || !WriteWhole(dir / "CALLS.BIN", jobs[i]->callFile)) {
            *why = "cannot write the call file in " + dir.string();
            return false;
        }
    }
    const std::string conf = Config(jobs.size(), !setup.recorder.empty());
    if (!WriteWhole(root / "dosbox.conf", std::vector<uint8_t>(conf.begin(), conf.end()))) {
        *why = "cannot write DOSBox's configuration in " + root.string();
        return false;
    }
    bool started = false;
    const bool inTime =
        RunWithin(setup.dosbox, root, jobs.size(), setup.timeLimitSeconds, &started, why);
    if (!started) return false;
    for (size_t i = 0; i < jobs.size(); ++i) {
        DosboxJob& job = *jobs[i];
        const fs::path dir = root / JobFolder(i);
        std::vector<uint8_t> bytes;
        job.finished = ReadWhole(dir / "END.BIN", &bytes);
        if (job.finished) {
            const std::optional<ReplayEnd> end = ReadReplayEnd(bytes);
            job.finished = end.has_value();
            if (end) job.end = *end;
        }
        job.timedOut = !inTime && !job.finished;
        job.started = ReadWhole(dir / "RESULTS.BIN", &job.results) || job.finished;
        ReadWhole(dir / "STATE.BIN", &job.state);
        ReadWhole(dir / "SCRATCH.BIN", &job.scratch);
        ReadWhole(dir / "PLANES.BIN", &job.planes);
        if (!setup.recorder.empty()) job.recorded = ReadWhole(dir / kRecorderFile, &job.recording);
        if (ReadWhole(dir / "CONSOLE.TXT", &bytes)) job.console.assign(bytes.begin(), bytes.end());
    }
    return true;
}

}  // namespace sigma400::host
