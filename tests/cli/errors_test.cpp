// Script mistakes: reported as PATH:LINE:COLUMN before any call, exit status 2, no file
// written; damaged input of any kind ends in such a message, never in a crash.
#include <random>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

// One output file for each option that writes one (-o is the short form of --png), so a refused
// script that still wrote something would show up whichever output it was. ExpectRefused repeats
// the five names in its own list: a name changed here alone would leave it looking for a file that
// no run can write, and that check would pass for nothing.
constexpr const char* kAllOutputs =
    "-o out.png --planes out.planes --scratch out.scratch --memory out.memory --state out.json";

// One row of the table in EachMistakeIsNamedWithItsPlace. The script is a std::string because some
// rows build theirs by repeating a character; `what` only labels a failure.
struct ErrorCase {
    const char* what;
    std::string script;
    // Given without its line end, and complete: the place, the wording and any suggestion all
    // count, so rewording a message in the command means changing its row.
    std::string message;  // the whole first line of standard error
};

// Adds to Cli the check that the table of single mistakes needs. The other tests call RunScript or
// Sigma themselves, because they expect several messages, a status that may be 0, or only part of
// a message.
class ScriptErrors : public Cli {
  protected:
    void ExpectRefused(const ErrorCase& c) {
        SCOPED_TRACE(c.what);
        const Outcome o = RunScript(c.script, kAllOutputs);
        // A failed ASSERT returns from this helper only, so the loop over the table goes on with
        // the next row.
        ASSERT_TRUE(o.exited);
        ExpectStoppedBeforeAnyCall(o, c.message);
        for (const char* f : {"out.png", "out.planes", "out.scratch", "out.memory", "out.json"})
            EXPECT_FALSE(Exists(f)) << f;
    }
};

