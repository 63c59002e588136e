// Failures that must not pass for success: standard output that cannot be written, signals
// during output, outputs named wrongly, unknown commands, memory running out; and input that
// must not exhaust the command: standard input without end, a file named on many lines.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "cli_fixture.h"
#include "platform/sanitizers.h"

namespace sigma400::host::test {
namespace {

TEST_F(Cli, FailedWritesToStandardOutputAreErrors) {
    Write("t.s4", "GetColour\n");
    struct Case {
        const char* args;
        const char* redirect;
        const char* message;
    };
    const Case cases[] = {
        {"run t.s4", ">/dev/full",
         "sigma400: cannot write standard output: No space left on device\n"},
        {"run t.s4", ">&-", "sigma400: cannot write standard output: Bad file descriptor\n"},
        {"slots", ">/dev/full",
         "sigma400: cannot write standard output: No space left on device\n"},
        {"slots", ">&-", "sigma400: cannot write standard output: Bad file descriptor\n"},
        {"--help", ">/dev/full",
         "sigma400: cannot write standard output: No space left on device\n"},
        {"run --help", ">/dev/full",
         "sigma400: cannot write standard output: No space left on device\n"},
        {"--version", ">/dev/full",
         "sigma400: cannot write standard output: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " " + c.redirect);
        const Outcome o = Sigma(c.args, "", c.redirect);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.message);
    }
    // With standard output closed, the files the run opens do not take its place.
    const Outcome closed = Sigma("run t.s4 --state s.json", "", ">&-");
    EXPECT_EQ(closed.status, 2);
    EXPECT_EQ(Read("s.json").front(), '{');
}

TEST_F(Cli, OutputNamesThatCannotBeMeant) {
    Write("t.s4", "GetColour\n");
    struct Case {
        const char* args;
        const char* message;  // the first line of standard error
    };
    const Case cases[] = {
        {"-o ''", "--png: the file name is empty"},
        {"--state ''", "--state: the file name is empty"},
        {"-o a.png --planes a.png", "sigma400: --planes names 'a.png', which --png names already"},
        {"--planes a.bin --memory ./a.bin",
         "sigma400: --memory names './a.bin', which --planes names already"},
        {"-o t.s4", "sigma400: --png names 't.s4', which is the script itself"},
        {"-o - --state -",
         "sigma400: --state names - (standard output), which --png names already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ExpectStoppedBeforeAnyCall(Sigma(std::string("run t.s4 ") + c.args), c.message);
        EXPECT_FALSE(Exists("a.png") || Exists("a.bin"));
        EXPECT_EQ(Read("t.s4"), "GetColour\n");
    }
}

TEST_F(Cli, DashWritesTheFileToStandardOutputAndTheLinesToStandardError) {
    const Outcome o = RunScript("GetColour\n", "-o -");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(o.err.substr(0, 28), "{\"line\":0,\"slot\":\"LoadEntry\"");
    EXPECT_NE(o.err.find("{\"line\":1,\"slot\":\"GetColour\",\"result\":15}\n"), std::string::npos);

    const Outcome state = RunScript("SetColour 9\n", "--state -");
    ASSERT_EQ(state.status, 0) << state.err;
    EXPECT_EQ(Json::parse(state.out)["colour"], 9);
}

TEST_F(Cli, UnknownCommandsAreNamedWithTheRealOnes) {
    struct Case {
        const char* args;
        int status;
        const char* err;
        const char* out;
    };
    const Case cases[] = {
        {"bogus", 2,
         "sigma400: unknown command 'bogus'; the commands are run, script, slots, demo and "
         "dxf (sigma400 --help tells more)\n",
         ""},
        {"slot", 2,
         "sigma400: unknown command 'slot' (did you mean 'slots'?); the commands are run, script, "
         "slots, demo and dxf (sigma400 --help tells more)\n",
         ""},
        {"", 2,
         "sigma400: a command is needed; the commands are run, script, slots, demo and dxf "
         "(sigma400 --help tells more)\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome o = Sigma(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.out, c.out);
    }
}

// The engines are words in the help and a whole sentence in the error, whatever the case.
TEST_F(Cli, EnginesAreNamedAsWords) {
    const Outcome help = Sigma("run --help");
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--engine NAME "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("native (the default"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("ENUM"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("->"), std::string::npos) << help.out;

    Write("t.s4", "GetColour\n");
    const Outcome wrong = Sigma("run t.s4 --engine x87");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(
        wrong.err.substr(0, wrong.err.find('\n')),
        "--engine: there is no engine 'x87'; the engines are native, x86, dosbox and dosbox-x");
    const Outcome upper = Sigma("run t.s4 --engine NATIVE");
    EXPECT_EQ(upper.status, 0) << upper.err;
    // A name in capitals picks its engine, not the default.
    const Outcome x86 = Sigma("run t.s4 --engine X86");
    EXPECT_EQ(x86.status, 0) << x86.err;
    EXPECT_EQ(x86.out.find("\"result\":1204"), std::string::npos) << x86.out;
}

TEST_F(Cli, ASignalDuringTheRunEndsItWithTheSignalsStatus) {
    // A script from a FIFO that does not end: the command is reading it when the signal comes,
    // with its copy of the script open in the temporary folder.
    ASSERT_EQ(::mkfifo(Path("p.s4").c_str(), 0600), 0);
    fs::create_directory(Path("tmp"));
    const Outcome o = Shell(
        "TMPDIR=$PWD/tmp $S run p.s4 -o a.png & pid=$!; exec 3>p.s4; echo GetColour >&3; "
        "sleep 0.3; kill -TERM $pid; wait $pid; echo \"status $?\"; exec 3>&-");
    EXPECT_EQ(o.out, "status 143\n") << o.err;
    EXPECT_FALSE(Exists("a.png"));
    EXPECT_TRUE(fs::is_empty(Path("tmp")));
}

// The dosbox engine's private folder, and the DOSBox it started, go with a signal that ends
// the command mid-run (DOSBox as Debian ships it: the calls need no card).
TEST_F(Cli, ASignalDuringADosboxRunLeavesNoFolderAndNoEmulator) {
    std::string script;
    for (int i = 0; i < 20000; ++i) script += "GetColour\n";
    Write("t.s4", script);
    fs::create_directory(Path("tmp"));
    const Outcome o = Shell(
        "d=$(command -v dosbox) || { echo 'no dosbox: run scripts/setup'; exit 1; }; "
        "TMPDIR=$PWD/tmp $S run t.s4 --engine dosbox --dosbox \"$d\" >/dev/null & pid=$!; "
        "for i in $(seq 100); do [ -n \"$(ls tmp)\" ] && break; sleep 0.1; done; "
        "sleep 0.5; child=$(pgrep -P $pid); kill -TERM $pid; wait $pid; echo \"status $?\"; "
        "for i in $(seq 50); do kill -0 $child 2>/dev/null || break; sleep 0.1; done; "
        "kill -0 $child 2>/dev/null && echo 'DOSBox still runs'; ls tmp");
    EXPECT_EQ(o.out, "status 143\n") << o.err;
}

TEST_F(Cli, EndlessOrHugeInputIsRefusedWithoutExhaustingAnything) {
    // /dev/zero is no script, and says so at its first byte.
    const Outcome zero = Sigma("run /dev/zero");
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err, "/dev/zero:1:1: error: not a call script: binary data at line 1\n");
    const Outcome piped = Sigma("run - < /dev/zero", "", "< /dev/zero");
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err, "<stdin>:1:1: error: not a call script: binary data at line 1\n");

    // A 64 KB file named on thousands of lines is read once and placed for every call.
    std::string image(65536, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);
    Write("img.bin", image);
    std::string script = "OpenDisplay 1\nSetWindow 0 0 639 399\n";
    for (int i = 0; i < 5000; ++i)
        script += "DrawBitmap @img.bin 64 1024 " + std::to_string(i % 600) + " 0 0 0 0\n";
    const Outcome repeated = RunScript(script, "--planes p.bin");
    EXPECT_EQ(repeated.status, 0) << repeated.err.substr(0, 300);

    // The same from a pipe, which the command copies aside for its second pass.
    const Outcome fromPipe = Sigma("run - --planes q.bin", script, "");
    EXPECT_EQ(fromPipe.status, 0);
    EXPECT_EQ(Read("p.bin"), Read("q.bin"));
}

TEST_F(Cli, PipedScriptsRunLikeFiles) {
    Write("t.s4", "GetColour\rSetColour 3\r\nGetColour\n");
    const Outcome file = Sigma("run t.s4");
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.Lines().size(), 3u);
    for (const char* text :
         {"cat t.s4 | $S run -", "$S run - < t.s4", "cat t.s4 | $S run /dev/stdin"}) {
        SCOPED_TRACE(text);
        const Outcome o = Shell(text);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, file.out);
    }
}

TEST_F(Cli, RunningOutOfMemoryIsACleanError) {
#ifdef SIGMA400_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits tried";
#else
    Write("t.s4", "OpenDisplay 1\nFillRect 0 0 100 100\n");
    // From the least address space the program starts in (below it the loader fails, exit
    // 127, or, in a window just above, the C++ runtime aborts in CLI11's static initialisers,
    // before main), up in small steps: every run ends in its results or in a message, never in an
    // abort, and leaves no file behind.
    int outOfMemory = 0;
    int tried = 0;
    for (int kb = 4000; kb <= 400000 && tried < 24; kb += tried ? 500 : 1000) {
        SCOPED_TRACE(kb);
        const Outcome r =
            Shell("(ulimit -v " + std::to_string(kb) + "; exec $S run t.s4 -o a.png)");
        const bool beforeMain =
            r.status == 127 || (r.status == 134 && r.err.find("terminate called") == 0);
        if (beforeMain && tried == 0) continue;
        ++tried;
        ASSERT_TRUE(r.exited) << "died of a signal";
        EXPECT_TRUE(r.status == 0 || r.status == 2) << r.status << ": " << r.err;
        if (r.status == 2) {
            outOfMemory += r.err.find("memory") != std::string::npos;
            EXPECT_FALSE(Exists("a.png")) << r.err;
        }
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
        fs::remove(Path("a.png"));
    }
    EXPECT_GT(outOfMemory, 0);
#endif
}

}  // namespace
}  // namespace sigma400::host::test
