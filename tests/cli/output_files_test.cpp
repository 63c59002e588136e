// Output files against what may stand in their place: links planted beside them, pipes and
// devices, two names for one file, the script's own inputs, signals while they are written,
// and what replacing a file keeps (its mode, its owner, a long name).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

constexpr const char* kScript = "OpenDisplay 1\nSetWindow 0 0 639 399\nFillRect 10 10 99 99\n";

// The names in the test's folder.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// Starts `sigma400 ARGS...` in `dir` with standard output and error on /dev/null; `before`
// runs in the parent once the child's process id is known and before the command starts.
// `limitFileBytes` (not 0) caps the size of any file the command writes.
template <typename Before>
pid_t Start(const fs::path& dir, std::vector<std::string> args, Before before,
            rlim_t limitFileBytes = 0) {
    int go[2];
    if (::pipe(go) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        char byte;
        ::close(go[1]);
        if (::read(go[0], &byte, 1) != 1) ::_exit(99);
        if (::chdir(dir.c_str()) != 0) ::_exit(98);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (limitFileBytes != 0) {
            const rlimit limit{limitFileBytes, limitFileBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(SIGMA400_BINARY)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(SIGMA400_BINARY, argv.data());
        ::_exit(97);
    }
    ::close(go[0]);
    before(child);
    [[maybe_unused]] const ssize_t put = ::write(go[1], "g", 1);
    ::close(go[1]);
    return child;
}

int Wait(pid_t child) {
    int raw = 0;
    ::waitpid(child, &raw, 0);
    return raw;
}

// A link planted where a temporary file could be expected (the output's name with the
// process id) is never written through: the file it names stays as it was, and the output
// is a file of its own.
TEST_F(Cli, PlantedLinksBesideAnOutputAreNotFollowed) {
    Write("t.s4", kScript);
    Write("victim", "keep");
    const pid_t child = Start(dir, {"run", "t.s4", "-o", "out.png"}, [&](pid_t pid) {
        for (const std::string name : {"out.png.tmp-", "out.png.tmp", ".out.png."})
            fs::create_symlink("victim", Path(name + std::to_string(pid)));
    });
    const int raw = Wait(child);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(Read("victim"), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path("out.png"))));
    EXPECT_EQ(ReadPng("out.png").width, 640);
}

// A signal that ends the command while an output is being written leaves no temporary file:
// a limit on the file size makes the kernel send SIGXFSZ inside the write of the 1 MiB dump.
TEST_F(Cli, ASignalInsideTheWriteOfAnOutputLeavesNothing) {
    Write("t.s4", kScript);
    const int raw = Wait(Start(
        dir, {"run", "t.s4", "--memory", "m.bin"}, [](pid_t) {}, 65536));
    ASSERT_TRUE(WIFSIGNALED(raw));
    EXPECT_EQ(WTERMSIG(raw), SIGXFSZ);
    EXPECT_EQ(Names(dir), std::set<std::string>{"t.s4"});
}

// Every signal that ends a process, at any moment of a run that writes several files: the
// process ends by that signal, and the folder holds the script and whole outputs only.
TEST_F(Cli, EveryEndingSignalLeavesOnlyWholeFiles) {
    std::string script = kScript;
    for (int i = 0; i < 20000; ++i) script += "FillRect 0 0 639 399\n";
    Write("t.s4", script);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM}) {
        for (int delayMs : {5, 40, 120}) {
            SCOPED_TRACE(std::to_string(sig) + " after " + std::to_string(delayMs) + " ms");
            const pid_t child =
                Start(dir, {"run", "t.s4", "--memory", "m.bin", "--planes", "p.bin", "-o", "o.png"},
                      [](pid_t) {});
            ::usleep(delayMs * 1000);
            ::kill(child, sig);
            const int raw = Wait(child);
            if (WIFSIGNALED(raw)) {
                EXPECT_EQ(WTERMSIG(raw), sig);
            }
            for (const std::string& name : Names(dir)) {
                if (name == "t.s4" || name.rfind("core", 0) == 0) continue;
                const uintmax_t size = fs::file_size(Path(name));
                if (name == "m.bin") {
                    EXPECT_EQ(size, 1048576u);
                } else if (name == "p.bin") {
                    EXPECT_EQ(size, 131072u);
                } else {
                    EXPECT_EQ(name, "o.png");
                }
            }
            for (const char* name : {"m.bin", "p.bin", "o.png"}) fs::remove(Path(name));
        }
    }
}

// A reader that goes away, as `head` does, is named; the run does not go on writing.
TEST_F(Cli, ABrokenPipeIsSaid) {
    std::string script;
    for (int i = 0; i < 200000; ++i) script += "GetColour\n";
    Write("t.s4", script);
    const Outcome o = Shell("$S run t.s4 | head -n 1 >/dev/null");
    EXPECT_NE(o.err.find("sigma400: the reader of a pipe it writes to has gone (broken pipe)"),
              std::string::npos)
        << o.err;
}

