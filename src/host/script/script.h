// Call scripts: one slot call per line, checked against the slot table line by line. The
// checker keeps nothing of a line once it is checked, so that a script of any length is read
// in the same memory; ParseScript collects the calls of a short script for tools and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/slot_table.h"
#include "host/files/read_file.h"
#include "host/script/literal.h"
#include "host/script/script_source.h"

namespace sigma400::host {

// One script argument: a number that travels as one word, or data the runner places in
// host memory and passes as a far pointer.
struct ScriptArg {
    bool isData = false;
    uint16_t word = 0;
    std::vector<uint8_t> bytes;                        // the data of a literal written inline
    std::shared_ptr<const std::vector<uint8_t>> file;  // an @file's, shared by its lines
    int column = 0;
    std::span<const uint8_t> Data() const {
        return file ? std::span<const uint8_t>(*file) : std::span<const uint8_t>(bytes);
    }
};

// One line's call. `args` are the slot's arguments in table order with the out pointers
// left out.
struct ScriptCall {
    int line = 0;
    int column = 1;  // of the slot's name
    const SlotInfo* slot = nullptr;
    std::vector<ScriptArg> args;
};

struct Script {
    std::string path;
    std::vector<ScriptCall> calls;
};

struct ScriptError {
    int line = 0;
    int column = 0;
    std::string message;
    bool final = false;  // nothing after it is checked (the input is no script at all)
};

struct ParseResult {
    Script script;
    std::vector<ScriptError> errors;
    bool ok() const { return errors.empty(); }
};

// Reads the file an @PATH literal names, at most `limit` bytes; returns nothing and sets
// `why` when it cannot. A file longer than `limit` comes back with limit + 1 bytes.
using FileLoader = std::function<std::optional<std::vector<uint8_t>>(
    const std::string& path, size_t limit, std::string* why)>;

// The files that @PATH literals name, each read and checked once and shared by every line
// that names it. What is kept is bounded: beyond `budget` bytes a file is read again where
// it is named.
class LiteralFiles {
  public:
    explicit LiteralFiles(FileLoader loader, size_t budget = kBudgetBytes);
    // The file's bytes (at most one beyond the segment, to show that it is larger), or
    // nothing with `why`.
    std::shared_ptr<const std::vector<uint8_t>> Get(const std::string& path, std::string* why);
    // Every path read so far, as it was opened.
    const std::set<std::string, std::less<>>& Paths() const { return paths_; }

    static constexpr size_t kBudgetBytes = size_t{24} << 20;

  private:
    FileLoader loader_;
    size_t budget_;
    size_t kept_ = 0;
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>, std::less<>> files_;
    std::set<std::string, std::less<>> paths_;
};

// Checks a script one line at a time. A line's literals are counted against its slot as they
// are read, and an @file is read through `files`.
class ScriptChecker {
  public:
    // `path` gives the folder @PATH literals are relative to ("-": the current folder).
    ScriptChecker(const std::string& path, LiteralFiles& files);
    // Checks `line`. On success `call` holds its call, with no slot for a blank or comment
    // line; else `error` says what is wrong.
    bool Line(const ScriptLine& line, ScriptCall* call, ScriptError* error);

  private:
    bool Check(const SlotInfo& slot, const ScriptLine& line, ScriptCall* call, ScriptError* error);
    bool Convert(ArgKind kind, Literal& lit, ScriptArg* arg, ScriptError* error);

    LiteralFiles& files_;
    std::string folder_;  // with a trailing '/', or empty
    LexedLine lexed_;
    // The slot the last plainly written line named, as long scripts name the same slot on
    // line after line: its name's bytes (no slot name is longer than 16) and length.
    struct LastSlot {
        char name[16] = {};
        size_t size = 0;
        const SlotInfo* slot = nullptr;
    } last_;
};

// What a check pass found.
struct CheckSummary {
    uint64_t calls = 0;
    size_t errors = 0;
    bool tooMany = false;  // stopped at the last error reported, before the end
    std::string failure;   // the script could not be read to its end: why
};

// Checks every line of `source`, handing each call to `onCall` (with the bytes read so far)
// and each error to `onError`, until the end, a final error or kMaxReportedErrors errors.
CheckSummary CheckLines(ByteSource& source, const std::string& path, LiteralFiles& files,
                        const std::function<void(const ScriptCall&, uint64_t)>& onCall,
                        const std::function<void(const ScriptError&)>& onError);

// Checks every line of `text`. `path` names the script in messages and gives the folder
// that @PATH literals are relative to ("-" for standard input: the current folder).
ParseResult ParseScript(std::string_view text, const std::string& path,
                        const FileLoader& loader = ReadFileBytes);

// "PATH:LINE:COLUMN: error: message".
std::string FormatError(const std::string& path, const ScriptError& error);

// A number as scripts write it: decimal, optionally negative, or 0x hexadecimal, from
// -32768 to 65535, as its 16-bit word. Sets `why` when the text is no such number.
std::optional<uint16_t> ParseWord(std::string_view text, std::string* why);

// How an argument kind is named in messages and in the slot listing.
const char* ArgKindName(ArgKind kind);
// The short form the slot listing uses (u16, far-text, out-byte, ...).
const char* ArgKindBrief(ArgKind kind);

// A result kind as `sigma400 slots` names it: "-", "8-bit", "16-bit", "far pointer".
const char* ResultText(ResultKind kind);

// How many errors a script reports before the reader stops.
inline constexpr size_t kMaxReportedErrors = 20;

}  // namespace sigma400::host
