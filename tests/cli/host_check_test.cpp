// --check-host and --strict: each broken host limit gets its warning at its place, clean
// scripts get none, and the warnings change nothing that is drawn or written.
#include <fstream>
#include <iterator>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

class HostCheck : public Cli {};

// Counts the marker ": warning: " rather than line breaks, so a message that held the marker twice
// would count as two. The closing --strict message has no such marker and is not counted. Empty
// text gives 0, because the first find already returns npos.
int WarningLines(const std::string& err) {
    int n = 0;
    // The search resumes one character after the last hit; resuming at the hit itself would find
    // it again and never end.
    for (size_t at = err.find(": warning: "); at != std::string::npos;
         at = err.find(": warning: ", at + 1)) {
        ++n;
    }
    return n;
}

// Reads in binary so the script reaches the command byte for byte. A file that cannot be opened
// marks the test as failed but does not stop it: the caller gets an empty string and carries on.
std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(SIGMA400_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The display open, the whole screen as the window: lines 1 to 3 of most cases below.
constexpr const char* kOpen = "OpenDisplay 8\nSetWindow 0 0 639 399\nSetOrigin 0 0\n";

// Table of scripts that break a limit, with what must be said about them. A warning about a call
// points at the call's first column, one about an argument at the argument: in "SetZoom 16" the
// name and the blank take 8 columns, so the place is column 9. Several cases sit just past an
// edge: the window to (1279, 800) at zoom 2 ends at row 800 / 2 = 400, one below the last row 399,
// and SaveRegion of 61 rows needs 4 x 61 x 80 = 19520 bytes where the ScratchBuffer has 16384.
TEST_F(HostCheck, EachBrokenLimitIsNamedAtItsPlace) {
    const struct {
        std::string script;
        // An entry that starts with '[' stands for one expected warning and is counted below, so a
        // tag is repeated when its limit is broken twice, as "[zoom]" is in the RestoreSettings
        // case. The other entries are only searched for. No entry may be empty, since its first
        // character is read.
        std::vector<std::string> warnings;  // each "LINE:COLUMN: warning: ... [tag]" in part
        // Goes to the checked and the plain run alike, for cases that need a small memory or no
        // card; the default lets the others leave it out.
        std::string options = "";
    } cases[] = {
        {"Line 0 0 10 10\n",
         {"t.s4:1:1: warning: Line draws while the display is closed", "[display-closed]",
          "t.s4:1:1: warning: Line draws while the window is still the single point",
          "[window-unset]"}},
        {"OpenDisplay 1\n   FillRect 0 0 5 5\n", {"t.s4:2:4: warning: FillRect", "[window-unset]"}},
        {"OpenDisplay 1\nSetWindow 10 0 0 10\nFillRect 0 0 5 5\n",
         {"t.s4:3:1: warning: FillRect draws through a reversed window (10, 0)-(0, 10)",
          "[window-reversed]"}},
        {"OpenDisplay 1\n",
         {"t.s4:1:1: warning: OpenDisplay reported status 8 (not enough memory): there is no "
          "ScratchBuffer",
          "[open-status]"},
         "--conventional-kb 30"},
        // The ScratchBuffer fits, the table for maxZoom 51 does not: the open reports it.
        {"OpenDisplay 51\n",
         {"t.s4:1:1: warning: OpenDisplay reported status 8 (not enough memory): the ZoomTable "
          "was not built",
          "[open-status]"},
         "--conventional-kb 64"},
        // PrepareBuffers stops at the table, before the ScratchBuffer.
        {"PrepareBuffers 51\n",
         {"t.s4:1:1: warning: PrepareBuffers reported status 8 (not enough memory): neither the "
          "ZoomTable nor the ScratchBuffer is in place",
          "[open-status]"},
         "--conventional-kb 64"},
        {"OpenDisplay 1\n",
         {"t.s4:1:1: warning: OpenDisplay reported status 20 (no SIGMA 400 card: the BIOS did "
          "not take mode 42h or left the card's query unanswered): the display stays closed",
          "[open-status]"},
         "--no-card"},
        {std::string(kOpen) + "SetZoom 16\n",
         {"t.s4:4:9: warning: SetZoom 16 is above the maximum zoom", "(maxZoom 8)", "[zoom]"}},
        {"OpenDisplay 1\nSetZoom 2\n",
         {"t.s4:2:9: warning: SetZoom 2 without a ZoomTable", "[zoom]"}},
        {std::string(kOpen) + "SetZoom 0\n", {"t.s4:4:9: warning: SetZoom sets zoom 0", "[zoom]"}},
        {std::string(kOpen) + "SetZoom 2\nSaveSettings\nSetZoom 4\nRestoreSettings\nLine 0 0 9 9\n",
         {"t.s4:7:1: warning: RestoreSettings puts back zoom 2", "the values of zoom 4",
          "t.s4:8:1: warning: Line draws at zoom 2 but the ZoomTable holds the values of zoom 4",
          "[zoom]", "[zoom]"}},
        {std::string(kOpen) + "SetOrigin 0 -4000\nSetWindow 0 0 639 32767\n"
                              "DrawTrack 0 4100 200 4300 9 0\n",
         {"t.s4:6:1: warning: DrawTrack draws through the window (0, 0)-(639, 32767)",
          "(0, -4000)-(639, 28767)", "[view-off-screen]"}},
        {std::string(kOpen) + "SetOrigin 100 0\nLine 0 0 5 5\n",
         {"t.s4:5:1: warning: Line", "(100, 0)-(739, 399)", "[view-off-screen]"}},
        {std::string(kOpen) + "SetZoom 2\nSetWindow 0 0 1279 800\nLine 0 0 5 5\n",
         {"t.s4:6:1: warning: Line", "(0, 0)-(639, 400)", "[view-off-screen]"}},
        {std::string(kOpen) + "PlotPoints 5 [10,10 1,1 2,2]\n",
         {"t.s4:4:12: warning: PlotPoints count 5 reaches beyond the 3 pairs given",
          "[point-count]"}},
        {std::string(kOpen) + "DrawBitmap <FF FF> 3 1 0 0 0 0 0\n",
         {"t.s4:4:12: warning: DrawBitmap draws 3 rows of 1 bytes (3 bytes), but 2 bytes",
          "[bitmap-data]"}},
        {std::string(kOpen) + "DrawBitmap <FF FF> 16 1 0 0 15 1 1\n",
         {"t.s4:4:12: warning: DrawBitmap transform 1 reads a source of 2 rows of 2 bytes",
          "[bitmap-data]"}},
        {std::string(kOpen) + "DrawBitmap <FF FF FF FF> 2 2 0 0 15 1 1\n",
         {"t.s4:4:26: warning: DrawBitmap transform 1 of a source 16 x 2 draws 16 rows of 1 "
          "bytes",
          "rows and bytesPerRow are of the image as drawn", "[bitmap-shape]"}},
        {std::string(kOpen) + "DrawBitmap <FF> 1 1 0 0 0 0 9\n",
         {"t.s4:4:29: warning: DrawBitmap transform 9 is no transform code", "[bitmap-shape]"}},
        {std::string(kOpen) + "DrawBitmap <" + std::string(256, 'F') + "> 1 128 0 0 1023 0 2\n",
         {"t.s4:4:281: warning: DrawBitmap transform 2 of a source 1024 x 1 does not fit a half of "
          "the ScratchBuffer",
          "[bitmap-size]"}},
        {std::string(kOpen) + "ReleaseBuffers\nDrawBitmap <FF> 8 1 0 0 7 0 1\n",
         {"t.s4:5:29: warning: DrawBitmap transform 1 builds the image in the ScratchBuffer, but "
          "there is none",
          "[no-scratch]"}},
        {std::string(kOpen) + "SaveRegion 0 0 639 60\n",
         {"t.s4:4:12: warning: SaveRegion (0, 0)-(639, 60) keeps 4 planes x 61 rows x 80 "
          "bytes = 19520 bytes",
          "[region]"}},
        {std::string(kOpen) + "SaveRegion 10 10 5 5\n",
         {"t.s4:4:12: warning: SaveRegion", "[region]"}},
        {std::string(kOpen) + "SnapshotRows 0 205\n",
         {"t.s4:4:16: warning: SnapshotRows of 205 rows", "[region]"}},
        {std::string(kOpen) + "ReleaseBuffers\nSnapshotRows 0 4\n",
         {"t.s4:5:1: warning: SnapshotRows works in the ScratchBuffer, but there is none",
          "[no-scratch]"}},
        {std::string(kOpen) + "ReleaseBuffers\nDrawTrack 10 10 60 30 9 1\n",
         {"t.s4:5:1: warning: DrawTrack fills a slanted body in the ScratchBuffer",
          "[no-scratch]"}},
        {std::string(kOpen) + "SetColour 16\n",
         {"t.s4:4:11: warning: colour 16 is above 15: SetColour ignores it and the colour stays "
          "15",
          "[colour]"}},
        {std::string(kOpen) + "DrawOval 100 100 10 10 256\n",
         {"t.s4:4:24: warning: argument 'fill' of DrawOval is a byte, but 256 is above 255; the "
          "driver reads 0",
          "[byte-range]"}},
        {std::string(kOpen) + "SetColour -1\n",
         {"t.s4:4:11: warning:", "[byte-range]", "[colour]"}},
        {std::string(kOpen) + "DrawGrid 0\n",
         {"t.s4:4:10: warning: DrawGrid with spacing 0", "[grid-spacing]"}},
        {std::string(kOpen) + "BitmapText <FF41> 10 10\n",
         {"t.s4:4:12: warning: BitmapText reads 255 bytes of text (the literal's first byte, its "
          "length), but the literal holds 1 after it",
          "[text-length]"}},
        {std::string(kOpen) + "StrokeText <16> 10 10 1\n",
         {"t.s4:4:12: warning: StrokeText reads 22 bytes of text", "holds 0 after it",
          "[text-length]"}},
        {std::string(kOpen) + "SetColour 0\nFillRect 0 0 9 9\n",
         {"t.s4:5:1: warning: FillRect draws in colour 0, which sets no bit in normal drawing",
          "[colour-zero]"}},
        {std::string(kOpen) + "SaveRegion 0 0 99 9\nSnapshotRows 0 4\nRestoreRegion\n",
         {"t.s4:6:1: warning: RestoreRegion puts back the saved rectangle from the ScratchBuffer, "
          "but SnapshotRows on line 5 wrote over it there",
          "[region-spoiled]"}},
        {std::string(kOpen) + "SaveRegion 0 0 99 9\nDrawArcBand 200 200 300 200 200 300 50 5\n"
                              "RestoreRegion\n",
         {"t.s4:6:1: warning: RestoreRegion", "but DrawArcBand on line 5 wrote over it",
          "[region-spoiled]"}},
        {std::string(kOpen) + "SetZoom 2\nBitmapText \"Hi\" 10 10\n",
         {"t.s4:5:1: warning: BitmapText draws nothing at zoom 2: bitmap text is drawn at zoom 1 "
          "only",
          "[text-zoom]"}},
        {std::string(kOpen) + "SetZoom 3\nBitmapTextZRel 5 \"Hi\" 1 1\n",
         {"t.s4:5:1: warning: BitmapTextZRel draws nothing at zoom 3", "[text-zoom]"}},
        {std::string(kOpen) + "StrokeText \"Hi\" 10 10 0\n",
         {"t.s4:4:23: warning: StrokeText of size 0 draws nothing: a size of 1 or more draws",
          "[text-size]"}},
        {std::string(kOpen) + "StrokeTextZ 5 \"Hi\" 10 10 0\n",
         {"t.s4:4:26: warning: StrokeTextZ of size 0 draws nothing", "[text-size]"}},
        {"OpenDisplay 1\nSetWindow 0 0 0 0\nLine 0 0 5 5\n",
         {"t.s4:3:1: warning: Line draws through the window (0, 0)-(0, 0) that SetWindow set on "
          "line 2: a single point",
          "[window-unset]"}},
    };
    // The checks in the loop are EXPECTs, so one failing case does not hide the rest; the script
    // is printed with a failure to tell which case it was.
    for (const auto& c : cases) {
        // This run has to come first: RunScript writes t.s4, and the plain run below reads that
        // same file again.
        const Outcome o = RunScript(
            c.script, "--check-host --planes checked.bin --state checked.json " + c.options);
        // Without --strict a broken limit does not alter the exit status. That holds too for the
        // cases whose open reports status 8 or 20, which is a result of the call and not a failure
        // of the run.
        EXPECT_EQ(o.status, 0) << c.script << o.err;
        // The same run without the checker: the same lines, planes and state. On the native
        // engine only: the checked run's twins on the other engines are held to its outputs.
        const Outcome plain = Sigma("run t.s4 --planes plain.bin --state plain.json " + c.options);
        // Standard output must match exactly, so warnings may appear in the error text alone.
        EXPECT_EQ(o.out, plain.out) << c.script;
        EXPECT_EQ(Read("checked.bin"), Read("plain.bin")) << c.script;
        EXPECT_EQ(Read("checked.json"), Read("plain.json")) << c.script;
        for (const std::string& w : c.warnings) {
            // Finds the part anywhere in the error text, so neither the order of the warnings nor
            // which one a part belongs to is tested here. Two equal tags are both satisfied by one
            // occurrence; the count after the loop tells them apart.
            EXPECT_NE(o.err.find(w), std::string::npos)
                << c.script << "\nwants: " << w << "\ngot: " << o.err;
        }
        // Number of warnings the case expects. The first case lists [display-closed] and
        // [window-unset], so its single Line call must give 2.
        int tags = 0;
        // The comparison adds 1 for a tag and 0 for a text part.
        for (const std::string& w : c.warnings) tags += w.front() == '[';
        // Equality catches warnings the case does not list, for example a follow-up warning from a
        // later call in the same script.
        EXPECT_EQ(WarningLines(o.err), tags) << c.script << o.err;
    }
}

// The counterpart of the table above: scripts that stay within the limits, some by a narrow
// margin, must pass even under --strict.
TEST_F(HostCheck, CleanScriptsGetNoWarning) {
    // The demo parts are joined in the listed order and run as one script, so what one part sets
    // is still in force in the next. Nothing is put between them: a part without a final newline
    // would run its last line into the next part's first.
    std::string demo;
    for (const char* part :
         {"00-setup.s4", "10-lines.s4", "20-shapes.s4", "30-text.s4", "40-images-cursor.s4"}) {
        demo += SourceFile(std::string("examples/demo/") + part);
    }
    // clean.s4 holds near misses of the warning cases. PlotPoints may say 5 with three pairs
    // because the last is 0,0; with 2,2 there it warns. The bitmap's source is 16 x 4, 4 rows of 2
    // bytes, which are the 8 bytes given, and it is drawn as 16 rows of 1 byte. SaveRegion to row
    // 50 needs 4 x 51 x 80 = 16320 of 16384 bytes, and SnapshotRows takes 204 rows where 205 warn.
    // Empty text of size 0 and colour 0 in XOR mode pass as well.
    const std::pair<std::string, std::string> scripts[] = {
        {"hello.s4", SourceFile("examples/hello.s4")},
        {"modes.s4", SourceFile("examples/modes.s4")},
        {"view.s4", SourceFile("examples/view.s4")},
        {"font-sheet.s4", SourceFile("examples/font-sheet.s4")},
        {"demo.s4", demo},
        {"clean.s4", std::string(kOpen) + "PlotPoints 5 [10,10 1,1 0,0]\n"
                                          "DrawBitmap <FFFF 0000 FFFF 0000> 16 1 0 0 15 3 1\n"
                                          "SetColour 0x0F\nDrawOval 100 100 10 10 1\n"
                                          "SaveRegion 0 0 639 50\nSnapshotRows 0 204\n"
                                          "BitmapText <02 41 42> 0 0\nStrokeText <00FF> 0 0 1\n"
                                          "StrokeText <00FF> 0 0 0\nSetZoom 2\n"
                                          "StrokeText \"Hi\" 10 10 1\nSetZoom 1\n"
                                          "SaveRegion 0 0 99 9\nFillRect 0 0 9 9\n"
                                          "RestoreRegion\nSetXorMode\nSetColour 0\n"
                                          "ClearRect 0 0 9 9\n"},
    };
    // The name is handed to RunScript so that a warning, if there is one, points into the right
    // example.
    for (const auto& [name, script] : scripts) {
        const Outcome o = RunScript(script, "--check-host --strict", name);
        EXPECT_EQ(o.status, 0) << name << "\n" << o.err;
        // Status 0 under --strict already implies no broken limit; the count checks the text
        // separately.
        EXPECT_EQ(WarningLines(o.err), 0) << name << "\n" << o.err;
    }
    // queries.s4 shows on purpose that a byte argument reads its low byte.
    const Outcome q = RunScript(SourceFile("examples/queries.s4"), "--check-host", "queries.s4");
    // Run without --strict, since its one intended warning would turn the exit status into 4.
    // Exactly one is allowed, so any other slip in the example still fails.
    EXPECT_EQ(WarningLines(q.err), 1) << q.err;
    EXPECT_NE(q.err.find("queries.s4:8:11: warning:"), std::string::npos) << q.err;
    EXPECT_NE(q.err.find("[byte-range]"), std::string::npos) << q.err;
}

TEST_F(HostCheck, WarningsChangeNothingThatIsWritten) {
    // Mixes calls that break limits with calls that draw, so a checker that altered the colour,
    // zoom or window would show up in the picture, the planes or the state.
    const std::string script =
        "Line 0 0 10 10\nOpenDisplay 1\nSetWindow 0 0 639 399\nSetOrigin 0 0\nSetColour 20\n"
        "SetColour 0x10C\nFillRect 10 10 100 100\nPlotPoints 4 [200,200 1,1]\nSetZoom 3\n"
        "DrawTrack 300 300 360 330 9 2\nGetColour\n";
    // The two runs write under different names; with the same names the second would overwrite the
    // files the first is compared by.
    const Outcome plain = RunScript(script, "-o plain.png --state plain.json --planes plain.bin");
    const Outcome checked =
        RunScript(script, "--check-host -o checked.png --state checked.json --planes checked.bin");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(plain.out, checked.out);
    EXPECT_EQ(Read("plain.png"), Read("checked.png"));
    EXPECT_EQ(Read("plain.json"), Read("checked.json"));
    EXPECT_EQ(Read("plain.bin"), Read("checked.bin"));
    // Without the option the same broken calls pass silently.
    EXPECT_EQ(WarningLines(plain.err), 0);
    // The six are: Line twice (display closed, window unset), SetColour 20 above 15, SetColour
    // 0x10C above a byte, PlotPoints with 4 for two pairs, and SetZoom 3 after an open for zoom 1.
    // 0x10C gives only one, because its low byte 0x0C is 12, a valid colour.
    EXPECT_EQ(WarningLines(checked.err), 6) << checked.err;
}

// The checker reads the driver's state through the engine, as --state does: the 16-bit image
// on the emulated x86 gives the same warnings as the native driver.
TEST_F(HostCheck, TheX86EngineGivesTheSameWarnings) {
    // The image is looked for beside the command's binary. A build without it skips the test
    // instead of failing it.
    if (!fs::exists(fs::path(SIGMA400_BINARY).parent_path() / "sigma400.drv")) {
        GTEST_SKIP() << "the 16-bit image is not built";
    }
    const std::string script =
        "Line 0 0 10 10\nOpenDisplay 2\nSetWindow 0 0 639 399\nSetZoom 4\nSetZoom 2\n"
        "SaveSettings\nSetZoom 1\nSetWindow 0 0 1279 799\nRestoreSettings\nFillRect 0 0 9 9\n"
        "SetOrigin 0 -10\nLine 0 0 5 5\nReleaseBuffers\nSnapshotRows 0 4\nSetColour 300\n";
    const Outcome native = RunScript(script, "--check-host");
    const Outcome x86 = RunScript(script, "--check-host --engine x86");
    EXPECT_EQ(native.status, 0) << native.err;
    EXPECT_EQ(x86.status, 0) << x86.err;
    // The seven are: Line twice before the open, SetZoom 4 above the maximum 2, Line with the
    // origin at row -10, SnapshotRows after ReleaseBuffers, and SetColour 300 twice, as it exceeds
    // a byte and its low byte 44 is still above 15. RestoreSettings adds none: SetZoom 1 leaves
    // the table with the values of zoom 2. The fixed count also keeps the comparison below from
    // passing on two empty texts.
    EXPECT_EQ(WarningLines(native.err), 7) << native.err;
    // Compares the whole text, so wording, places and order must agree between the engines, not
    // just the number.
    EXPECT_EQ(x86.err, native.err);
}

// SetColour 99 is the only broken limit here. Status 4 must be decided after the outputs are
// written, so a script that fails the check still leaves its picture and dumps to look at.
TEST_F(HostCheck, StrictExitsFourAfterTheRunWithEveryOutputWritten) {
    const Outcome o = RunScript(std::string(kOpen) + "SetColour 99\nGetColour\nFillRect 0 0 9 9\n",
                                "--check-host --strict -o s.png --state s.json --scratch s.bin");
    EXPECT_EQ(o.status, 4) << o.err;
    // Having the GetColour line shows that the run went on past the warning on the line before it.
    EXPECT_EQ(o.Lines().size(), 3u);  // LoadEntry, OpenDisplay, GetColour
    EXPECT_TRUE(Exists("s.png"));
    EXPECT_TRUE(Exists("s.json"));
    EXPECT_TRUE(Exists("s.bin"));
    // The closing message has to name both the option and the status, so that a user can tell why
    // a run that drew everything did not exit with 0.
    EXPECT_NE(o.err.find("--strict"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("exit status 4"), std::string::npos) << o.err;

    // --strict alone checks the host as well: the same warnings and the same status.
    const Outcome alone =
        RunScript(std::string(kOpen) + "SetColour 99\nGetColour\nFillRect 0 0 9 9\n", "--strict");
    EXPECT_EQ(alone.status, 4) << alone.err;
    // The text is equal down to the closing message, so it may not depend on whether --check-host
    // was given or on which outputs were asked for.
    EXPECT_EQ(alone.err, o.err);

    // A driver failure or an unwritable file keeps its own status.
    const Outcome unwritable =
        RunScript(std::string(kOpen) + "SetColour 99\n", "--check-host --strict -o nodir/x.png");
    // The script breaks the colour limit and the directory nodir does not exist, so 4 and 2 both
    // apply; 2 has to win.
    EXPECT_EQ(unwritable.status, 2) << unwritable.err;
}

TEST_F(HostCheck, ALongRunShowsTheFirstWarningsOfEachLimitAndCountsTheRest) {
    // The display is never opened, so each FillRect breaks two limits, [display-closed] and
    // [window-unset]: 35 calls make 70 breaks.
    std::string script;
    for (int i = 0; i < 35; ++i) script += "FillRect 0 0 5 5\n";
    const Outcome o = RunScript(script, "--check-host --strict");
    EXPECT_EQ(o.status, 4);
    // 20 of each of the two limits, then one line each for the rest.
    EXPECT_EQ(WarningLines(o.err), 42) << o.err;
    // 35 - 20 = 15 are left for the summary line. It names the script without a line and column,
    // yet carries the marker WarningLines looks for, which is why the count is 2 x 20 + 2 = 42.
    EXPECT_NE(o.err.find("t.s4: warning: 15 more calls broke [display-closed] (35 in all"),
              std::string::npos)
        << o.err;
    // The closing total counts the breaks, 2 x 35, and not the 42 warnings printed, so shortening
    // the list must not lower it.
    EXPECT_NE(o.err.find("the script broke a host limit 70 times"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace sigma400::host::test