// Lines and columns count from 1. A surplus argument is reported where it stands: in `LineRel 1 2
// 3` the 3 is at column 13. A missing one has no place of its own, so the slot's name is reported
// instead. A literal that is never closed is reported at its opening mark: in `PlotPoints 1 [1,2 #
// comment]` that is column 14, the closing bracket being part of the comment.
TEST_F(ScriptErrors, EachMistakeIsNamedWithItsPlace) {
    // Rows about a limit stay close to it, so that an error of one would show: 256 characters
    // against the 255 of a length-prefixed text, and 131074 hex digits, which are 65537 bytes,
    // against 65536. The numbers 65536 and -32769 are likewise the first ones outside the range.
    const ErrorCase cases[] = {
        {"unknown slot", "OpenDisplay 1\n  Lin 1 2 3 4\n",
         "t.s4:2:3: error: unknown slot 'Lin' (did you mean 'Line'?)"},
        {"unknown slot, nothing near", "Bogus\n", "t.s4:1:1: error: unknown slot 'Bogus'"},
        {"a letter left out", "SetColur 1\n",
         "t.s4:1:1: error: unknown slot 'SetColur' (did you mean 'SetColour'?)"},
        {"American spelling", "SetColor 1\n",
         "t.s4:1:1: error: unknown slot 'SetColor' (did you mean 'SetColour'?)"},
        {"a circle is an oval", "DrawCircle 0 0 5 5 0 0\n",
         "t.s4:1:1: error: unknown slot 'DrawCircle' (did you mean 'DrawOval'?)"},
        {"letters swapped", "MvoeTo 1 2\n",
         "t.s4:1:1: error: unknown slot 'MvoeTo' (did you mean 'MoveTo'?)"},
        {"several as near", "etZoom 1\n",
         "t.s4:1:1: error: unknown slot 'etZoom' (did you mean 'GetZoom' or 'SetZoom'?)"},
        {"wrong case", "linerel 1 2\n",
         "t.s4:1:1: error: unknown slot 'linerel' (did you mean 'LineRel'? a slot's name is "
         "written with its capitals)"},
        {"a text without quotes", "BitmapText Hello 10 10\n",
         "t.s4:1:12: error: argument 'text' of BitmapText is a length-prefixed text, which is "
         "written in quotes: BitmapText \"Hello\" 10 10"},
        {"a text of words without quotes", "StrokeTextZ 9 two words 10 10 1 # note\n",
         "t.s4:1:15: error: argument 'text' of StrokeTextZ is a zero-terminated text, which is "
         "written in quotes: StrokeTextZ 9 \"two words\" 10 10 1 # note"},
        {"a number that is no number", "MoveTo ten 0\n", "t.s4:1:8: error: bad number 'ten'"},
        {"too many arguments", "LineRel 1 2 3\n",
         "t.s4:1:13: error: LineRel takes 2 arguments (dx dy), but 3 are given"},
        {"too few arguments", "OpenDisplay 1\nSetWindow 0 0 639\n",
         "t.s4:2:1: error: SetWindow takes 4 arguments (xMin yMin xMax yMax), but 3 are given"},
        {"out pointer written", "GetScreenLimits 1 2\n",
         "t.s4:1:17: error: GetScreenLimits takes 0 arguments, but 2 are given"},
        {"number above range", "SetColour 65536\n",
         "t.s4:1:11: error: number 65536 is out of range (-32768 to 65535)"},
        {"number below range", "MoveTo -32769 0\n",
         "t.s4:1:8: error: number -32769 is out of range (-32768 to 65535)"},
        {"huge number", "MoveTo 0 0x123456789abcdef0123\n",
         "t.s4:1:10: error: number 0x123456789abcdef0123 is out of range (-32768 to 65535)"},
        {"bad number", "SetColour 12abc\n", "t.s4:1:11: error: bad number '12abc'"},
        {"bad hex number", "SetColour 0x\n", "t.s4:1:11: error: bad number '0x'"},
        {"bad hex digit", "StrokeText <0G> 0 0 1\n", "t.s4:1:14: error: bad hex digit 'G'"},
        {"odd hex digits", "StrokeText <00 F> 0 0 1\n",
         "t.s4:1:16: error: odd number of hex digits: bytes take two"},
        {"unterminated hex", "StrokeText <00 FF 0 0 1\n",
         "t.s4:1:12: error: unterminated <hex bytes>: no '>'"},
        {"point without comma", "PlotPoints 1 [1 2]\n",
         "t.s4:1:17: error: expected ',' between x and y of a point (write x,y)"},
        {"unterminated points", "PlotPoints 1 [1,2 # comment]\n",
         "t.s4:1:14: error: unterminated point list: no ']'"},
        {"unterminated string", "OpenDisplay 1\nBitmapText \"abc 1 2\n",
         "t.s4:2:12: error: unterminated string"},
        {"string ends in backslash", "BitmapText \"abc\\", "t.s4:1:12: error: unterminated string"},
        {"unknown escape", "BitmapText \"a\\qb\" 1 2\n",
         "t.s4:1:14: error: unknown escape '\\q' (use \\\\ \\\" \\n \\r \\t or \\xHH)"},
        {"short \\x", "BitmapText \"a\\x4\" 1 2\n", "t.s4:1:14: error: \\x needs two hex digits"},
        {"no blank after literal", "BitmapText \"a\"1 2\n",
         "t.s4:1:15: error: expected a blank before '1 2'"},
        {"text for a number", "SetColour \"a\"\n",
         "t.s4:1:11: error: argument 'colour' of SetColour (byte) takes a number, not a \"text\""},
        {"number for text", "BitmapText 5 1 2\n",
         "t.s4:1:12: error: argument 'text' of BitmapText (length-prefixed text) takes \"text\", "
         "<hex bytes> or @file, not a number"},
        {"text for bitmap", "DrawBitmap \"ab\" 1 1 0 0 7 0 0\n",
         "t.s4:1:12: error: argument 'bits' of DrawBitmap (bitmap bytes) takes <hex bytes> or "
         "@file, not a \"text\""},
        {"counted text too long", "BitmapText \"" + std::string(256, 'x') + "\" 1 2\n",
         "t.s4:1:12: error: text of 256 bytes is longer than a length-prefixed text can be (255)"},
        {"literal beyond a segment",
         "DrawBitmap <" + std::string(131074, 'A') + "> 1 1 0 0 7 0 0\n",
         "t.s4:1:12: error: the data of this call does not fit into host memory: a literal takes "
         "at most 65536 bytes, the segment a far pointer reaches (this literal holds 65537 "
         "bytes)"},
        {"missing file", "DrawBitmap @missing.bin 1 1 0 0 7 0 0\n",
         "t.s4:1:12: error: cannot read file 'missing.bin': No such file or directory"},
        {"file is a folder", "DrawBitmap @. 1 1 0 0 7 0 0\n",
         "t.s4:1:12: error: cannot read file '.': it is a folder, and only a regular file is read"},
        {"empty file name", "DrawBitmap @ 1 1 0 0 7 0 0\n",
         "t.s4:1:12: error: expected a file name after '@'"},
        {"not a name", "Line(1,2)\n", "t.s4:1:1: error: expected a slot name, found 'Line(1,2)'"},
    };
    for (const ErrorCase& c : cases) ExpectRefused(c);
}

TEST_F(ScriptErrors, EveryMistakeIsReportedNotJustTheFirst) {
    const Outcome o = RunScript("Bad1\nGetColour\nSetColour 99999\n");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "t.s4:1:1: error: unknown slot 'Bad1'\n"
              "t.s4:3:11: error: number 99999 is out of range (-32768 to 65535)\n");
}

