// The check of a DXF file's frame before libdxflib reads it. libdxflib reads whatever it is
// given and says nothing of where a file goes wrong, so every file is first read here as what
// an ASCII DXF is, pairs of lines, a group code and its value, and the first pair that breaks
// the format is named by its line and group code.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace sigma400::dxf {

struct ScanError {
    int64_t line = 0;  // 1 for the first line of the file
    int code = -1;     // the group code of the pair at fault, -1 when it has none
    std::string message;
};

// The longest line libdxflib reads whole; a longer one would be split into two lines and the
// pairs after it would go out of step.
inline constexpr size_t kMaxLineBytes = 1024;

// Reads `in` to its 0/EOF pair: every code line an integer group code, every value of a
// numeric group a finite number, each line at most kMaxLineBytes. True when the file is sound;
// otherwise `error` names the first fault.
bool ScanGroupPairs(std::istream& in, ScanError* error);

// Whether values of `code` are numbers, and whether integers.
enum class ValueKind { Text, Real, Integer };
ValueKind ValueKindOf(int code);

}  // namespace sigma400::dxf
