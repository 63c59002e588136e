// The dosbox engine succeeds only on S4RUN's complete files, and says in its own words what
// went wrong when they are not: a temporary folder that cannot be made or fills up, DOSBox
// crashing, killed or exiting with a status, S4RUN's files cut short or missing. Each case is
// made to happen: with DOSBox as Debian ships it (the calls need no card), wrapped in a shell
// script that does the harm, or with a small file system mounted as TMPDIR.
#include <sys/mount.h>
#include <unistd.h>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

std::string StockDosbox() {
    for (const char* p : {"/usr/bin/dosbox", "/usr/games/dosbox"}) {
        if (fs::exists(p)) return p;
    }
    return "";
}

#define REQUIRE_STOCK_DOSBOX() \
    if (StockDosbox().empty()) FAIL() << "no dosbox: run scripts/setup"

// A script of `calls` calls that need no card.
std::string Colours(int calls) {
    std::string s = "SetColour 3\n";
    for (int i = 1; i < calls; ++i) s += "GetColour\n";
    return s;
}

class DosboxFailure : public Cli {
  protected:
    // A stand-in for DOSBox: the shell text `body`, with the real DOSBox in $D and its
    // arguments in "$@", run in the folder that is drive C: (the job's folder is J0000).
    std::string Wrapper(const std::string& name, const std::string& body) const {
        const fs::path p = Write(name, "#!/bin/sh\nD=" + Quote(StockDosbox()) + "\n" + body + "\n");
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }
    Outcome RunWith(const std::string& dosbox, const std::string& script,
                    const std::string& more = "") const {
        Write("t.s4", script);
        return Sigma("run t.s4 --engine dosbox --dosbox " + Quote(dosbox) + " " + more);
    }
};

// Each harm to DOSBox's run or S4RUN's files, and the words that name it. "L" stands for the
// line of the call the harm met, which the message names as "line N: ".
TEST_F(DosboxFailure, EachWayTheFilesComeOutIncompleteIsExitStatusOneInItsOwnWords) {
    REQUIRE_STOCK_DOSBOX();
    // Waits until S4RUN has made some calls, then does the harm to the running DOSBox.
    const std::string midRun =
        "\"$D\" \"$@\" & pid=$!\n"
        "while [ \"$(stat -c %s J0000/RESULTS.BIN 2>/dev/null || echo 0)\" -lt 4000 ]; do "
        "sleep 0.01; done\n";
    struct Case {
        const char* name;
        std::string body;
        std::string says;
        int calls = 100;
    };
    // Long enough for the harm to meet DOSBox mid-run.
    constexpr int kLong = 300000;
    const Case cases[] = {
        {"crashes", midRun + "kill -KILL $pid; kill -SEGV $$",
         "GetColour failed inside the driver image: DOSBox crashed (signal 11, Segmentation "
         "fault) while the call ran",
         kLong},
        {"killed", midRun + "kill -KILL $pid; kill -KILL $$",
         "GetColour failed inside the driver image: DOSBox was killed (signal 9, Killed) while "
         "the call ran",
         kLong},
        {"exits", midRun + "kill -KILL $pid; exit 3",
         "GetColour failed inside the driver image: DOSBox exited with status 3 while the call "
         "ran",
         kLong},
        {"noend", "\"$D\" \"$@\"; rm J0000/END.BIN",
         "S4RUN's files under DOSBox are incomplete: S4RUN wrote no END.BIN, which says the run "
         "was done"},
        {"shortstate", "\"$D\" \"$@\"; : > J0000/STATE.BIN",
         "S4RUN's files under DOSBox are incomplete: STATE.BIN holds 0 of its"},
        {"noscratch", "\"$D\" \"$@\"; truncate -s 100 J0000/SCRATCH.BIN",
         "S4RUN's files under DOSBox are incomplete: SCRATCH.BIN holds 100 of its 16384 bytes"},
        {"extra", "\"$D\" \"$@\"; printf x >> J0000/RESULTS.BIN",
         "S4RUN's files under DOSBox are incomplete: RESULTS.BIN holds more than one record for "
         "each call"},
        {"cut", "\"$D\" \"$@\"; truncate -s -1 J0000/RESULTS.BIN",
         "GetColour failed inside the driver image: S4RUN's RESULTS.BIN ends before this call's "
         "record, although its END.BIN says the run was done"},
        {"earlyend", "\"$D\" \"$@\"; printf '\\0\\0\\0\\0\\1\\0\\0\\0\\3\\0\\0\\0' > J0000/END.BIN",
         "S4RUN's files under DOSBox are incomplete: END.BIN names call 1, not the end of the"},
        {"nostart", "exit 0", "S4RUN did not run under DOSBox"},
        {"crashfirst", "kill -SEGV $$",
         "S4RUN did not run under DOSBox ('" + (dir / "crashfirst").string() +
             "'): DOSBox crashed (signal 11, Segmentation fault) before S4RUN had begun"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunWith(Wrapper(c.name, c.body), "PrepareBuffers 1\n" + Colours(c.calls),
                                  "--state s.json --scratch b.bin");
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.err.rfind("sigma400: ", 0), 0u) << o.err;
        EXPECT_FALSE(Exists("b.bin"));
        EXPECT_FALSE(Exists("s.json"));
    }
}

