// Text as the stroke font can draw it: a DXF string with its codes (%%d, \P, {\f...;}, \U+00B0)
// turned into lines of printable ASCII.
#pragma once

#include <string>
#include <vector>

namespace sigma400::dxf {

struct PlainText {
    std::vector<std::string> lines;
    int missing = 0;  // characters the font does not have, each drawn as '?'
};

// A TEXT's or ATTRIB's string: one line.
PlainText TextOfText(const std::string& text);
// An MTEXT's string: its paragraphs (\P) as lines, its formatting codes dropped.
PlainText TextOfMText(const std::string& text);

}  // namespace sigma400::dxf
