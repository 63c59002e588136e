// The script read as a stream, in-process: line ends, the byte-order mark, lines longer than
// a reader keeps, @files shared between lines, and the second pass over a script.
#include <gtest/gtest.h>

#include <sstream>

#include "commands.h"
#include "host/script/script.h"
#include "host/script/script_source.h"
#include "host/script_run.h"

namespace sigma400::host {

// The command's own parts, tested beside the host layer they serve.
using namespace sigma400::cli;
namespace {

// Hands out its text a few bytes at a time, so that every line end and the byte-order mark
// fall across the reader's refills somewhere.
class Trickle final : public ByteSource {
  public:
    Trickle(std::string text, size_t step) : text_(std::move(text)), step_(step) {}
    // Gives the least of what was asked for, the step and what is left. At the end that is 0,
    // which tells the reader there is no more; at_ never passes the size, so copy gets a valid
    // position.
    ptrdiff_t Read(char* to, size_t n, std::string*) override {
        const size_t count = std::min({n, step_, text_.size() - at_});
        text_.copy(to, count, at_);
        at_ += count;
        return static_cast<ptrdiff_t>(count);
    }
    bool Rewind(std::string*) override {
        at_ = 0;
        return true;
    }

  private:
    std::string text_;
    size_t step_;
    size_t at_ = 0;
};

// Reads a source to its end and checks on the way that lines are numbered 1, 2, 3 without gaps.
std::vector<std::string> Lines(ByteSource& source) {
    LineReader reader(source);
    std::vector<std::string> lines;
    ScriptLine line;
    int expected = 0;
    while (reader.Next(&line)) {
        EXPECT_EQ(line.number, ++expected);
        lines.emplace_back(line.text);
    }
    // Next returns false at the end of the text, so a failed read has to be asked for separately
    // or a short list could pass as complete.
    EXPECT_TRUE(reader.Failure().empty()) << reader.Failure();
    return lines;
}

TEST(ScriptStream, LineEndsAndByteOrderMark) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    // A CR directly followed by LF is one end, while LF followed by CR is two with an empty line
    // between. The mark is dropped only as the first three bytes of the text, and only when
    // complete.
    const Case cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"mixed", "a\r\n\rb\n\nc", {"a", "", "b", "", "c"}},
        {"CR then LF is one end, LF then CR two", "a\r\nb\n\rc", {"a", "b", "", "c"}},
        {"no end on the last line", "a\nb", {"a", "b"}},
        {"empty", "", {}},
        {"byte-order mark", "\xEF\xBB\xBFGetColour\n", {"GetColour"}},
        {"byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"a mark later is text", "a\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
        {"part of a mark is text", "\xEF\xBBx\n", {"\xEF\xBBx"}},
    };
    for (const Case& c : cases) {
        // Step 1 puts CR and LF, and the bytes of the mark, into separate reads; 2 and 3 move the
        // borders; the last step gives the whole text at once. The lines must not depend on it.
        for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 20}) {
            SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(step));
            Trickle source(c.text, step);
            EXPECT_EQ(Lines(source), c.lines);
        }
    }
}

TEST(ScriptStream, ColumnsCountFromAfterTheMarkAndLoneCrEndsALine) {
    const ParseResult r = ParseScript("\xEF\xBB\xBFGetColour\rSetColour 99999\rGetZoom", "t");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 2);
    // "SetColour " takes ten characters, so 99999, too large for a word, starts at column 11.
    EXPECT_EQ(r.errors[0].column, 11);
    ASSERT_EQ(r.script.calls.size(), 2u);
    EXPECT_EQ(r.script.calls[1].line, 3);
}

TEST(ScriptStream, ALineTooLongIsCutAndTheNextLineStillRead) {
    // The line is ten bytes too long, so the reader must drop those ten and the CR LF after them
    // before the next line begins.
    std::string text = "GetColour\n" + std::string(kMaxLineBytes + 10, 'x') + "\r\nGetZoom\n";
    for (size_t step : {size_t{100000}, size_t{1} << 20}) {
        Trickle source(text, step);
        LineReader reader(source);
        ScriptLine line;
        ASSERT_TRUE(reader.Next(&line));
        EXPECT_EQ(line.text, "GetColour");
        ASSERT_TRUE(reader.Next(&line));
        EXPECT_TRUE(line.truncated);
        EXPECT_EQ(line.text.size(), kMaxLineBytes);
        ASSERT_TRUE(reader.Next(&line));
        // The same ScriptLine is filled again each time, so the flag from the cut line must be
        // cleared.
        EXPECT_FALSE(line.truncated);
        EXPECT_EQ(line.number, 3);
        EXPECT_EQ(line.text, "GetZoom");
        EXPECT_FALSE(reader.Next(&line));
    }
}

