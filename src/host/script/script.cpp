// The script reader: lines to calls, every argument checked against the slot table.
#include "host/script/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "host/script/call_data.h"
#include "host/script/suggest.h"

namespace sigma400::host {

namespace {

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

std::string ArgumentList(const SlotInfo& slot) {
    std::string out;
    for (int a = 0; a < slot.argCount; ++a) {
        if (IsOutPointer(slot.args[a].kind)) continue;
        if (!out.empty()) out += ' ';
        out += slot.args[a].name;
    }
    return out;
}

// The slots by name in a small hash table, as every line of a script looks one up. A name
// is held as its first 16 bytes padded with zeros (no slot name is longer), so that a lookup
// compares two words.
class SlotNames {
  public:
    SlotNames() {
        for (const SlotInfo& s : kSlots) {
            Key key;
            MakeKey(s.name, &key);
            size_t at = Hash(key);
            while (table_[at].slot) at = (at + 1) % kSize;
            table_[at] = {key, &s};
        }
    }
    const SlotInfo* Find(std::string_view name) const {
        Key key;
        if (!MakeKey(name, &key)) return nullptr;
        for (size_t at = Hash(key); table_[at].slot; at = (at + 1) % kSize) {
            if (table_[at].key.low == key.low && table_[at].key.high == key.high)
                return table_[at].slot;
        }
        return nullptr;
    }

  private:
    struct Key {
        uint64_t low = 0;
        uint64_t high = 0;
    };
    static bool MakeKey(std::string_view name, Key* key) {
        const size_t n = name.size();
        if (n == 0 || n > 16) return false;
        // Byte by byte into registers: a copy through memory of a length only known now
        // would make the word loads wait for it.
        uint64_t low = 0, high = 0;
        for (size_t i = 0; i < n && i < 8; ++i)
            low |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
        for (size_t i = 8; i < n; ++i)
            high |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i - 8));
        key->low = low;
        key->high = high;
        return true;
    }
    static constexpr size_t kSize = 256;
    static size_t Hash(const Key& k) {
        return static_cast<size_t>(((k.low ^ (k.high * 31)) * 0x9E3779B97F4A7C15u) >> 56);
    }
    struct Entry {
        Key key;
        const SlotInfo* slot = nullptr;
    };
    Entry table_[kSize];
};

// A slot by its name as written; nullptr for none.
const SlotInfo* SlotNamed(std::string_view name) {
    static const SlotNames names;
    return names.Find(name);
}

// The literals a line keeps: its slot's, and one more whose column shows where the extra
// ones begin; none for an unknown slot.
int LiteralsToKeepFor(std::string_view name) {
    const SlotInfo* slot = SlotNamed(name);
    return slot ? ScriptArgCount(*slot) + 1 : 0;
}

std::string Count(int n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
}

bool Fail(ScriptError* error, int line, int column, std::string message) {
    error->line = line;
    error->column = column;
    error->message = std::move(message);
    error->final = false;
    return false;
}

}  // namespace

LiteralFiles::LiteralFiles(FileLoader loader, size_t budget)
    : loader_(std::move(loader)), budget_(budget) {}

std::shared_ptr<const std::vector<uint8_t>> LiteralFiles::Get(const std::string& path,
                                                              std::string* why) {
    const auto known = files_.find(path);
    if (known != files_.end()) return known->second;
    std::optional<std::vector<uint8_t>> bytes = loader_(path, kLargeDataBytes, why);
    if (!bytes) return nullptr;
    paths_.emplace(path);
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    const size_t cost = shared->size() + path.size() + 64;
    if (kept_ + cost <= budget_) {
        kept_ += cost;
        files_.emplace(path, shared);
    }
    return shared;
}

ScriptChecker::ScriptChecker(const std::string& path, LiteralFiles& files) : files_(files) {
    if (path != "-") {
        folder_ = std::filesystem::path(path).parent_path().string();
        if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    }
}

namespace {

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Whether every argument a script writes for `slot` is a number.
bool TakesNumbersOnly(const SlotInfo& slot) {
    static const std::array<bool, kSlotCount> numbers = [] {
        std::array<bool, kSlotCount> n{};
        for (const SlotInfo& s : kSlots) {
            n[s.number] = true;
            for (int a = 0; a < s.argCount; ++a) {
                if (IsFarPointer(s.args[a].kind) && !IsOutPointer(s.args[a].kind))
                    n[s.number] = false;
            }
        }
        return n;
    }();
    return numbers[slot.number];
}

// The bytes of a slot name.
constexpr std::array<bool, 256> kNameBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return t;
}();

