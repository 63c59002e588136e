#include "host/script/literal.h"

#include <climits>

#include "host/script/script.h"

namespace sigma400::host {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A cursor over one line; columns count bytes from 1.
class Lexer {
  public:
    Lexer(std::string_view line, LexError* error) : s_(line), error_(error) {}

    bool Run(LexedLine* out, LiteralsToKeep keepFor) {
        out->name = {};
        out->nameColumn = 0;
        out->literals.clear();
        out->count = 0;
        SkipBlanks();
        if (AtEnd()) return true;
        const size_t start = i_;
        while (!AtEnd() && !IsBlank(s_[i_]) && s_[i_] != '#') ++i_;
        const std::string_view name = s_.substr(start, i_ - start);
        for (char c : name) {
            if (!IsNameChar(c))
                return Fail(start, "expected a slot name, found '" + Shown(name) + "'");
        }
        out->name = name;
        out->nameColumn = static_cast<int>(start) + 1;
        const int keep = keepFor ? keepFor(name) : INT_MAX;
        Literal dropped;
        for (;;) {
            const size_t before = i_;
            SkipBlanks();
            if (AtEnd()) return true;
            if (i_ == before) return Fail(i_, "expected a blank before '" + Rest() + "'");
            const bool kept = out->count < keep;
            Literal* lit = &dropped;
            if (kept) {
                lit = &out->literals.emplace_back();
            } else {
                dropped.bytes.clear();
                dropped.path.clear();
            }
            lit->column = static_cast<int>(i_) + 1;
            if (!OneLiteral(lit)) {
                if (kept) out->literals.pop_back();
                return false;
            }
            ++out->count;
        }
    }

  private:
    bool AtEnd() const { return i_ >= s_.size() || s_[i_] == '#'; }
    void SkipBlanks() {
        while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
    }
    std::string Rest() const { return Shown(s_.substr(i_), 20); }
    bool Fail(size_t at, std::string message) {
        error_->column = static_cast<int>(at) + 1;
        error_->message = std::move(message);
        return false;
    }

    // The literal that begins at the reading position, by its first character.
    bool OneLiteral(Literal* lit) {
        const char c = s_[i_];
        if (c == '"') {
            lit->kind = LiteralKind::Text;
            return Text(&lit->bytes);
        }
        if (c == '<') {
            lit->kind = LiteralKind::Hex;
            return Hex(&lit->bytes);
        }
        if (c == '[') {
            lit->kind = LiteralKind::Points;
            return Points(&lit->bytes);
        }
        if (c == '@') {
            lit->kind = LiteralKind::File;
            return File(&lit->path);
        }
        lit->kind = LiteralKind::Number;
        return Number(&lit->word, "");
    }

    // A number runs to the next blank, comment or one of `stops`.
    bool Number(uint16_t* word, std::string_view stops) {
        const size_t start = i_;
        while (i_ < s_.size() && !IsBlank(s_[i_]) && s_[i_] != '#' &&
               stops.find(s_[i_]) == std::string_view::npos)
            ++i_;
        std::string why;
        const std::optional<uint16_t> w = ParseWord(s_.substr(start, i_ - start), &why);
        if (!w) return Fail(start, why);
        *word = *w;
        return true;
    }