TEST(ScriptStream, BinaryBytesAreFoundWhereverTheyStand) {
    struct Case {
        std::string text;
        int line;
        int column;
    };
    const Case cases[] = {
        {std::string("\0\0\0", 3), 1, 1},
        {"GetColour\n\x01\n", 2, 1},
        {"Get\x1b[0mColour\n", 1, 4},
        {"BitmapText \"\x7f\t\f\v\" 1 2\n", 0, 0},  // DEL, tab, FF and VT are text
    };
    for (const Case& c : cases) {
        const ParseResult r = ParseScript(c.text, "t");
        if (c.line == 0) {
            EXPECT_TRUE(r.ok()) << r.errors[0].message;
            continue;
        }
        // Reading stops at the first binary byte, so a binary file given by mistake does not fill
        // the screen with errors.
        ASSERT_EQ(r.errors.size(), 1u) << "one error, not one per line";
        EXPECT_EQ(r.errors[0].line, c.line);
        EXPECT_EQ(r.errors[0].column, c.column);
        EXPECT_EQ(r.errors[0].message,
                  "not a call script: binary data at line " + std::to_string(c.line));
    }
}

TEST(ScriptStream, AFileIsReadOnceAndSharedByEveryLineThatNamesIt) {
    std::map<std::string, int> reads;
    const FileLoader loader = [&](const std::string& path, size_t, std::string*) {
        ++reads[path];
        return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>(65536, 0x5A));
    };
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "DrawBitmap @a.bin 1 1 0 0 0 0 0\nDrawBitmap @b.bin 1 1 0 0 0 0 0\n";
    const ParseResult r = ParseScript(text, "dir/t.s4", loader);
    ASSERT_TRUE(r.ok()) << r.errors[0].message;
    EXPECT_EQ(reads, (std::map<std::string, int>{{"dir/a.bin", 1}, {"dir/b.bin", 1}}));
    ASSERT_EQ(r.script.calls.size(), 100u);
    // Even calls name a.bin and odd ones b.bin, so 0 and 98 must share one object while 0 and 1
    // differ. A hundred calls thus hold two blocks of 64 KB, not a hundred.
    EXPECT_EQ(r.script.calls[0].args[0].file, r.script.calls[98].args[0].file);
    EXPECT_NE(r.script.calls[0].args[0].file, r.script.calls[1].args[0].file);
    EXPECT_EQ(r.script.calls[99].args[0].Data().size(), 65536u);

    // Past what the reader keeps, a file is read again where it is named: right, not kept.
    reads.clear();
    // With a budget of 0 nothing is kept, so three lines naming the file cause three reads. The
    // path is plain a.bin this time because t.s4 has no folder.
    LiteralFiles none(loader, 0);
    ScriptChecker checker("t.s4", none);
    ScriptCall call;
    ScriptError error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(checker.Line({"DrawBitmap @a.bin 1 1 0 0 0 0 0", i + 1}, &call, &error));
    EXPECT_EQ(reads["a.bin"], 3);
}

TEST(ScriptStream, EverySlotIsFoundByItsNameAndNoOtherName) {
    for (const SlotInfo& s : kSlots) {
        const std::string name = s.name;
        // The x is a wrong argument for any slot, as a bad value or as one too many, so there is
        // exactly one error. That it is not about the slot proves the name was found.
        const ParseResult r = ParseScript(name + " x", "t");
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].message.find("unknown slot"), std::string::npos) << name;
        // Near misses: one letter more, one less, and a different first letter.
        for (const std::string& other :
             {name + "x", name.substr(0, name.size() - 1), "x" + name.substr(1)}) {
            if (FindSlot(other.c_str())) continue;  // BitmapTextZ less its Z is a slot too
            const ParseResult o = ParseScript(other, "t");
            ASSERT_EQ(o.errors.size(), 1u) << other;
            // rfind with position 0 tests how the message begins; it may go on after the name.
            EXPECT_EQ(o.errors[0].message.rfind("unknown slot '" + other + "'", 0), 0u)
                << o.errors[0].message;
        }
    }
}

