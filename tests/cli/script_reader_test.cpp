// The script reader in-process: how literals become words and bytes in host memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/script/script.h"

namespace sigma400::host {
namespace {

// Takes ints so that characters and numbers can stand in one list; each is cut to its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// `arg` is the place of the data argument: 0 for most slots, 1 where a count or another number
// comes first.
struct LiteralCase {
    const char* line;
    size_t arg;
    std::vector<uint8_t> bytes;
};

TEST(ScriptReader, DataLiteralsAreStoredAsTheSlotExpects) {
    // The slot decides how a literal is stored. Quoted text gets a length byte for BitmapText, so
    // "AB" becomes 2, 'A', 'B', and a closing zero for BitmapTextZ. Hex bytes get neither, even
    // for a slot ending in Z. Points become little-endian word pairs, so -1 is FF FF and 0x10 is
    // 10 00. Empty brackets give no bytes, but an empty BitmapText string still has its length
    // byte 0.
    const LiteralCase cases[] = {
        {"BitmapText \"AB\" 0 0", 0, Bytes({2, 'A', 'B'})},
        {"BitmapText \"\" 0 0", 0, Bytes({0})},
        {"BitmapTextZ 9 \"A\\x42\\n\\t\\r\\\\\\\"#\" 0 0", 1,
         Bytes({'A', 'B', '\n', '\t', '\r', '\\', '"', '#', 0})},
        {"StrokeText <00FF 01> 0 0 1", 0, Bytes({0x00, 0xFF, 0x01})},
        {"StrokeTextZ 3 <41 42> 0 0 1", 1, Bytes({0x41, 0x42})},  // stored as given
        {"PlotPoints 2 [1,2 -1,0x10]", 1, Bytes({1, 0, 2, 0, 0xFF, 0xFF, 0x10, 0})},
        {"PlotPoints 1 [ 3 , 4 ]", 1, Bytes({3, 0, 4, 0})},
        {"PlotPoints 0 []", 1, Bytes({})},
        {"DrawBitmap <> 0 0 0 0 0 0 0", 0, Bytes({})},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(c.line);
        const ParseResult r = ParseScript(c.line, "t.s4");
        // errors[0] is evaluated only when the check fails, so it is not read from an empty list;
        // the other tests with this message rely on the same.
        ASSERT_TRUE(r.ok()) << r.errors[0].message;
        ASSERT_EQ(r.script.calls.size(), 1u);
        const ScriptArg& a = r.script.calls[0].args[c.arg];
        EXPECT_TRUE(a.isData);
        EXPECT_EQ(a.bytes, c.bytes);
    }
}

TEST(ScriptReader, NumbersBecomeWords) {
    // A number may be written signed or unsigned as long as it fits 16 bits, so 65535, 0xffff and
    // -1 all give the word 0xFFFF, and -32768 gives 0x8000.
    const ParseResult r = ParseScript("SetWindow -32768 65535 0xffff -1\nSetColour 0X1F\n", "t");
    ASSERT_TRUE(r.ok());
    const auto& a = r.script.calls[0].args;
    EXPECT_EQ(a[0].word, 0x8000);
    EXPECT_EQ(a[1].word, 0xFFFF);
    EXPECT_EQ(a[2].word, 0xFFFF);
    EXPECT_EQ(a[3].word, 0xFFFF);
    EXPECT_FALSE(a[0].isData);
    EXPECT_EQ(r.script.calls[1].args[0].word, 0x1F);
}

// Each line has its own slot and arguments, whatever the line before named or held: the same
// slot again, others of the same name's length and arguments, more and fewer arguments, a data
// literal between plain numbers, no arguments, and a name that only begins like the one before.
TEST(ScriptReader, EachLineTakesItsOwnSlotAndArgumentsWhateverTheLineBefore) {
    const ParseResult r = ParseScript(
        "MoveTo 1 2\nMoveTo 3 4\nMoveRel 14 15\nLineRel 16 17\nGetZoom\nSetZoom 2\n"
        "SetWindow 5 6 7 8\nSetColour 9\nBitmapText \"AB\" 10 11\nMoveTo 12 13\nGetColour\n"
        "MoveT 1 2\n",
        "t");
    // The bad last line adds one error and no call, and the eleven calls before it are kept. MoveT
    // is the start of MoveTo, so a comparison of beginnings would wrongly accept it.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 12);
    EXPECT_NE(r.errors[0].message.find("unknown slot 'MoveT'"), std::string::npos)
        << r.errors[0].message;
    struct Expected {
        const char* slot;
        std::vector<uint16_t> words;  // plain arguments; a data one is checked apart
    };
    const Expected expected[] = {
        {"MoveTo", {1, 2}},          {"MoveTo", {3, 4}}, {"MoveRel", {14, 15}},
        {"LineRel", {16, 17}},       {"GetZoom", {}},    {"SetZoom", {2}},
        {"SetWindow", {5, 6, 7, 8}}, {"SetColour", {9}}, {"BitmapText", {0, 10, 11}},
        {"MoveTo", {12, 13}},        {"GetColour", {}}};
    ASSERT_EQ(r.script.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ScriptCall& call = r.script.calls[i];
        EXPECT_STREQ(call.slot->name, expected[i].slot);
        ASSERT_EQ(call.args.size(), expected[i].words.size());
        for (size_t a = 0; a < call.args.size(); ++a) {
            const bool data = std::string(call.slot->name) == "BitmapText" && a == 0;
            EXPECT_EQ(call.args[a].isData, data);
            if (!data) {
                EXPECT_EQ(call.args[a].word, expected[i].words[a]);
                // Bytes left over from the BitmapText line would show in the MoveTo after it.
                EXPECT_TRUE(call.args[a].bytes.empty());
            }
        }
    }
}

TEST(ScriptReader, CommentsBlankLinesAndLineEnds) {
    const ParseResult r = ParseScript(
        "# a comment\r\n\r\n   \t\nGetColour# right after\r\nBitmapText \"# kept\" 1 2 # gone\n"
        "GetZoom",
        "t");
    ASSERT_TRUE(r.ok()) << r.errors[0].message;
    ASSERT_EQ(r.script.calls.size(), 3u);
    EXPECT_EQ(r.script.calls[0].line, 4);
    EXPECT_EQ(r.script.calls[1].line, 5);
    // The # inside the quotes is text: six characters and the length byte make 7. The # after the
    // last argument starts a comment.
    EXPECT_EQ(r.script.calls[1].args[0].bytes.size(), 7u);
    EXPECT_EQ(r.script.calls[2].slot->number, 9);
}

TEST(ScriptReader, OutPointersAreLeftOutOfTheScript) {
    const ParseResult r = ParseScript("OpenDisplay 4\nSnapshotRows 390 20\nGetScreenLimits\n", "t");
    ASSERT_TRUE(r.ok());
    // Out pointers are not written in a script, so just the plain arguments count: one here, two
    // for SnapshotRows and none for GetScreenLimits.
    EXPECT_EQ(r.script.calls[0].args.size(), 1u);
    EXPECT_EQ(r.script.calls[0].args[0].word, 4);
    EXPECT_EQ(r.script.calls[1].args.size(), 2u);
    EXPECT_TRUE(r.script.calls[2].args.empty());
}

TEST(ScriptReader, FilesAreReadRelativeToTheScriptsFolder) {
    std::vector<std::string> asked;
    // Records the path asked for and answers with one byte, so no real file is needed.
    const FileLoader loader = [&](const std::string& path, size_t, std::string*) {
        asked.push_back(path);
        return std::optional<std::vector<uint8_t>>(Bytes({7}));
    };
    const char* line =
        "DrawBitmap @b.bin 1 1 0 0 7 0 0\nDrawBitmap @\"/abs/c d.bin\" 1 1 0 0 7 0 0";
    ASSERT_TRUE(ParseScript(line, "dir/sub/t.s4", loader).ok());
    // A script named "-" has no folder, so b.bin is asked for as written. The absolute path stays
    // as it is in both runs, and it is asked for twice because a parse keeps no files for the next
    // one. The quotes allow the space in it.
    ASSERT_TRUE(ParseScript(line, "-", loader).ok());
    EXPECT_EQ(asked,
              (std::vector<std::string>{"dir/sub/b.bin", "/abs/c d.bin", "b.bin", "/abs/c d.bin"}));
}

// A file read again (as the run pass does once the kept files are past their budget) is
// checked again: a named pipe put in its place is refused at once, never waited on.
TEST(ScriptReader, AFileSwappedForANamedPipeIsRefusedWithoutWaiting) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sigma400-swap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bits.bin").string();
    // The unnamed stream closes at the end of this statement, so the byte is on disk before the
    // first Get.
    std::ofstream(path, std::ios::binary) << "\xff";
    LiteralFiles files(ReadFileBytes, 0);  // nothing kept: every Get reads the file
    std::string why;
    ASSERT_TRUE(files.Get(path, &why)) << why;
    std::filesystem::remove(path);
    // The regular file has to be gone first, as mkfifo fails on an existing path. Nobody ever
    // writes to this pipe, and a plain blocking open for reading would wait for a writer, so a
    // reader without the check would hang here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(files.Get(path, &why));
    EXPECT_EQ(why, "it is a named pipe, and only a regular file is read");
    std::filesystem::remove_all(dir);
}

TEST(ScriptReader, ErrorFormat) {
    const ParseResult r = ParseScript("\n\n   Nope 1", "a/b.s4");
    ASSERT_EQ(r.errors.size(), 1u);
    // Line and column count from 1: two empty lines and three spaces put Nope at 3:4.
    EXPECT_EQ(FormatError("a/b.s4", r.errors[0]), "a/b.s4:3:4: error: unknown slot 'Nope'");
}

}  // namespace
}  // namespace sigma400::host
