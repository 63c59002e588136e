#include "host/dxf/text.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace sigma400::dxf {

namespace {

// What the font draws for a character: printable ASCII as itself, a few signs CAD text is
// full of as their nearest letters, anything else as '?'.
void Put(uint32_t code, PlainText& out) {
    std::string& line = out.lines.back();
    if (code >= 0x20 && code < 0x7F) {
        line += static_cast<char>(code);
    } else if (code == '\t') {
        line += ' ';
    } else if (code == 0xB0) {  // degree sign
        line += 'o';
    } else if (code == 0xB1) {  // plus-minus
        line += "+-";
    } else if (code == 0xD8 || code == 0xF8 || code == 0x2205 || code == 0x2300) {  // diameter
        line += 'O';
    } else if (code == 0xA0) {
        line += ' ';
    } else {
        line += '?';
        ++out.missing;
    }
}

// One character from UTF-8 at s[i], advancing i; a byte that starts no UTF-8 sequence is a
// character of the drawing's code page and counts as itself (Latin-1).
uint32_t NextCharacter(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b < 0x80 || extra == 0 || i + extra >= s.size()) {
        ++i;
        return b;
    }
    uint32_t code = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        code = code << 6 | (c & 0x3F);
    }
    i += extra + 1;
    return code;
}

// %%d, %%p, %%c, %%%, %%nnn, and the underline and overline switches %%u and %%o (dropped).
bool PercentCode(const std::string& s, size_t& i, PlainText& out) {
    if (s.compare(i, 2, "%%") != 0 || i + 2 >= s.size()) return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
    switch (c) {
        case 'd':
            Put(0xB0, out);
            break;
        case 'p':
            Put(0xB1, out);
            break;
        case 'c':
            Put(0x2300, out);
            break;
        case '%':
            Put('%', out);
            break;
        case 'u':
        case 'o':
            break;
        default: {
            size_t j = i + 2;
            uint32_t code = 0;
            while (j < s.size() && j < i + 5 && s[j] >= '0' && s[j] <= '9')
                code = code * 10 + (s[j++] - '0');
            if (j == i + 2) return false;
            Put(code, out);
            i = j;
            return true;
        }
    }
    i += 3;
    return true;
}

// \U+XXXX.
bool UnicodeCode(const std::string& s, size_t& i, PlainText& out) {
    if (s.compare(i, 3, "\\U+") != 0 && s.compare(i, 3, "\\u+") != 0) return false;
    if (i + 7 > s.size()) return false;
    const std::string hex = s.substr(i + 3, 4);
    char* end = nullptr;
    const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
    if (end != hex.c_str() + 4) return false;
    Put(static_cast<uint32_t>(code), out);
    i += 7;
    return true;
}

}  // namespace

PlainText TextOfText(const std::string& s) {
    PlainText out;
    out.lines.emplace_back();
    for (size_t i = 0; i < s.size();) {
        if (PercentCode(s, i, out) || UnicodeCode(s, i, out)) continue;
        Put(NextCharacter(s, i), out);
    }
    return out;
}

PlainText TextOfMText(const std::string& s) {
    PlainText out;
    out.lines.emplace_back();
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= s.size()) {
            if (PercentCode(s, i, out)) continue;
            Put(NextCharacter(s, i), out);
            continue;
        }
        if (UnicodeCode(s, i, out)) continue;
        const char code = s[i + 1];
        switch (code) {
            case 'P':
                out.lines.emplace_back();
                i += 2;
                break;
            case '~':
                Put(' ', out);
                i += 2;
                break;
            case '\\':
            case '{':
            case '}':
                Put(static_cast<unsigned char>(code), out);
                i += 2;
                break;
            case 'S': {
                // A stacked fraction, a^b; or a/b; or a#b;, written a/b.
                i += 2;
                while (i < s.size() && s[i] != ';') {
                    const char f = s[i] == '^' || s[i] == '#' ? '/' : s[i];
                    Put(static_cast<unsigned char>(f), out);
                    ++i;
                }
                ++i;
                break;
            }
            case 'A':
            case 'C':
            case 'c':
            case 'F':
            case 'f':
            case 'H':
            case 'Q':
            case 'T':
            case 'W':
            case 'p':
                // Alignment, colour, font, height, slant, tracking, width, paragraph: to ';'.
                i += 2;
                while (i < s.size() && s[i] != ';') ++i;
                ++i;
                break;
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k':
            case 'N':
                i += 2;  // underline, overline, strike-through switches; column break
                break;
            default:
                // An unknown code: its backslash is text.
                Put('\\', out);
                ++i;
                break;
        }
    }
    return out;
}

}  // namespace sigma400::dxf