TEST(ScriptStream, ArgumentsAreCountedAsTheyAreRead) {
    std::string line = "LineRel";
    for (int i = 0; i < 1000000; ++i) line += " 1";
    const ParseResult r = ParseScript(line, "t");
    ASSERT_EQ(r.errors.size(), 1u);
    // LineRel takes columns 1 to 7, so its arguments start at 9, 11 and 13. The error points at
    // 13, the first one too many, yet the message gives the full million: the rest is counted on
    // to the end of the line.
    EXPECT_EQ(r.errors[0].column, 13);
    EXPECT_EQ(r.errors[0].message, "LineRel takes 2 arguments (dx dy), but 1000000 are given");
}

TEST(ScriptStream, StandardInputStopsAtTheLimit) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "GetColour\n";  // 2,000 bytes
    // The limit itself is allowed: 2,000 bytes pass under 2,000 and fail under 1,999.
    for (const uint64_t limit : {uint64_t{1999}, uint64_t{2000}}) {
        std::istringstream in(text);
        std::ostringstream out, err;
        RunOptions options;
        options.spoolLimit = limit;
        const int status = RunCommand("-", options, OutputRequest{}, in, out, err);
        if (limit < text.size()) {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(err.str(),
                      "sigma400: cannot read script '-': it is larger than the limit of 1999 bytes "
                      "for a script that is not a regular file\n");
            EXPECT_TRUE(out.str().empty());
            // One byte beyond the limit is read, and no more.
            EXPECT_EQ(in.tellg(), 2000);
        } else {
            EXPECT_EQ(status, 0) << err.str();
            const std::string lines = out.str();
            // 200 calls and the load line.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 201);
        }
    }
}

// Text that reads otherwise the second time, as a script edited during its check would.
class Changing final : public ByteSource {
  public:
    Changing(std::string first, std::string second)
        : first_(std::move(first)), second_(std::move(second)) {}
    // Until the first Rewind the first text is given, after it the second.
    ptrdiff_t Read(char* to, size_t n, std::string*) override {
        const std::string& text = pass_ == 0 ? first_ : second_;
        const size_t count = std::min(n, text.size() - at_);
        text.copy(to, count, at_);
        at_ += count;
        return static_cast<ptrdiff_t>(count);
    }
    // The reader rewinds between checking and running, so this is where the script changes.
    bool Rewind(std::string*) override {
        ++pass_;
        at_ = 0;
        return true;
    }

  private:
    std::string first_, second_;
    int pass_ = 0;
    size_t at_ = 0;
};

TEST(ScriptStream, AScriptThatChangesBetweenThePassesStopsTheRun) {
    struct Case {
        const char* second;
        const char* message;
    };
    // The ways a second pass can differ from the two calls that were checked: a line that no
    // longer parses, too few calls, and too many. The last two texts are valid scripts by
    // themselves, so just the comparison with the first pass can refuse them.
    const Case cases[] = {
        {"GetColour\nBogus\n",
         "sigma400: t.s4:2:1: error: unknown slot 'Bogus' (the script changed after it was "
         "checked; the run stops here)\n"},
        {"GetColour\n",
         "sigma400: the script changed after it was checked: it now ends after 1 of its 2 "
         "calls\n"},
        {"GetColour\nGetZoom\nGetZoom\n",
         "sigma400: the script changed after it was checked: it now holds more than its 2 "
         "calls\n"},
    };
    for (const Case& c : cases) {
        Changing source("GetColour\nGetZoom\n", c.second);
        OutputRequest request;
        // The folder does not exist, so an attempt to write the state could not succeed. The exact
        // comparison of `err` below leaves no room for a second message about it.
        request.state = "/nonexistent/never-written.json";
        std::ostringstream out, err;
        ScriptPlace place;
        place.path = place.shownPath = "t.s4";
        ScriptRun run(source, place, RunOptions{}, request, err);
        // Whole does both passes, the check and then the run. The check succeeds here, so the
        // refusal must come from the second pass.
        const int status = ExitStatus(run.Whole(out).outcome);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.str(), c.message);
    }
}

}  // namespace
}  // namespace sigma400::host
