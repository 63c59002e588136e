// The words of one script line: the slot name and its literals, before they are checked
// against the slot's arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sigma400::host {

enum class LiteralKind { Number, Text, Hex, Points, File };

struct Literal {
    LiteralKind kind = LiteralKind::Number;
    int column = 0;
    uint16_t word = 0;           // Number
    std::vector<uint8_t> bytes;  // Text (without length or terminator), Hex, Points
    std::string path;            // File, as written
};

struct LexedLine {
    std::string_view name;  // empty for a blank or comment line; points into the line
    int nameColumn = 0;
    std::vector<Literal> literals;  // the first of them, as many as the caller keeps
    int count = 0;                  // every literal of the line, kept or not
};

struct LexError {
    int column = 0;
    std::string message;
};

// How many literals to keep for a line that names `name`; the rest are checked and counted
// only, so that a line of any number of arguments costs no more than its own bytes.
using LiteralsToKeep = int (*)(std::string_view name);

// Splits one line (without its line end). Returns false and fills `error` at the first
// mistake; `out->count` then holds the literals before it.
bool LexLine(std::string_view line, LexedLine* out, LexError* error, LiteralsToKeep keep = nullptr);

// A byte string shown in a message: printable ASCII as is, other bytes as \xHH, cut after
// `limit` bytes.
std::string Shown(std::string_view text, size_t limit = 40);

}  // namespace sigma400::host