// The line of most scripts, a slot and short decimal numbers, read without the lexer. False
// for anything else (which the lexer then reads, and reports on when it is wrong).
template <class Last>
bool ReadPlainCall(std::string_view text, ScriptCall* call, Last& last) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && IsBlankByte(*p)) ++p;
    const char* name = p;
    while (p < end && kNameBytes[static_cast<unsigned char>(*p)]) ++p;
    if (p == name || (p < end && !IsBlankByte(*p) && *p != '#')) return false;
    const auto size = static_cast<size_t>(p - name);
    const SlotInfo* slot = last.slot;
    // Compared in place: the names are short, and a call of memcmp costs more than they do.
    bool same = size == last.size;
    for (size_t i = 0; same && i < size; ++i) same = name[i] == last.name[i];
    if (!same) {
        slot = SlotNamed(std::string_view(name, size));
        if (!slot || !TakesNumbersOnly(*slot)) return false;
        std::memcpy(last.name, name, size);  // a slot's name: at most 16 bytes
        last.size = size;
        last.slot = slot;
    }
    call->column = static_cast<int>(name - text.data()) + 1;
    const int arity = ScriptArgCount(*slot);
    for (int a = 0; a < arity; ++a) {
        const char* blank = p;
        while (p < end && IsBlankByte(*p)) ++p;
        if (p == blank) return false;
        const char* start = p;
        const bool negative = p < end && *p == '-';
        if (negative) ++p;
        const char* digits = p;
        uint32_t value = 0;
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 5)
            value = value * 10 + (*p++ - '0');
        if (p == digits || (p < end && !IsBlankByte(*p) && *p != '#')) return false;
        if (negative ? value > 32768 : value > 65535) return false;
        // The last line's arguments are taken over where they are plain numbers, with no
        // construction or destruction for each line.
        ScriptArg& arg =
            static_cast<size_t>(a) < call->args.size() ? call->args[a] : call->args.emplace_back();
        if (arg.isData) arg = ScriptArg{};
        arg.word = static_cast<uint16_t>(negative ? 0u - value : value);
        arg.column = static_cast<int>(start - text.data()) + 1;
    }
    if (call->args.size() > static_cast<size_t>(arity)) call->args.resize(arity);
    while (p < end && IsBlankByte(*p)) ++p;
    if (p < end && *p != '#') return false;
    call->slot = slot;
    return true;
}

}  // namespace

bool ScriptChecker::Line(const ScriptLine& line, ScriptCall* call, ScriptError* error) {
    call->slot = nullptr;
    call->line = line.number;
    if (!line.binaryColumn && !line.truncated && ReadPlainCall(line.text, call, last_)) return true;
    call->args.clear();
    if (line.binaryColumn) {
        Fail(error, line.number, line.binaryColumn,
             "not a call script: binary data at line " + std::to_string(line.number));
        error->final = true;
        return false;
    }
    LexError lexError;
    const bool lexed = LexLine(line.text, &lexed_, &lexError, LiteralsToKeepFor);
    const SlotInfo* slot = SlotNamed(lexed_.name);
    if (line.truncated) {
        const int arity = slot ? ScriptArgCount(*slot) : 0;
        if (slot && lexed_.count > arity) {
            return Fail(error, line.number, lexed_.literals[arity].column,
                        std::string(slot->name) + " takes " +
                            Count(arity, " argument", " arguments") + ", but more than " +
                            std::to_string(lexed_.count) + " are given");
        }
        return Fail(error, line.number, 1,
                    "the line is longer than " + std::to_string(kMaxLineBytes) +
                        " bytes, the most a script line may hold");
    }
    if (!lexed) {
        if (slot && lexError.message.starts_with("bad number '")) {
            if (std::optional<std::string> hint =
                    UnquotedText(*slot, line.text, lexed_.count, lexError.column))
                return Fail(error, line.number, lexError.column, *hint);
        }
        return Fail(error, line.number, lexError.column, lexError.message);
    }
    if (lexed_.name.empty()) return true;
    if (!slot) {
        return Fail(error, line.number, lexed_.nameColumn,
                    "unknown slot '" + Shown(lexed_.name) + "'" + SlotSuggestion(lexed_.name));
    }
    return Check(*slot, line, call, error);
}

