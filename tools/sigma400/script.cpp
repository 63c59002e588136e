// The script reader: lines to calls, every argument checked against the slot table.
#include "script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "call_data.h"
#include "literal.h"

namespace sigma400::cli {

namespace {

// The wording has to match what Accepts lets through, since both feed the same error message. The
// default case stands for the plain number kinds; Check skips out pointers before it asks for
// their literals.
std::string LiteralsFor(ArgKind k) {
    switch (k) {
        case ArgKind::TextCounted:
        case ArgKind::TextZero:
            return "\"text\", <hex bytes> or @file";
        case ArgKind::Points:
            return "[x,y ...], <hex bytes> or @file";
        case ArgKind::Bits:
            return "<hex bytes> or @file";
        default:
            return "a number";
    }
}

// Names what the script line actually held, for the "not ..." end of a kind mismatch message.
const char* LiteralName(LiteralKind k) {
    switch (k) {
        case LiteralKind::Number:
            return "a number";
        case LiteralKind::Text:
            return "a \"text\"";
        case LiteralKind::Hex:
            return "<hex bytes>";
        case LiteralKind::Points:
            return "a point list";
        case LiteralKind::File:
            return "an @file";
    }
    return "?";
}

// Hex bytes and files are raw data, so every far data kind takes them, while quoted text and point
// lists fit only the kinds they are written for. Out pointers land in the default and accept
// nothing, as a script never supplies them.
bool Accepts(ArgKind arg, LiteralKind lit) {
    switch (arg) {
        case ArgKind::Word:
        case ArgKind::SignedWord:
        case ArgKind::Byte:
            return lit == LiteralKind::Number;
        case ArgKind::TextCounted:
        case ArgKind::TextZero:
            return lit == LiteralKind::Text || lit == LiteralKind::Hex || lit == LiteralKind::File;
        case ArgKind::Points:
            return lit == LiteralKind::Points || lit == LiteralKind::Hex ||
                   lit == LiteralKind::File;
        case ArgKind::Bits:
            return lit == LiteralKind::Hex || lit == LiteralKind::File;
        default:
            return false;
    }
}

// Lists the names a script line has to fill, in order. Out pointers are left out, so the list
// agrees with the arity printed beside it.
std::string ArgumentList(const SlotInfo& slot) {
    std::string out;
    for (int a = 0; a < slot.argCount; ++a) {
        if (IsOutPointer(slot.args[a].kind)) continue;
        if (!out.empty()) out += ' ';
        out += slot.args[a].name;
    }
    return out;
}

// Folds only ASCII letters, independent of the locale; any other byte has to match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// A name counts as resembling a slot only when the two differ in nothing but letter case. Each
// match adds its own suggestion, and no match leaves the result empty.
std::string SlotSuggestion(std::string_view name) {
    std::string out;
    for (const SlotInfo& s : kSlots) {
        if (SameIgnoringCase(s.name, name)) out += " (did you mean '" + std::string(s.name) + "'?)";
    }
    return out;
}

namespace {

// Turns one line at a time into a call or an error, both stored in the ParseResult it points to. A
// line adds at most one error, because checking stops at the first, and a call is added only after
// every check has passed. The loader and the result are borrowed and must outlive the reader.
class Reader {
  public:
    Reader(const std::string& path, const FileLoader& loader, ParseResult* result)
        : loader_(loader), result_(result) {
        namespace fs = std::filesystem;
        // An empty folder leaves relative @file paths to the current directory. That is the case
        // for "-" and also for a script path without a directory part.
        folder_ = path == "-" ? fs::path() : fs::path(path).parent_path();
    }

    void Line(std::string_view text, int line) {
        LexedLine lexed;
        LexError lexError;
        if (!LexLine(text, &lexed, &lexError)) {
            Error(line, lexError.column, lexError.message);
            return;
        }
        // A line without a slot name adds neither a call nor an error.
        if (lexed.name.empty()) return;
        const SlotInfo* slot = FindSlot(lexed.name.c_str());
        if (!slot) {
            Error(line, lexed.nameColumn,
                  "unknown slot '" + Shown(lexed.name) + "'" + SlotSuggestion(lexed.name));
            return;
        }
        Check(*slot, lexed, line);
    }

