#include "host/dxf/scan.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace sigma400::dxf {

namespace {

constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A group code: an optional minus sign and decimal digits, in the range DXF uses.
bool ParseCode(std::string_view s, int* code) {
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 5) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *code = negative ? -v : v;
    return *code >= -5 && *code < 1100;
}

bool ParseNumber(std::string_view s, ValueKind kind) {
    if (s.empty()) return false;
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    // Integer groups take the digits libdxflib's atoi reads; a writer's "1.0" still reads as 1.
    if (kind == ValueKind::Integer) return std::fabs(v) < 9.3e18;
    return true;
}

std::string Shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    if (s.size() > 40) out += "...";
    return out;
}

// The entities whose counts libdxflib sizes its arrays by before it reads what they count: a
// count beyond what follows has it allocate for nothing, and a huge one crashes it (its array
// sizes overflow), so none may pass what the entity holds. A smaller count it keeps to,
// passing over the rest. Per type: the count's group, the group counted, and what is
// counted, in words.
struct Count {
    const char* type;
    int count;
    int item;
    const char* what;
};
constexpr Count kCounts[] = {
    {"SPLINE", 72, 40, "knots"},      {"SPLINE", 73, 10, "control points"},
    {"SPLINE", 74, 11, "fit points"}, {"LWPOLYLINE", 90, 10, "vertices"},
    {"LEADER", 76, 10, "vertices"},
};
constexpr size_t kCountKinds = sizeof kCounts / sizeof kCounts[0];

// The counts of the entity being read and what it holds of each.
struct EntityCounts {
    std::string type;
    int64_t declared[kCountKinds];
    int64_t line[kCountKinds];
    int64_t held[kCountKinds];
    void Begin(std::string_view t) {
        type.assign(t);
        for (size_t i = 0; i < kCountKinds; ++i) declared[i] = -1, line[i] = 0, held[i] = 0;
    }
    void Take(int code, std::string_view value, int64_t at) {
        for (size_t i = 0; i < kCountKinds; ++i) {
            if (type != kCounts[i].type) continue;
            if (code == kCounts[i].count) {
                declared[i] = std::atoll(std::string(value).c_str());
                line[i] = at;
            } else if (code == kCounts[i].item) {
                ++held[i];
            }
        }
    }
    // The first count beyond what the entity holds, or -1.
    int Mismatch() const {
        for (size_t i = 0; i < kCountKinds; ++i)
            if (declared[i] > held[i]) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

ValueKind ValueKindOf(int code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
        (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
        (code >= 1010 && code <= 1059))
        return ValueKind::Real;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) ||
        (code >= 270 && code <= 299) || (code >= 370 && code <= 389) ||
        (code >= 400 && code <= 409) || (code >= 420 && code <= 459) ||
        (code >= 1060 && code <= 1071))
        return ValueKind::Integer;
    return ValueKind::Text;
}

bool ScanGroupPairs(std::istream& in, ScanError* error) {
    std::string codeLine, valueLine;
    int64_t line = 0;
    EntityCounts counts;
    counts.Begin("");
    const auto fail = [&](int64_t at, int code, std::string message) {
        *error = ScanError{at, code, std::move(message)};
        return false;
    };
    while (true) {
        if (!std::getline(in, codeLine)) {
            if (in.bad()) return fail(line + 1, -1, "the file cannot be read");
            return fail(line, -1,
                        line == 0 ? "the file is empty"
                                  : "the file ends without the 0/EOF pair that closes a drawing");
        }
        ++line;
        std::string_view code = codeLine;
        if (line == 1 && code.substr(0, 3) == "\xEF\xBB\xBF") code.remove_prefix(3);
        if (line == 1 && code.substr(0, kBinarySentinel.size()) == kBinarySentinel)
            return fail(1, -1, "a binary DXF file: only ASCII DXF is read");
        if (codeLine.size() > kMaxLineBytes)
            return fail(line, -1, "a line longer than 1,024 characters");
        int group = 0;
        if (!ParseCode(Trimmed(code), &group))
            return fail(line, -1, "'" + Shown(Trimmed(code)) + "' is no group code");
        if (!std::getline(in, valueLine)) {
            if (in.bad()) return fail(line + 1, group, "the file cannot be read");
            return fail(line, group, "the file ends before the group's value");
        }
        ++line;
        if (valueLine.size() > kMaxLineBytes)
            return fail(line, group, "a line longer than 1,024 characters");
        const std::string_view value = Trimmed(valueLine);
        const ValueKind kind = ValueKindOf(group);
        if (kind != ValueKind::Text && !ParseNumber(value, kind))
            return fail(line, group,
                        "'" + Shown(value) + "' is no " +
                            (kind == ValueKind::Integer ? "integer" : "finite number"));
        if (group == 0) {
            const int bad = counts.Mismatch();
            if (bad >= 0) {
                const Count& c = kCounts[bad];
                return fail(counts.line[bad], c.count,
                            "the " + counts.type + " gives " +
                                std::to_string(counts.declared[bad]) + " " + c.what +
                                " but holds only " + std::to_string(counts.held[bad]));
            }
            if (value == "EOF") return true;
            counts.Begin(value);
        } else {
            counts.Take(group, value, line);
        }
    }
}

}  // namespace sigma400::dxf