// A wrapper that leaves a program it started: the program goes with the run, whether the run
// ends of itself or by a signal to the command.
TEST_F(DosboxFailure, WhatTheDosboxProgramStartsDoesNotOutliveTheCommand) {
    REQUIRE_STOCK_DOSBOX();
    const std::string pidFile = Path("child.pid").string();
    const std::string dosbox =
        Wrapper("leaves", "sleep 300 & echo $! > " + Quote(pidFile) + "\nexec \"$D\" \"$@\"");
    // Killed, a process may stay a zombie a while, until whoever adopted it reaps it.
    const auto alive = [&] {
        std::string pid = Read("child.pid");
        pid = pid.substr(0, pid.find('\n'));
        EXPECT_FALSE(pid.empty());
        return Shell("awk '/^State:/ && $2 != \"Z\" {print \"alive\"}' /proc/" + pid +
                     "/status 2>/dev/null")
            .out;
    };
    const Outcome o = RunWith(dosbox, Colours(3));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(alive(), "");

    fs::remove(pidFile);
    Write("long.s4", Colours(400000));
    const Outcome stopped =
        Shell("$S run long.s4 --engine dosbox --dosbox " + Quote(dosbox) +
              " >/dev/null & pid=$!; "
              "for i in $(seq 200); do [ -s child.pid ] && break; sleep 0.05; done; sleep 0.2; "
              "kill -TERM $pid; wait $pid; echo \"status $?\"");
    EXPECT_EQ(stopped.out, "status 143\n") << stopped.err;
    EXPECT_EQ(alive(), "");
}

TEST_F(DosboxFailure, ATemporaryFolderThatCannotBeMadeIsNamed) {
    REQUIRE_STOCK_DOSBOX();
    Write("t.s4", Colours(2));
    const Outcome o =
        Shell("TMPDIR=$PWD/none $S run t.s4 --engine dosbox --dosbox " + Quote(StockDosbox()));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "sigma400: cannot make a folder for DOSBox's drive in the temporary folder " +
                         Path("none").string() + " (TMPDIR): No such file or directory\n");
}

// TMPDIR on a file system of its own, too small for what S4RUN writes: DOSBox tells S4RUN
// that its writes succeeded, and the command finds the files short. Mounting needs root.
TEST_F(DosboxFailure, AFullTemporaryFolderIsNamedWhereverItFills) {
    REQUIRE_STOCK_DOSBOX();
    const fs::path small = Path("small");
    fs::create_directory(small);
    if (geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=400k") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root (and leave to mount)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{small.string()};
    struct Case {
        std::string script;
        std::string options;
        std::string says;
    };
    const Case cases[] = {
        // The call file itself does not fit.
        {Colours(60000), "", "the temporary folder's file system is full"},
        // The call file fits, the state after every call does not.
        {Colours(6000), "--check-host",
         "GetColour failed inside the driver image: S4RUN's record of the call is missing or "
         "cut short: the temporary folder's file system is full"},
    };
    for (const Case& c : cases) {
        Write("t.s4", c.script);
        const Outcome o = Shell("TMPDIR=" + Quote(small.string()) +
                                " $S run t.s4 --state s.json --engine dosbox --dosbox " +
                                Quote(StockDosbox()) + " " + c.options);
        EXPECT_EQ(o.status, 1) << o.err.substr(0, 400);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err.substr(0, 400);
        EXPECT_FALSE(Exists("s.json"));
        EXPECT_TRUE(fs::is_empty(small));
    }
}

}  // namespace
}  // namespace sigma400::host::test