    bool Text(std::vector<uint8_t>* bytes) {
        const size_t open = i_++;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c != '\\') {
                bytes->push_back(static_cast<uint8_t>(c));
                ++i_;
                continue;
            }
            if (i_ + 1 >= s_.size()) break;
            const char e = s_[i_ + 1];
            const size_t at = i_;
            i_ += 2;
            switch (e) {
                case '\\':
                    bytes->push_back('\\');
                    break;
                case '"':
                    bytes->push_back('"');
                    break;
                case 'n':
                    bytes->push_back('\n');
                    break;
                case 'r':
                    bytes->push_back('\r');
                    break;
                case 't':
                    bytes->push_back('\t');
                    break;
                case 'x': {
                    const int hi = i_ < s_.size() ? HexValue(s_[i_]) : -1;
                    const int lo = i_ + 1 < s_.size() ? HexValue(s_[i_ + 1]) : -1;
                    if (hi < 0 || lo < 0) return Fail(at, "\\x needs two hex digits");
                    bytes->push_back(static_cast<uint8_t>(hi * 16 + lo));
                    i_ += 2;
                    break;
                }
                default:
                    return Fail(at, "unknown escape '\\" + Shown(std::string_view(&e, 1)) +
                                        "' (use \\\\ \\\" \\n \\r \\t or \\xHH)");
            }
        }
        return Fail(open, "unterminated string");
    }

    bool Hex(std::vector<uint8_t>* bytes) {
        const size_t open = i_++;
        if (s_.find('>', i_) == std::string_view::npos) {
            return Fail(open, "unterminated <hex bytes>: no '>'");
        }
        for (;;) {
            while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
            if (i_ >= s_.size()) return Fail(open, "unterminated <hex bytes>: no '>'");
            if (s_[i_] == '>') {
                ++i_;
                return true;
            }
            const size_t group = i_;
            int digits = 0;
            int high = 0;
            while (i_ < s_.size() && !IsBlank(s_[i_]) && s_[i_] != '>') {
                const int v = HexValue(s_[i_]);
                if (v < 0) return Fail(i_, "bad hex digit '" + Shown(s_.substr(i_, 1)) + "'");
                if (digits++ % 2 == 0) {
                    high = v;
                } else {
                    bytes->push_back(static_cast<uint8_t>(high * 16 + v));
                }
                ++i_;
            }
            if (digits % 2 != 0) return Fail(group, "odd number of hex digits: bytes take two");
        }
    }

    bool Points(std::vector<uint8_t>* bytes) {
        const size_t open = i_++;
        const size_t close = s_.find(']', i_);
        if (close == std::string_view::npos || s_.substr(i_, close - i_).find('#') != s_.npos) {
            return Fail(open, "unterminated point list: no ']'");
        }
        auto put = [bytes](uint16_t w) {
            bytes->push_back(static_cast<uint8_t>(w));
            bytes->push_back(static_cast<uint8_t>(w >> 8));
        };
        for (;;) {
            SkipBlanks();
            if (AtEnd()) return Fail(open, "unterminated point list: no ']'");
            if (s_[i_] == ']') {
                ++i_;
                return true;
            }
            uint16_t x = 0, y = 0;
            if (!Number(&x, ",]")) return false;
            SkipBlanks();
            if (i_ >= s_.size() || s_[i_] != ',') {
                return Fail(i_, "expected ',' between x and y of a point (write x,y)");
            }
            ++i_;
            SkipBlanks();
            if (AtEnd() || s_[i_] == ']') return Fail(i_, "expected the y of a point after ','");
            if (!Number(&y, ",]")) return false;
            if (i_ < s_.size() && s_[i_] != ']' && !IsBlank(s_[i_]) && s_[i_] != '#') {
                return Fail(i_, "expected a blank between points");
            }
            put(x);
            put(y);
        }
    }

    bool File(std::string* path) {
        const size_t at = i_++;
        if (i_ < s_.size() && s_[i_] == '"') {
            std::vector<uint8_t> name;
            if (!Text(&name)) return false;
            path->assign(name.begin(), name.end());
        } else {
            const size_t start = i_;
            while (i_ < s_.size() && !IsBlank(s_[i_]) && s_[i_] != '#') ++i_;
            *path = std::string(s_.substr(start, i_ - start));
        }
        if (path->empty()) return Fail(at, "expected a file name after '@'");
        if (path->find('\0') != std::string::npos) return Fail(at, "file name holds a zero byte");
        return true;
    }

    std::string_view s_;
    LexError* error_;
    size_t i_ = 0;
};

}  // namespace

bool LexLine(std::string_view line, LexedLine* out, LexError* error, LiteralsToKeep keep) {
    return Lexer(line, error).Run(out, keep);
}

std::string Shown(std::string_view text, size_t limit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == limit) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\'') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<uint16_t> ParseWord(std::string_view text, std::string* why) {
    // Most numbers of a script are short decimals: those need no more than their digits.
    if (!text.empty() && text.size() <= 4) {
        uint32_t value = 0;
        size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        if (i == text.size()) return static_cast<uint16_t>(value);
    }
    const std::string_view original = text;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        *why = "bad number '" + Shown(original) + "'";
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : text) {
        const int d = HexValue(c);
        if (d < 0 || d >= base) {
            *why = "bad number '" + Shown(original) + "'";
            return std::nullopt;
        }
        if (value < 1'000'000) value = value * base + d;  // beyond this it is out of range anyway
    }
    if (negative) value = -value;
    if (value < -32768 || value > 65535) {
        *why = "number " + Shown(original) + " is out of range (-32768 to 65535)";
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace sigma400::host
