#include "host/engines/dosbox/engine_dosbox.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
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
#include "host/files/read_file.h"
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

bool ReadWhole(const fs::path& path, std::vector<uint8_t>* bytes, size_t limit) {
    std::string unread;
    std::optional<std::vector<uint8_t>> read = ReadFileBytes(path.string(), limit, &unread);
    if (!read) return false;
    *bytes = std::move(*read);
    return true;
}

bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

std::string JobFolder(size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "J%04zu", i % 10000);
    return name;
}

std::string Config(const Emulator& emulator, size_t jobs, bool card, bool recorder,
                   const std::vector<std::string>& dosCommands) {
    std::string c =
        "[sdl]\noutput=surface\n"
        "[mixer]\nnosound=true\n"
        "[speaker]\npcspeaker=false\ntandy=off\n"
        "[sigma400]\nsigma400=" +
        std::string(card ? "true" : "false") +
        "\n"
        // The card at the I/O base of the command's own card model, so that the driver's
        // plane-select port reads the same on every engine.
        "iobase=" +
        [] {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%X", unsigned{Card::kDefaultIoBase});
            return std::string(hex);
        }() +
        "\n" + emulator.configLines +
        // Drive C: is the folder DOSBox runs in, so no path is written into the config.
        "[autoexec]\nmount c .\nc:\n";
    // The recorder loads the image from the root, and records into each job's folder.
    if (recorder) c += std::string("set S4REC_DRIVER=C:\\") + kRecorderRealDriver + "\n";
    for (const std::string& command : dosCommands) c += command + "\n";
    for (size_t i = 0; i < jobs; ++i) c += "cd \\" + JobFolder(i) + "\n\\S4RUN.COM > CONSOLE.TXT\n";
    return c + "exit\n";
}

// How far S4RUN has got: the bytes of every job's RESULTS.BIN, which grows by a record each
// call and holds each record on disk before the next call.
uintmax_t Progress(const fs::path& root, size_t jobs) {
    uintmax_t bytes = 0;
    for (size_t i = 0; i < jobs; ++i) {
        std::error_code ec;
        const uintmax_t n = fs::file_size(root / JobFolder(i) / "RESULTS.BIN", ec);
        if (!ec) bytes += n;
    }
    return bytes;
}

// Runs the emulator in `folder`, the DOSBox settings of its own, in a process group of its
// own, so that whatever it starts ends with it. False with `why` when it cannot be started.
bool RunWithin(const Emulator& emulator, const std::string& program, const fs::path& folder,
               size_t jobs, double seconds, DosboxExit* exit, std::string* why) {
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
    std::vector<std::string> args{program};
    for (const char* a : emulator.arguments) args.emplace_back(a);
    args.emplace_back("-conf");
    args.push_back(conf);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string& prog = args[0];
    const std::string dir = folder.string();

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *why = std::string("cannot start ") + emulator.title + ": " + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // DOSBox ends with the command, however the command ends: a signal that stops the
        // run leaves no emulator running on into a removed folder.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
        setpgid(0, 0);
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (in >= 0) dup2(in, 0);
        execve(prog.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);  // as the child does, whichever of the two comes first
    // A signal that ends the command ends the group too, while it runs.
    const HeldProcessGroup held(pid);
    using Clock = std::chrono::steady_clock;
    const auto limit =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto deadline = Clock::now() + limit + std::chrono::seconds(kDosboxStartSeconds);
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
            exit->timedOut = true;
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Whatever the program started ends with it.
    kill(-pid, SIGKILL);
    if (exit->timedOut) return true;
    if (WIFSIGNALED(status)) exit->signal = WTERMSIG(status);
    if (WIFEXITED(status)) exit->status = WEXITSTATUS(status);
    if (WIFEXITED(status) && (exit->status == 127 || exit->status == 126)) {
        *why = std::string("cannot run ") + emulator.title + " '" + program + "'";
        return false;
    }
    return true;
}

}  // namespace

std::string DefaultEmulatorPath(const Emulator& emulator) {
    return (CommandFolder() / emulator.folder / emulator.program).string();
}

std::string DefaultS4runPath() {
    return (CommandFolder() / "s4run.com").string();
}

std::string DefaultRecorderPath() {
    return (CommandFolder() / "s4rec.drv").string();
}

DosboxFolder::~DosboxFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

bool DosboxFolder::Make(std::string* why) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string pattern = base + "/sigma400-dosbox-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        *why = "cannot make a folder for DOSBox's drive in the temporary folder " + base +
               (tmpdir && *tmpdir ? " (TMPDIR)" : "") + ": " + std::strerror(errno);
        return false;
    }
    path_ = pattern;
    held_.emplace(path_);
    return true;
}

bool RunDosboxJobs(const DosboxSetup& setup, const std::vector<DosboxJob*>& jobs,
                   std::string* why) {
    DosboxFolder folder;
    if (!folder.Make(why)) return false;
    const fs::path root = folder.Path();
    const auto cannot = [&](const std::string& what) {
        *why = "cannot write " + what + " in the temporary folder " + root.string() + ": " +
               std::strerror(errno);
        return false;
    };
    errno = 0;
    // With the recorder, S4RUN loads it under the driver's name, and it loads the image.
    const bool recorder = !setup.recorder.empty();
    if (!WriteWhole(root / (recorder ? kRecorderRealDriver : "SIGMA400.DRV"), setup.image))
        return cannot("the driver image");
    if (recorder && !WriteWhole(root / "SIGMA400.DRV", setup.recorder))
        return cannot("the recording driver");
    std::vector<uint8_t> s4run;
    std::string unread;
    if (auto bytes = ReadFileBytes(setup.s4run, 0x10000, &unread)) {
        s4run = std::move(*bytes);
    } else {
        *why = "cannot read the DOS host program '" + setup.s4run + "': " + unread;
        return false;
    }
    errno = 0;
    if (!WriteWhole(root / "S4RUN.COM", s4run)) return cannot("S4RUN.COM");
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::error_code ec;
        fs::create_directory_symlink(jobs[i]->folder, root / JobFolder(i), ec);
        if (ec) {
            errno = ec.value();
            return cannot("a link to " + jobs[i]->folder);
        }
    }
    const std::string conf =
        Config(*setup.emulator, jobs.size(), setup.card, recorder, setup.dosCommands);
    errno = 0;
    if (!WriteWhole(root / "dosbox.conf", std::vector<uint8_t>(conf.begin(), conf.end())))
        return cannot("DOSBox's configuration");
    DosboxExit exit;
    if (!RunWithin(*setup.emulator, setup.dosbox, root, jobs.size(), setup.timeLimitSeconds, &exit,
                   why))
        return false;
    for (DosboxJob* job : jobs) {
        const fs::path dir = job->folder;
        job->exit = exit;
        std::vector<uint8_t> bytes;
        job->end.reset();
        if (ReadWhole(dir / "END.BIN", &bytes, kEndRecordBytes)) job->end = ReadReplayEnd(bytes);
        std::error_code ec;
        job->started = fs::exists(dir / "RESULTS.BIN", ec) || job->end.has_value();
        if (ReadWhole(dir / "CONSOLE.TXT", &bytes, 0x100000))
            job->console.assign(bytes.begin(), bytes.end());
        struct statvfs fsInfo {};
        job->freeBytes = ::statvfs(job->folder.c_str(), &fsInfo) == 0
                             ? uint64_t{fsInfo.f_bavail} * fsInfo.f_frsize
                             : UINT64_MAX;
        // A job that ended before its time never hung: the limit ended another.
        if (job->end) job->exit.timedOut = false;
    }
    return true;
}

}  // namespace sigma400::host
