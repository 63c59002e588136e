// The reader of the recording driver's files: recordings written here by a writer of the
// test's own, from the layout docs/recording.md gives, read back into records and call
// scripts; cut at every byte; malformed field by field; and the replay's check of results
// and out fields.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_fixture.h"
#include "frame/image.h"
#include "host/recording/recording.h"
#include "host/script/call_data.h"
#include "host/script/script.h"
#include "platform/realmode/image_layout.h"

namespace sigma400::host {
namespace {

// Writes a recording as the recorder lays it out.
struct Writer {
    std::vector<uint8_t> bytes;
    uint32_t records = 0;

    // Keeps the low eight bits only, so callers may pass sizes and characters without casting.
    void B(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    // Low byte first: 1234h is written as 34 12.
    void W(unsigned v) {
        B(v & 0xFF);
        B(v >> 8 & 0xFF);
    }
    // Low word first, which together with W makes the whole value little-endian.
    void D(uint32_t v) {
        W(v & 0xFFFF);
        W(v >> 16);
    }
    // The header comes to 16 bytes: mark at 0, version at 4, header size at 6, a fixed word at 8,
    // flags at 10 and the record count at 12. The malformed cases further down spoil these fields
    // by offset.
    explicit Writer(uint16_t flags = 0, uint16_t version = 1) {
        for (char c : {'S', '4', 'R', 'C'}) B(static_cast<uint8_t>(c));
        W(version);
        W(16);
        W(0xA55A);
        W(flags);
        D(0);  // records: set by Count()
    }
    // Overwrites the count in place. Add calls it after each record; a test that wants a header
    // which disagrees with its records calls it again afterwards.
    void Count(uint32_t n) {
        for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<uint8_t>(n >> 8 * i);
    }
    // One record of `call`, its data placed at 1000h:0, its out fields filled with `outFill`,
    // `ax` and `dx` the result.
    void Add(const ScriptCall& call, uint16_t ax = 0, uint16_t dx = 0, uint8_t outFill = 7) {
        // The record follows the slot's argument list, not the script's: out pointers take words
        // in the record although a script line does not mention them.
        const SlotInfo& slot = *call.slot;
        std::vector<uint16_t> words;
        // Index into the script's arguments, advanced only for those a script supplies. For
        // OpenDisplay 2, which has an out field on either side of its one value, it moves once
        // while a moves three times.
        int script = 0;
        int dataWord = -1;
        std::vector<std::pair<int, int>> outs;  // word, bytes
        std::span<const uint8_t> data;
        for (int a = 0; a < slot.argCount; ++a) {
            const ArgKind k = slot.args[a].kind;
            if (IsOutPointer(k)) {
                // Remembers the word index where the pointer starts, before it is pushed.
                // OpenDisplay gives word 0 with 2 bytes and word 3 with 1 byte.
                outs.emplace_back(static_cast<int>(words.size()), OutBytes(k));
                words.push_back(0x2000);
                // The argument's position times 16 keeps the out pointers of one call apart.
                words.push_back(static_cast<uint16_t>(0x10 * a));
            } else if (IsFarPointer(k)) {
                dataWord = static_cast<int>(words.size());
                data = call.args[script++].Data();
                // Segment first, then offset, the order the hand-made record with 1000h:FFFEh uses
                // too.
                words.push_back(0x1000);
                words.push_back(0);
            } else {
                words.push_back(call.args[script++].word);
            }
        }
        B('R');
        B(slot.number);
        B(words.size());
        // The number of data copies. This writer keeps a single dataWord, so it suits slots with
        // at most one data argument.
        B(dataWord >= 0 ? 1 : 0);
        for (uint16_t w : words) W(w);
        if (dataWord >= 0) {
            // The copy's own head is 8 bytes: argument word, flags, the bytes held (16 bits) and
            // the bytes the call reads (32 bits). Here both lengths agree because nothing is cut.
            B(dataWord);
            B(0);
            W(static_cast<unsigned>(data.size()));
            D(static_cast<uint32_t>(data.size()));
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
        // The result part has 8 fixed bytes, the last being the number of out fields. Each out
        // field then adds its word index, its size and its bytes, so OpenDisplay's record is 4 +
        // 10 + 8 + 4 + 3 = 29 bytes long.
        B('A');
        W(ax);
        W(dx);
        W(0x0202);
        B(outs.size());
        for (auto [word, n] : outs) {
            B(word);
            B(n);
            for (int i = 0; i < n; ++i) B(outFill);
        }
        Count(++records);
    }
};

Script Parse(const std::string& text) {
    // The check does not end the test: a script that fails to parse is reported with its first
    // error, and whatever was parsed is returned.
    const ParseResult parsed = ParseScript(text, "recording.s4");
    EXPECT_TRUE(parsed.ok()) << text << (parsed.ok() ? "" : parsed.errors[0].message);
    return parsed.script;
}

// Each call's slot, words and the bytes of its data, as a script hands them on.
std::string Calls(const Script& script) {
    // Compares meaning, not spelling: <FF 81 81 FF> and <FF8181FF> give the same text, and line
    // numbers and remarks are left out.
    std::ostringstream s;
    for (const ScriptCall& c : script.calls) {
        s << c.slot->name;
        for (const ScriptArg& a : c.args) {
            if (!a.isData) {
                s << ' ' << a.word;
                continue;
            }
            s << " <";
            for (uint8_t b : a.Data()) s << ' ' << int{b};
            s << '>';
        }
        s << '\n';
    }
    return s.str();
}

// Covers quoted, hexadecimal and point data, escapes and empty data, along with calls that have
// none. Tests below rely on its order and length: records 4 and 8 are looked up by number, and the
// warning about a short file names 15 records.
const char* const kEveryDataKind =
    "OpenDisplay 4\n"
    "SetWindow -100 -50 639 399\n"
    "SetColour 14\n"
    "BitmapText \"Hi there\" 10 20\n"
    "BitmapTextZ 20 \"zero ended\" 10 30\n"
    "StrokeText <03 00 01 02> 5 6 2\n"
    "StrokeTextZRel 3 <41 42 43 44 45 00> 1 2 1\n"
    "PlotPoints 3 [10,10 -1,1 2,-2]\n"
    "DrawBitmap <FF 81 81 FF> 4 1 0 0 0 0 0\n"
    "BitmapText \"quote \\\" and \\\\ slash\" 0 0\n"
    "BitmapTextZ -1 <> 0 0\n"
    "GetScreenLimits\n"
    "SnapshotRows 0 2\n"
    "GetColour\n"
    "CloseDisplay\n";

Recording Read(const std::vector<uint8_t>& bytes) {
    RecordingError error;
    std::optional<Recording> rec = ReadRecording(bytes, &error);
    EXPECT_TRUE(rec.has_value()) << FormatRecordingError(error);
    // An empty recording in place of a failed read keeps the caller from reaching into an optional
    // without a value; the caller's own assertions then fail normally.
    return rec ? std::move(*rec) : Recording{};
}

TEST(Recording, ItsScriptGivesTheRecordedCallsAndDataOneLineARecord) {
    const Script original = Parse(kEveryDataKind);
    Writer w;
    for (const ScriptCall& c : original.calls) w.Add(c);
    const Recording rec = Read(w.bytes);
    EXPECT_TRUE(rec.warnings.empty());
    ASSERT_EQ(rec.records.size(), original.calls.size());
    const std::string script = RecordingScript(rec);
    const Script replayed = Parse(script);
    // Parsing the generated script again proves that escapes and hex data survive the round trip,
    // which comparing text with the original could not, as the spelling may change.
    EXPECT_EQ(Calls(replayed), Calls(original)) << script;
    // Line N is record N, and says so.
    for (size_t i = 0; i < replayed.calls.size(); ++i)
        EXPECT_EQ(replayed.calls[i].line, static_cast<int>(i + 1));
    EXPECT_NE(script.find("BitmapText \"Hi there\" 10 20  # record 4\n"), std::string::npos);
    EXPECT_NE(script.find("PlotPoints 3 [10,10 -1,1 2,-2]  # record 8\n"), std::string::npos);
    EXPECT_NE(script.find("DrawBitmap <FF8181FF> 4 1"), std::string::npos);
}

TEST(Recording, ACopyCutAtItsSegmentsEndIsReplayedAsFarAsItGoesAndSaidInTheLine) {
    Writer w;
    // Built by hand because Add always writes complete copies with clear flags.
    w.B('R');
    w.B(37);  // BitmapText: text (2 words), x, y
    w.B(4);
    w.B(1);
    // The text is at 1000h:FFFEh, two bytes before the end of its segment.
    for (unsigned v : {0x1000u, 0xFFFEu, 5u, 6u}) w.W(v);
    w.B(0);
    w.B(kCopyCut);
    // Two bytes held of the six the call reads: a length byte of 5 and five characters. Only the
    // length and the first A are there, hence <0541> in the script line.
    w.W(2);
    w.D(6);
    w.B(5);
    w.B('A');
    w.B('A');
    for (int i = 0; i < 3; ++i) w.W(0);
    w.B(0);
    w.Count(1);
    const Recording rec = Read(w.bytes);
    ASSERT_EQ(rec.records.size(), 1u);
    EXPECT_TRUE(rec.records[0].copy->cut);
    EXPECT_EQ(RecordingScript(rec),
              "BitmapText <0541> 5 6  # record 1: text reads 6 bytes, of which the recording "
              "holds 2 (past its segment's end)\n");
}

// Cut after any byte, a recording either is refused as a header cut short, or gives the
// records whole before the cut with a warning, never more and never a failure.
TEST(Recording, CutAtEveryByteReplaysItsWholeRecordsWithAWarning) {
    const Script original = Parse(kEveryDataKind);
    Writer w;
    // File length after each record; the header's 16 bytes are included.
    std::vector<size_t> ends;
    for (const ScriptCall& c : original.calls) {
        w.Add(c);
        ends.push_back(w.bytes.size());
    }
    // The complete file is left out of the loop, so a warning is due at every length that has a
    // full header.
    for (size_t n = 0; n < w.bytes.size(); ++n) {
        const std::vector<uint8_t> cut(w.bytes.begin(), w.bytes.begin() + static_cast<long>(n));
        RecordingError error;
        const std::optional<Recording> rec = ReadRecording(cut, &error);
        if (n < kRecordingHeaderBytes) {
            ASSERT_FALSE(rec) << n;
            EXPECT_EQ(error.record, 0u);
            continue;
        }
        ASSERT_TRUE(rec) << n << ": " << FormatRecordingError(error);
        // Counts the records that end at or before the cut. The first ends at byte 45, so a cut at
        // 45 gives one record and a cut at 44 none.
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= n) ++whole;
        EXPECT_EQ(rec->records.size(), whole) << n;
        ASSERT_EQ(rec->warnings.size(), 1u) << n;
        // On a record's edge nothing is torn, and only the header's count shows that records are
        // gone. Anywhere else the warning names the torn record: a cut at byte 46 lies in record
        // 2.
        const bool atBoundary = n == kRecordingHeaderBytes || (whole > 0 && ends[whole - 1] == n);
        EXPECT_NE(
            rec->warnings[0].find(atBoundary ? "of the 15 its header counts"
                                             : "ends inside record " + std::to_string(whole + 1)),
            std::string::npos)
            << n << ": " << rec->warnings[0];
    }
}

TEST(Recording, TheRecordersCutMarkAndUncountedRecordsAreWarnedOf) {
    const Script calls = Parse("SetColour 3\nGetColour\n");
    Writer cut(kRecordingCut);
    for (const ScriptCall& c : calls.calls) cut.Add(c);
    cut.Count(2);
    Recording rec = Read(cut.bytes);
    ASSERT_EQ(rec.warnings.size(), 1u);
    EXPECT_NE(rec.warnings[0].find("could not write after record 2"), std::string::npos);
    Writer open;
    for (const ScriptCall& c : calls.calls) open.Add(c);
    // The header now counts one record while two follow it, so the second has to be warned of as
    // uncounted.
    open.Count(1);
    rec = Read(open.bytes);
    ASSERT_EQ(rec.warnings.size(), 1u);
    EXPECT_NE(rec.warnings[0].find("the last 1 record was written when the buffer filled"),
              std::string::npos);
}

// Each field a reader checks, spoiled in turn: refused with the record and the byte.
TEST(Recording, AMalformedOrNewerRecordingIsRefusedAtItsRecordAndByte) {
    const Script calls = Parse("SetColour 3\nOpenDisplay 2\nBitmapText \"A\" 1 2\n");
    Writer w;
    for (const ScriptCall& c : calls.calls) w.Add(c);
    const size_t second = 16 + 4 + 2 + 8;  // SetColour's record: 4, its word, 8 after
    // OpenDisplay's record in order: head, five argument words, the fixed part of the result, word
    // and size for two out fields, then 2 and 1 bytes of values. That puts the third record at
    // byte 59.
    const size_t third = second + 4 + 10 + 8 + 2 * 2 + 2 + 1;
    struct Case {
        size_t at;
        uint8_t value;
        uint64_t record;
        // For a fault in the header this is the spoiled field; inside a record it is the record's
        // first byte, however deep the spoiled byte lies.
        uint64_t offset;
        const char* says;
    };
    // Offsets are built from the record layout: second + 4 + 10 is the result's mark, 7 further
    // the number of out fields, and third + 4 + 8 the head of the data copy. A change to the
    // layout or to the three calls moves them.
    const Case cases[] = {
        {4, 2, 0, 4, "version 2, newer than this sigma400 reads (1)"},
        {4, 0, 0, 4, "version 0"},
        {6, 20, 0, 6, "20 header bytes"},
        {10, 6, 0, 10, "flags hold 6"},
        {second, 'X', 2, second, "expected a record's mark 'R'"},
        {second + 1, 52, 2, second, "there is no slot 52"},
        {second + 2, 4, 2, second, "OpenDisplay takes 5 argument words, the record holds 4"},
        {second + 3, 1, 2, second, "OpenDisplay has no data, the record holds 1 data copies"},
        {second + 4 + 10, 'B', 2, second, "expected the result's mark 'A'"},
        {second + 4 + 10 + 7, 1, 2, second, "OpenDisplay has 2 out fields, the record holds 1"},
        {second + 4 + 10 + 8 + 1, 1, 2, second, "is not scratchSegmentOut"},
        {third + 3, 0, 3, third, "BitmapText has one data argument, the record holds 0"},
        {third + 4 + 8, 1, 3, third, "names argument word 1, not text's"},
        {third + 4 + 8 + 1, 2, 3, third, "the data copy's flags (2)"},
        {third + 4 + 8 + 1, 1, 3, third, "the data copy's flags (1)"},
        {third + 4 + 8 + 2, 1, 3, third, "length (1)"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that exactly one byte is wrong at a time.
        std::vector<uint8_t> bytes = w.bytes;
        bytes.at(c.at) = c.value;
        RecordingError error;
        ASSERT_FALSE(ReadRecording(bytes, &error)) << c.says;
        EXPECT_EQ(error.record, c.record) << c.says;
        EXPECT_EQ(error.offset, c.offset) << c.says;
        EXPECT_NE(FormatRecordingError(error).find(c.says), std::string::npos)
            << FormatRecordingError(error);
    }
    RecordingError error;
    // Six bytes reach just past the version. A newer version has to be reported before the short
    // header, since a newer layout may have another header length.
    EXPECT_FALSE(ReadRecording(std::vector<uint8_t>{'S', '4', 'R', 'C', 2, 0}, &error));
    EXPECT_NE(error.message.find("newer"), std::string::npos) << error.message;
    // A script may begin with S as well, for instance with SetColour, so the first letter alone
    // must not decide.
    EXPECT_FALSE(LooksLikeRecording(std::vector<uint8_t>{'S', 'e', 't', 'C'}));
}

// The replay's check: results and out fields held to the recorded ones, the segment DOS chose
// left out.
TEST(Recording, TheReplaysResultsAndOutFieldsAreHeldToTheRecordedOnes) {
    const Script calls = Parse("OpenDisplay 2\nGetColour\nGetZoom\nGetScratchBuffer\n");
    Writer w;
    // The last argument fills both out fields with 0: the recorded status is 0, which the replayed
    // 8 below contradicts.
    w.Add(calls.calls[0], 0, 0, 0);
    w.Add(calls.calls[1], 0x120F);
    w.Add(calls.calls[2], 1);
    // A far result comes back with its segment in DX and its offset in AX. The replay returns
    // 7000h:0 for the recorded 9000h:0 and no message follows, since only the segment differs.
    w.Add(calls.calls[3], 0, 0x9000);
    const Recording rec = Read(w.bytes);
    std::ostringstream messages;
    RecordingCheck check(rec, messages);
    CallOuts outs;
    // The values are indexed by argument position, so statusOut is 2, after the segment at 0 and
    // the plain value maxZoom at 1.
    outs.value[0] = 0x5000;  // scratchSegmentOut: left out
    outs.value[2] = 8;       // statusOut
    const DriverState state{};
    // Out fields are checked through After and results through Returned; both write to the same
    // messages and add to the same count.
    check.After(calls.calls[0], state, outs);
    check.Returned(calls.calls[1], SlotResult{ResultKind::Byte, 0x0F, {}});
    check.Returned(calls.calls[2], SlotResult{ResultKind::Word, 2, {}});
    check.Returned(calls.calls[3], SlotResult{ResultKind::Far, 0, FarPtr{0x7000, 0}});
    EXPECT_EQ(messages.str(),
              "[recording] line 1 OpenDisplay statusOut: recorded 0, replayed 8\n"
              "[recording] line 3 GetZoom result: recorded 1, replayed 2\n");
    EXPECT_EQ(check.Differences(), 2u);
}

// The command: `script REC` writes the calls, `run REC` replays them wherever a script runs
// (from a file or standard input, told by the first bytes), warning where a result or out
// field differs, and --strict makes that the exit status 4.
class RecordingCommand : public test::Cli {
  protected:
    // Inside this class the name Recording means this function and hides the type of the same
    // name.
    std::string Recording(uint8_t statusOut) const {
        const Script calls = Parse(
            "OpenDisplay 2\nSetWindow 0 0 639 399\nSetColour 12\nFillRect 10 10 100 50\n"
            "BitmapText \"REC\" 20 80\nGetColour\n");
        Writer w;
        // The fill byte goes into scratchSegmentOut too, giving 0808h for a status of 8. That does
        // no harm, as the check leaves this field out.
        w.Add(calls.calls[0], 0, 0, statusOut);
        // Stops before the last call: GetColour needs a result of its own, the 12 that SetColour
        // set, or the replay would report a difference.
        for (size_t i = 1; i + 1 < calls.calls.size(); ++i) w.Add(calls.calls[i]);
        w.Add(calls.calls.back(), 12);
        return std::string(w.bytes.begin(), w.bytes.end());
    }
};

TEST_F(RecordingCommand, ScriptWritesItsCallsAndRunReplaysItLikeThatScript) {
    Write("t.rec", Recording(0));
    const test::Outcome script = Sigma("script t.rec");
    ASSERT_EQ(script.status, 0) << script.err;
    EXPECT_EQ(script.err, "");
    EXPECT_EQ(script.out.substr(0, script.out.find('\n')), "OpenDisplay 2  # record 1");
    Write("t.s4", script.out);
    const test::Outcome fromScript = Sigma("run t.s4 -o s.png");
    ASSERT_EQ(fromScript.status, 0) << fromScript.err;
    const test::Outcome replay = RunScript(Recording(0), "-o r.png", "t.rec");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    // Equal output includes the line numbers, which works because the generated script puts record
    // N on line N.
    EXPECT_EQ(replay.out, fromScript.out);
    EXPECT_EQ(Read("r.png"), Read("s.png"));
    // From standard input there is no file name to go by, so the first bytes have to tell a
    // recording from a script.
    const test::Outcome piped = Sigma("run - -o p.png", Recording(0));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(Read("p.png"), Read("s.png"));
}

TEST_F(RecordingCommand, ADifferenceFromTheRecordingIsAWarningAndWithStrictAnError) {
    // The recording claims status 8 where the driver returns 0, a difference in one out field and
    // nowhere else.
    Write("t.rec", Recording(8));
    const test::Outcome warned = Sigma("run t.rec");
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err, "[recording] line 1 OpenDisplay statusOut: recorded 8, replayed 0\n");
    const test::Outcome strict = Sigma("run --strict t.rec");
    // The same difference now sets the exit status, apart from the 2 that refused input gives.
    EXPECT_EQ(strict.status, 4);
    EXPECT_NE(strict.err.find("--strict: the replay differed from the recording 1 time"),
              std::string::npos)
        << strict.err;
}

TEST_F(RecordingCommand, RecordIsForTheEnginesUnderDos) {
    // An ordinary script, so that the missing DOS engine is the one reason to refuse.
    Write("t.s4", "GetColour\n");
    test::ExpectStoppedBeforeAnyCall(
        Sigma("run --record t.rec t.s4"),
        "sigma400: --record needs --engine dosbox or dosbox-x: the recording driver runs under "
        "DOS");
    EXPECT_FALSE(Exists("t.rec"));
}

TEST_F(RecordingCommand, ARefusedOrCutRecordingIsNamedWithItsRecordAndByte) {
    std::string bad = Recording(0);
    // Byte 16 is the first after the header, where record 1 has its mark; X is 88 in decimal, the
    // number the message reports.
    bad[16] = 'X';
    Write("bad.rec", bad);
    test::ExpectStoppedBeforeAnyCall(
        Sigma("run bad.rec"),
        "sigma400: recording 'bad.rec': record 1 at byte 16: expected a record's mark 'R' "
        "(52h), found 88");
    const test::Outcome script = Sigma("script bad.rec");
    EXPECT_EQ(script.status, 2);
    EXPECT_TRUE(script.out.empty());
    // Record 1 ends at byte 45, so 50 bytes leave five of record 2. The whole record is still
    // written out, with status 0 and a warning.
    Write("cut.rec", Recording(0).substr(0, 50));
    const test::Outcome cut = Sigma("script cut.rec");
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.out, "OpenDisplay 2  # record 1\n");
    EXPECT_NE(cut.err.find("[recording] cut.rec: the recording ends inside record 2 (at byte 45)"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(Sigma("script missing.rec").status, 2);
}

// build/s4rec.drv has the driver's header layout, its EntryTable and thunks from the slot
// table, and the resident size docs/recording.md states.
TEST(RecordingDriver, HasTheDriversHeadAndTheSizeItsPageStates) {
    const test::fs::path file = test::fs::path(SIGMA400_BINARY).parent_path() / "s4rec.drv";
    // The driver is looked for beside the command's binary; a build without it skips the test
    // instead of failing.
    if (!test::fs::exists(file)) GTEST_SKIP() << file << " is built with the image";
    std::ifstream in(file, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), {}};
    // Reads a little-endian word. at() throws when an offset taken from the file lies outside it,
    // so a damaged driver fails the test instead of reading stray memory.
    const auto word = [&](size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(b.at(at)) |
                                     static_cast<uint8_t>(b.at(at + 1)) << 8);
    };
    ASSERT_EQ(static_cast<uint8_t>(b.at(0)), 0xE9);  // LoadEntry: a near jump at offset 0
    for (int n = 0; n < kSlotCount; ++n) {
        SCOPED_TRACE(kSlots[n].name);
        // Entries are near offsets of two bytes each, so slot n stands at 2n from the table's
        // start.
        const unsigned thunk = word(kEntryTableOffset + 2 * n);
        EXPECT_EQ(thunk, ImageThunk(n));
        // A thunk is six bytes: E8h with a two-byte displacement, then CAh with the number of
        // bytes to drop from the stack. That number has to equal the slot's argument bytes, 10 for
        // OpenDisplay, or the caller's stack would be left unbalanced.
        EXPECT_EQ(static_cast<uint8_t>(b.at(thunk)), 0xE8);      // CALL near
        EXPECT_EQ(static_cast<uint8_t>(b.at(thunk + 3)), 0xCA);  // RETF n
        EXPECT_EQ(word(thunk + 4), kSlots[n].bytes);
    }
    // The word at offset 5 counts paragraphs, so times 16 it gives the byte offset of the layout
    // block; the next check confirms its mark.
    const size_t layout = word(5) * size_t{16};
    ASSERT_EQ(b.substr(layout, 4), "S4IM");
    // The resident size is in paragraphs, whereas the file size two bytes further on is in bytes.
    const unsigned resident = word(layout + 8);
    EXPECT_EQ(word(layout + 10), b.size());
    std::ifstream doc(std::string(SIGMA400_SOURCE_DIR) + "/docs/recording.md");
    const std::string text{std::istreambuf_iterator<char>(doc), {}};
    const auto grouped = [](size_t n) {
        std::string s = std::to_string(n);
        // Commas go in from the right, so positions still to come do not shift: 1048576 becomes
        // 1048,576 and then 1,048,576. The position is a signed int because it drops below zero
        // for short numbers.
        for (int at = static_cast<int>(s.size()) - 3; at > 0; at -= 3) s.insert(at, ",");
        return s;
    };
    // The page is searched for this exact wording, so a driver that changes size, or a rewritten
    // sentence, fails here until the two agree again.
    EXPECT_NE(text.find("The recorder is " + std::to_string(resident) + " paragraphs (" +
                        grouped(resident * 16) + " bytes) resident"),
              std::string::npos)
        << "docs/recording.md's Memory: " << resident << " paragraphs";
    EXPECT_NE(text.find("the " + grouped(b.size()) + " bytes of its file"), std::string::npos)
        << "docs/recording.md's Memory: a file of " << b.size() << " bytes";
}

}  // namespace
}  // namespace sigma400::host