bool ScriptChecker::Check(const SlotInfo& slot, const ScriptLine& line, ScriptCall* call,
                          ScriptError* error) {
    const int arity = ScriptArgCount(slot);
    const int given = lexed_.count;
    if (given != arity) {
        const int column = given > arity ? lexed_.literals[arity].column : lexed_.nameColumn;
        std::string message =
            std::string(slot.name) + " takes " + Count(arity, " argument", " arguments");
        if (arity > 0) message += " (" + ArgumentList(slot) + ")";
        message += ", but " + Count(given, " is", " are") + " given";
        return Fail(error, line.number, column, message);
    }
    int index = 0;
    for (int a = 0; a < slot.argCount; ++a) {
        const ArgInfo& info = slot.args[a];
        if (IsOutPointer(info.kind)) continue;
        Literal& lit = lexed_.literals[index++];
        if (!Accepts(info.kind, lit.kind)) {
            return Fail(error, line.number, lit.column,
                        "argument '" + std::string(info.name) + "' of " + slot.name + " (" +
                            ArgKindName(info.kind) + ") takes " + LiteralsFor(info.kind) +
                            ", not " + LiteralName(lit.kind));
        }
        ScriptArg& arg = call->args.emplace_back();
        arg.column = lit.column;
        error->line = line.number;
        if (!Convert(info.kind, lit, &arg, error)) return false;
    }
    const CallLayout layout = LayOutCall(slot, call->args);
    if (!layout.Fits()) {
        const ScriptArg& big = call->args[layout.overflowArg];
        return Fail(error, line.number, big.column,
                    "the data of this call does not fit into host memory: a literal takes at "
                    "most " +
                        std::to_string(kLargeDataBytes) +
                        " bytes, the segment a far pointer reaches (this literal holds " +
                        std::to_string(big.Data().size()) + " bytes)");
    }
    call->slot = &slot;
    call->column = lexed_.nameColumn;
    return true;
}

bool ScriptChecker::Convert(ArgKind kind, Literal& lit, ScriptArg* arg, ScriptError* error) {
    const int line = error->line;
    switch (lit.kind) {
        case LiteralKind::Number:
            arg->word = lit.word;
            return true;
        case LiteralKind::Text:
            arg->isData = true;
            if (kind == ArgKind::TextCounted) {
                if (lit.bytes.size() > 255) {
                    return Fail(error, line, lit.column,
                                "text of " + std::to_string(lit.bytes.size()) +
                                    " bytes is longer than a length-prefixed text can be (255)");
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
            arg->bytes = std::move(lit.bytes);
            return true;
        case LiteralKind::File: {
            arg->isData = true;
            const std::string full = lit.path.front() == '/' ? lit.path : folder_ + lit.path;
            std::string why;
            arg->file = files_.Get(full, &why);
            if (!arg->file) {
                return Fail(error, line, lit.column,
                            "cannot read file '" + Shown(full, 200) + "': " + why);
            }
            if (arg->file->size() > kLargeDataBytes) {
                return Fail(error, line, lit.column,
                            "file '" + Shown(full, 200) + "' is larger than the " +
                                std::to_string(kLargeDataBytes) + " bytes a far pointer reaches");
            }
            return true;
        }
    }
    return false;
}

namespace {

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
static_assert(std::size(kKindNames) == static_cast<size_t>(ArgKind::OutDescriptor) + 1);

}  // namespace

const char* ArgKindName(ArgKind k) {
    return kKindNames[static_cast<size_t>(k)].name;
}

const char* ArgKindBrief(ArgKind k) {
    return kKindNames[static_cast<size_t>(k)].brief;
}

CheckSummary CheckLines(ByteSource& source, const std::string& path, LiteralFiles& files,
                        const std::function<void(const ScriptCall&, uint64_t)>& onCall,
                        const std::function<void(const ScriptError&)>& onError) {
    CheckSummary summary;
    LineReader lines(source);
    ScriptChecker checker(path, files);
    ScriptLine line;
    ScriptCall call;
    ScriptError error;
    while (lines.Next(&line)) {
        if (checker.Line(line, &call, &error)) {
            if (!call.slot) continue;
            ++summary.calls;
            onCall(call, lines.Consumed());
            continue;
        }
        onError(error);
        ++summary.errors;
        if (error.final) return summary;
        if (summary.errors >= kMaxReportedErrors) {
            summary.tooMany = true;
            return summary;
        }
    }
    summary.failure = lines.Failure();
    return summary;
}

ParseResult ParseScript(std::string_view text, const std::string& path, const FileLoader& loader) {
    ParseResult result;
    result.script.path = path;
    std::unique_ptr<ByteSource> source = MemorySource(text);
    LiteralFiles files(loader);
    CheckLines(
        *source, path, files,
        [&](const ScriptCall& call, uint64_t) { result.script.calls.push_back(call); },
        [&](const ScriptError& error) { result.errors.push_back(error); });
    return result;
}

std::string FormatError(const std::string& path, const ScriptError& error) {
    return path + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) +
           ": error: " + error.message;
}

const char* ResultText(ResultKind k) {
    switch (k) {
        case ResultKind::None:
            return "-";
        case ResultKind::Byte:
            return "8-bit";
        case ResultKind::Word:
            return "16-bit";
        case ResultKind::Far:
            return "far pointer";
    }
    return "?";
}

}  // namespace sigma400::host