TEST_F(ScriptErrors, ErrorsStopAfterTwenty) {
    std::string script;
    for (int i = 0; i < 1000; ++i) script += "Nope\n";
    const Outcome o = RunScript(script);
    EXPECT_EQ(o.status, 2);
    // Twenty errors and the closing "too many errors" line make 21, though all 1000 lines are
    // wrong.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 21);
    EXPECT_NE(o.err.find("t.s4: too many errors"), std::string::npos);
}

TEST_F(ScriptErrors, UnreadableScript) {
    // Sigma is called directly, since here the script must not exist. With no line to point at,
    // the message starts with the command's name instead of a place.
    const Outcome o = Sigma("run no-such.s4 -o out.png");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "sigma400: cannot read script 'no-such.s4': No such file or directory\n");
    EXPECT_FALSE(Exists("out.png"));
}

TEST_F(ScriptErrors, TruncatedScriptsEndInAClearError) {
    const std::string whole =
        "OpenDisplay 1\nBitmapText \"hello\" 10 10\nPlotPoints 2 [1,2 3,4]\n"
        "StrokeText <48 49> 0 0 1\nSetWindow 0 0 639 399\n";
    // Runs every proper, non-empty prefix. Some are complete scripts, hence status 0 is allowed
    // too: a cut at 13 leaves `OpenDisplay 1`, which is whole, while a cut at 11 leaves the slot
    // without its argument.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        const Outcome o = RunScript(whole.substr(0, cut));
        ASSERT_TRUE(o.exited) << cut;
        ASSERT_TRUE(o.status == 0 || o.status == 2) << cut;
        if (o.status == 2) {
            // rfind from position 0 can match only at the start, so this asks whether the message
            // begins with the script's name.
            EXPECT_EQ(o.err.rfind("t.s4:", 0), 0u) << cut << ": " << o.err;
            EXPECT_NE(o.err.find(": error: "), std::string::npos) << cut << ": " << o.err;
        }
    }
}

TEST_F(ScriptErrors, BinaryScriptsEndInAClearError) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so the round
    // number in a failure stands for the same bytes on every run.
    std::mt19937 random(400);
    for (int round = 0; round < 40; ++round) {
        // Lengths run from 1 to 3000; the script is never empty.
        std::string bytes(1 + random() % 3000, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const Outcome o = RunScript(bytes, "-o out.png");
        ASSERT_TRUE(o.exited) << round;
        EXPECT_EQ(o.status, 2) << round;
        EXPECT_NE(o.err.find(": error: "), std::string::npos) << round;
        EXPECT_FALSE(Exists("out.png"));
    }
    // A program given as a script: one short error, not a line of escapes for every line.
    const Outcome program = Sigma(std::string("run ") + SIGMA400_BINARY);
    EXPECT_EQ(program.status, 2);
    EXPECT_EQ(std::count(program.err.begin(), program.err.end(), '\n'), 1) << program.err;
    EXPECT_NE(program.err.find(": error: not a call script: binary data at line 1\n"),
              std::string::npos)
        << program.err;
    // The length 11 is needed: without it the string would end at the zero byte and hold just
    // `GetColour`, a valid script. The zero byte is the tenth character, hence column 10.
    const Outcome nul = RunScript(std::string("GetColour\0\n", 11));
    EXPECT_EQ(nul.err, "t.s4:1:10: error: not a call script: binary data at line 1\n");
}

TEST_F(ScriptErrors, VeryLongLinesAndScriptsEndInAClearError) {
    // 3 MiB of text stays below the 4194304 bytes a line may hold, so the line is accepted and the
    // refusal comes from the literal, at its opening quote in column 15.
    const Outcome line = RunScript("StrokeTextZ 0 \"" + std::string(3 << 20, 'x') + "\" 0 0 1\n");
    EXPECT_EQ(line.status, 2);
    EXPECT_NE(line.err.find("t.s4:1:15: error: the data of this call does not fit"),
              std::string::npos)
        << line.err.substr(0, 200);

    // The only mistake comes after 200000 good lines, which shows that the line count holds over a
    // long script and that the whole of it is checked before the status is decided.
    std::string many;
    for (int i = 0; i < 200000; ++i) many += "GetColour\n";
    many += "GetColour 1\n";
    const Outcome late = RunScript(many);
    EXPECT_EQ(late.status, 2);
    EXPECT_EQ(late.err, "t.s4:200001:11: error: GetColour takes 0 arguments, but 1 is given\n");

    const Outcome huge =
        RunScript("GetColour\n" + std::string((4u << 20) + 1, ' ') + "\nGetZoom 1\n");
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(huge.err,
              "t.s4:2:1: error: the line is longer than 4194304 bytes, the most a script line may "
              "hold\n"
              "t.s4:3:9: error: GetZoom takes 0 arguments, but 1 is given\n");
}

}  // namespace
}  // namespace sigma400::host::test
