// Call scripts: one slot call per line, checked whole against the slot table before anything
// runs. The reader works on bytes in memory, so it can be driven without a process.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/slot_table.h"

namespace sigma400::cli {

// One script argument: a number that travels as one word, or data the runner places in
// host memory and passes as a far pointer.
struct ScriptArg {
    bool isData = false;
    uint16_t word = 0;
    std::vector<uint8_t> bytes;
    int column = 0;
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

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t limit,
                                                  std::string* why);

// Checks every line of `text`. `path` names the script in messages and gives the folder
// that @PATH literals are relative to ("-" for standard input: the current folder).
ParseResult ParseScript(std::string_view text, const std::string& path,
                        const FileLoader& loader = ReadFileBytes);

// "PATH:LINE:COLUMN: error: message".
std::string FormatError(const std::string& path, const ScriptError& error);

// A number as scripts write it: decimal, optionally negative, or 0x hexadecimal, from
// -32768 to 65535, as its 16-bit word. Sets `why` when the text is no such number.
std::optional<uint16_t> ParseWord(std::string_view text, std::string* why);

// For a name that is no slot: " (did you mean 'NAME'?)" with the slot names it resembles,
// or an empty string.
std::string SlotSuggestion(std::string_view name);

// How an argument kind is named in messages and in the slot listing.
const char* ArgKindName(ArgKind kind);
// The short form the slot listing uses (u16, far-text, out-byte, ...).
const char* ArgKindBrief(ArgKind kind);

// How many errors a script reports before the reader stops.
inline constexpr size_t kMaxReportedErrors = 20;
// Scripts larger than this are refused before they are read line by line.
inline constexpr size_t kMaxScriptBytes = 64u << 20;

}  // namespace sigma400::cli