namespace sigma400::host::test {
namespace {

// --image takes what the x86 engine's --image takes, and refuses the rest in its words;
// --dosbox likewise a regular file only, and a relative one is found from where the command
// was started.
TEST_F(DosboxFailure, ImageAndDosboxPathsAreRegularFilesOnlyAndMayBeRelative) {
    REQUIRE_STOCK_DOSBOX();
    Write("t.s4", Colours(2));
    fs::create_directory(Path("folder"));
    ASSERT_EQ(Shell("mkfifo fifo").status, 0);
    for (const char* image : {"folder", "fifo", "/dev/zero", "missing.drv"}) {
        SCOPED_TRACE(image);
        const Outcome x86 = Sigma(std::string("run t.s4 --engine x86 --image ") + image);
        const Outcome dosbox = Sigma(std::string("run t.s4 --engine dosbox --image ") + image +
                                     " --dosbox " + Quote(StockDosbox()));
        EXPECT_EQ(dosbox.status, x86.status);
        EXPECT_EQ(dosbox.err, x86.err);
        EXPECT_NE(x86.err.find("cannot read the driver image"), std::string::npos) << x86.err;
    }
    for (const char* dosbox : {"folder", "fifo"}) {
        SCOPED_TRACE(dosbox);
        const Outcome o = Sigma(std::string("run t.s4 --engine dosbox --dosbox ") + dosbox);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, std::string("sigma400: cannot run DOSBox '") + dosbox + "': it is " +
                             (dosbox == std::string("fifo") ? "a named pipe" : "a folder") +
                             ", and only a regular file is read\n");
    }
    Wrapper("relative", "exec \"$D\" \"$@\"");
    const Outcome relative = Sigma("run t.s4 --engine dosbox --dosbox ./relative");
    EXPECT_EQ(relative.status, 0) << relative.err;
    EXPECT_EQ(relative.Lines().size(), 2u);  // LoadEntry and GetColour
}

}  // namespace
}  // namespace sigma400::host::test

namespace sigma400::host::test {
namespace {

// With --conventional-kb the driver meets the free memory it meets on the native engine, and
// the same statuses; more than DOSBox's DOS has free is named, not run with less.
TEST_F(DosboxFailure, ConventionalMemoryIsTheNativeEnginesOrTheRunSaysItCannotBe) {
    REQUIRE_STOCK_DOSBOX();
    Write("t.s4", "PrepareBuffers 4\nGetScratchBuffer\nReleaseBuffers\nPrepareBuffers 1\n");
    for (const char* kb : {"40", "52", "90"}) {
        SCOPED_TRACE(kb);
        const Outcome native = Sigma(std::string("run t.s4 --conventional-kb ") + kb);
        const Outcome dosbox = Sigma(std::string("run t.s4 --conventional-kb ") + kb +
                                     " --engine dosbox --dosbox " + Quote(StockDosbox()));
        ASSERT_EQ(native.Lines().size(), dosbox.Lines().size()) << dosbox.err;
        for (size_t i = 1; i < native.Lines().size(); ++i)
            EXPECT_EQ(native.Lines()[i]["statusOut"].dump(), dosbox.Lines()[i]["statusOut"].dump())
                << i;
    }
    const Outcome tooMuch =
        Sigma("run t.s4 --conventional-kb 639 --engine dosbox --dosbox " + Quote(StockDosbox()));
    EXPECT_EQ(tooMuch.status, 1);
    EXPECT_NE(tooMuch.err.find("DOSBox's DOS has less memory free after LoadEntry than "
                               "--conventional-kb leaves"),
              std::string::npos)
        << tooMuch.err;
}

}  // namespace
}  // namespace sigma400::host::test