  private:
    void Check(const SlotInfo& slot, LexedLine& lexed, int line) {
        const int arity = ScriptArgCount(slot);
        const int given = static_cast<int>(lexed.literals.size());
        if (given != arity) {
            // With too many arguments the error points at the first surplus one: for arity 2 and
            // three literals, literals[2]. With too few there is nothing to point at, so it marks
            // the slot's name.
            const int column = given > arity ? lexed.literals[arity].column : lexed.nameColumn;
            std::string message = std::string(slot.name) + " takes " + std::to_string(arity) +
                                  (arity == 1 ? " argument" : " arguments");
            if (arity > 0) message += " (" + ArgumentList(slot) + ")";
            message += ", but " + std::to_string(given) + (given == 1 ? " is" : " are") + " given";
            Error(line, column, message);
            return;
        }
        ScriptCall call;
        call.line = line;
        call.column = lexed.nameColumn;
        // The call keeps a pointer to the slot, not a copy, so the slot has to outlive the script.
        call.slot = &slot;
        // Counts literals, while the loop variable counts slot arguments; the two drift apart at
        // each out pointer. For word, out byte, word, the third argument takes literals[1]. This
        // stays in range because the arity check above has already passed.
        int index = 0;
        for (int a = 0; a < slot.argCount; ++a) {
            const ArgInfo& info = slot.args[a];
            if (IsOutPointer(info.kind)) continue;
            Literal& lit = lexed.literals[index++];
            if (!Accepts(info.kind, lit.kind)) {
                Error(line, lit.column,
                      "argument '" + std::string(info.name) + "' of " + slot.name + " (" +
                          ArgKindName(info.kind) + ") takes " + LiteralsFor(info.kind) + ", not " +
                          LiteralName(lit.kind));
                return;
            }
            ScriptArg arg;
            arg.column = lit.column;
            // Convert has already recorded the error.
            if (!Convert(info.kind, lit, &arg, line)) return;
            call.args.push_back(std::move(arg));
        }
        // The layout needs the final bytes of all arguments, prefixes and terminators included, so
        // it can only be computed after the loop. Its overflowArg indexes call.args, where out
        // pointers have no entry.
        const CallLayout layout = LayOutCall(slot, call.args);
        if (!layout.Fits()) {
            const ScriptArg& big = call.args[layout.overflowArg];
            Error(line, big.column,
                  "the data of this call does not fit into host memory: a literal takes at "
                  "most " +
                      std::to_string(kLargeDataBytes) +
                      " bytes, the segment a far pointer reaches (this literal holds " +
                      std::to_string(big.bytes.size()) + " bytes)");
            return;
        }
        result_->script.calls.push_back(std::move(call));
    }

    // Relies on Accepts having approved the pair, so the argument kind matters only for quoted
    // text. Data is moved out of the literal, which must not be read afterwards.
    bool Convert(ArgKind kind, Literal& lit, ScriptArg* arg, int line) {
        switch (lit.kind) {
            case LiteralKind::Number:
                arg->word = lit.word;
                return true;
            case LiteralKind::Text:
                arg->isData = true;
                // The text "AB" becomes 02 41 42 here and 41 42 00 in the zero-terminated form.
                // The count is a single byte, hence the limit of 255.
                if (kind == ArgKind::TextCounted) {
                    if (lit.bytes.size() > 255) {
                        Error(line, lit.column,
                              "text of " + std::to_string(lit.bytes.size()) +
                                  " bytes is longer than a length-prefixed text can be (255)");
                        return false;
                    }
                    arg->bytes.push_back(static_cast<uint8_t>(lit.bytes.size()));
                    arg->bytes.insert(arg->bytes.end(), lit.bytes.begin(), lit.bytes.end());
                } else {
                    arg->bytes = std::move(lit.bytes);
                    arg->bytes.push_back(0);
                }
                return true;
            case LiteralKind::Hex:
            case LiteralKind::Points:
                arg->isData = true;
                // The bytes go in as written: hex given for a text argument gets no length prefix
                // or terminator, so the script has to include it. The same holds for file
                // contents.
                arg->bytes = std::move(lit.bytes);
                return true;
            case LiteralKind::File: {
                arg->isData = true;
                const std::filesystem::path p(lit.path);
                const std::string full = p.is_absolute() ? lit.path : (folder_ / p).string();
                std::string why;
                std::optional<std::vector<uint8_t>> bytes = loader_(full, kLargeDataBytes, &why);
                if (!bytes) {
                    Error(line, lit.column, "cannot read file '" + Shown(full, 200) + "': " + why);
                    return false;
                }
                // The loader signals a file that is too long by returning one byte more than the
                // limit, not by failing. Without this test such a file would pass as its own
                // cut-off beginning.
                if (bytes->size() > kLargeDataBytes) {
                    Error(line, lit.column,
                          "file '" + Shown(full, 200) + "' is larger than the " +
                              std::to_string(kLargeDataBytes) + " bytes a far pointer reaches");
                    return false;
                }
                arg->bytes = std::move(*bytes);
                return true;
            }
        }
        return false;
    }