// Pipes, descriptors and devices take an output as a stream; the JSON lines then go to
// standard error when the stream is standard output.
TEST_F(Cli, PipesAndDescriptorsAreWrittenAsStreams) {
    Write("t.s4", kScript);
    const Outcome piped = Shell("$S run t.s4 -o /dev/stdout 2>lines | cat >got.png");
    EXPECT_EQ(ReadPng("got.png").width, 640) << piped.err;
    EXPECT_EQ(Read("lines").rfind("{\"line\":0,\"slot\":\"LoadEntry\"", 0), 0u) << Read("lines");
    const Outcome fd = Shell("$S run t.s4 --state /dev/fd/3 3>&1 >/dev/null | cat >state.json");
    EXPECT_EQ(Json::parse(Read("state.json"))["windowXMax"], 639) << fd.err;
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    const Outcome fifo = Shell("cat fifo >from-fifo & $S run t.s4 --planes fifo; wait");
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_EQ(fs::file_size(Path("from-fifo")), 131072u);
    EXPECT_EQ(Sigma("run t.s4 --memory /dev/null").status, 0);
}

// Two names for one file, through links that name no file yet, or an output that is the
// script or one of its @file inputs, are refused before anything is written.
TEST_F(Cli, OneFileIsNeverTwoOutputsOrAnOutputAndAnInput) {
    Write("t.s4", std::string(kScript) + "DrawBitmap @bits.bin 1 1 0 0 7 0 0\n");
    Write("bits.bin", "\xff");
    fs::create_symlink("nowhere", Path("a"));
    fs::create_symlink("nowhere", Path("b"));
    fs::create_symlink("bits.bin", Path("bits-link"));
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"-o a --planes b", "sigma400: --planes names 'b', which --png names already"},
        {"-o a --state nowhere", "sigma400: --state names 'nowhere', which --png names already"},
        {"--planes bits.bin",
         "sigma400: --planes names 'bits.bin', which the script reads as "
         "'@bits.bin'"},
        {"--state bits-link",
         "sigma400: --state names 'bits-link', which the script reads as "
         "'@bits.bin'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ExpectStoppedBeforeAnyCall(Sigma(std::string("run t.s4 ") + c.args), c.message);
        EXPECT_FALSE(Exists("nowhere"));
        EXPECT_EQ(Read("bits.bin"), "\xff");
    }
}

// Replacing a file keeps its mode and its owner; a link stays a link to the replaced file;
// a name as long as a folder allows works.
TEST_F(Cli, ReplacingKeepsModeOwnerAndLinks) {
    Write("t.s4", kScript);
    Write("out.png", "old");
    ASSERT_EQ(::chmod(Path("out.png").c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(Path("out.png").c_str(), 1234, 1235), 0);
    }
    fs::create_symlink("out.png", Path("link.png"));
    ASSERT_EQ(Sigma("run t.s4 -o link.png").status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(Path("out.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 1235u);
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("link.png"))));
    EXPECT_EQ(ReadPng("out.png").width, 640);

    const std::string longName = std::string(251, 'n') + ".png";
    const Outcome o = Sigma("run t.s4 -o " + longName);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadPng(longName).width, 640);
}

// A file that may be written in a folder that takes no new file cannot be replaced whole: it
// is refused with the reason, and left as it was. Run as another user when the tests run as
// root, whom no folder refuses.
TEST_F(Cli, AFolderThatTakesNoNewFileIsNamed) {
    fs::create_directory(Path("locked"));
    Write("t.s4", kScript);
    Write("locked/out.png", "old");
    ::chmod(Path("locked/out.png").c_str(), 0666);
    ::chmod(Path("t.s4").c_str(), 0644);
    ::chmod(dir.c_str(), 0755);
    ::chmod(Path("locked").c_str(), 0555);
    const std::string as =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const Outcome o = Shell(as + "$S run t.s4 -o locked/out.png");
    ::chmod(Path("locked").c_str(), 0755);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("sigma400: cannot write 'locked/out.png': Permission denied: its folder "
                         "'locked' does not let a new file be made there"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(Read("locked/out.png"), "old");
}

// A named pipe as an @file or as the image is refused at once, named, and never waited on.
TEST_F(Cli, InputsThatAreNotFilesAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    Write("t.s4", std::string(kScript) + "DrawBitmap @fifo 1 1 0 0 7 0 0\n");
    const Outcome file = Shell("timeout 20 $S run t.s4");
    EXPECT_EQ(file.status, 2);
    EXPECT_EQ(file.err,
              "t.s4:4:12: error: cannot read file 'fifo': it is a named pipe, and only a regular "
              "file is read\n");
    Write("u.s4", kScript);
    const Outcome image = Shell("timeout 20 $S run u.s4 --engine x86 --image fifo");
    EXPECT_EQ(image.status, 2);
    EXPECT_EQ(image.err,
              "sigma400: cannot read the driver image 'fifo': it is a named pipe, and only a "
              "regular file is read\n");
    const Outcome folder = Shell("timeout 20 $S run u.s4 --engine x86 --image .");
    EXPECT_NE(folder.err.find("it is a folder"), std::string::npos) << folder.err;
}

}  // namespace
}  // namespace sigma400::host::test