    void Error(int line, int column, std::string message) {
        result_->errors.push_back(ScriptError{line, column, std::move(message)});
    }

    const FileLoader& loader_;
    ParseResult* result_;
    std::filesystem::path folder_;
};

}  // namespace

namespace {

// One row per ArgKind, found by using the enumerator's value as the index, so the order of the
// rows matters.
struct KindNames {
    const char* name;   // in messages
    const char* brief;  // in the slot listing
};

// By ArgKind, in its order.
constexpr KindNames kKindNames[] = {
    {"word", "u16"},
    {"signed word", "s16"},
    {"byte", "byte"},
    {"length-prefixed text", "far-text"},
    {"zero-terminated text", "far-textz"},
    {"point list", "far-points"},
    {"bitmap bytes", "far-bits"},
    {"out byte", "out-byte"},
    {"out word", "out-u16"},
    {"out descriptor", "out-descriptor"},
};
// Catches a row missing or added, given that OutDescriptor is the last enumerator; two swapped
// rows would still compile.
static_assert(std::size(kKindNames) == static_cast<size_t>(ArgKind::OutDescriptor) + 1);

}  // namespace

const char* ArgKindName(ArgKind k) {
    return kKindNames[static_cast<size_t>(k)].name;
}

const char* ArgKindBrief(ArgKind k) {
    return kKindNames[static_cast<size_t>(k)].brief;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path, size_t limit,
                                                  std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    // Chunk by chunk, so that a large limit costs nothing for a small file.
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    bool failed = false;
    // Stops at limit + 1 bytes, enough for the caller to tell a file that is too long from one
    // that just fits. With a limit of 100000 the reads ask for 65536 and then 34465 bytes.
    while (bytes.size() <= limit) {
        const size_t want = std::min(sizeof chunk, limit + 1 - bytes.size());
        const size_t got = std::fread(chunk, 1, want, f);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read means either end of file or an error, and ferror tells them apart. On Linux
        // a directory opens without complaint and fails only here.
        if (got < want) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    // Saved before fclose, which may overwrite errno.
    const int err = errno;
    std::fclose(f);
    if (failed) {
        *why = std::strerror(err);
        return std::nullopt;
    }
    return bytes;
}

// Lines are checked independently, so calls from good lines stay in the result even when others
// failed; ok() has to be consulted before the script is used.
ParseResult ParseScript(std::string_view text, const std::string& path, const FileLoader& loader) {
    ParseResult result;
    result.script.path = path;
    if (text.size() > kMaxScriptBytes) {
        result.errors.push_back(ScriptError{
            1, 1,
            "script is larger than the limit of " + std::to_string(kMaxScriptBytes) + " bytes"});
        return result;
    }
    Reader reader(path, loader, &result);
    int line = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(start, end - start);
        // Accepts CRLF line ends by dropping a single carriage return.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        // Blank lines count too, so reported numbers match those of an editor.
        ++line;
        reader.Line(content, line);
        // As a line adds at most one error, the list never grows past the limit.
        if (result.errors.size() >= kMaxReportedErrors) break;
        // Steps over the newline. A script ending in one gets no extra empty line, and a last line
        // without one puts start past the end, which also ends the loop.
        start = end + 1;
    }
    return result;
}

std::string FormatError(const std::string& path, const ScriptError& error) {
    return path + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) +
           ": error: " + error.message;
}

}  // namespace sigma400::cli
