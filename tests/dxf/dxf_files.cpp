/*
 * Builds the text of small DXF drawings from pairs of group code and value: entities are joined
 * with +, wrapped in their sections and written out with two lines to a pair.
 */
#include "dxf_files.h"

#include <sstream>

namespace sigma400::dxf::test {

namespace {

std::string Text(const Pairs& pairs) {
    std::ostringstream out;
    for (const auto& [code, value] : pairs) out << code << '\n' << value << '\n';
    return out.str();
}

}  // namespace

// 17 significant digits bring any double back unchanged when read; 631 still prints as 631.
std::string Num(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

Pairs operator+(Pairs a, const Pairs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Empty tables or blocks get no section, but ENTITIES and EOF are always written.
std::string Dxf(const Pairs& entities, const Pairs& blocks, const Pairs& tables) {
    Pairs all;
    if (!tables.empty())
        all = all + Pairs{{0, "SECTION"}, {2, "TABLES"}} + tables + Pairs{{0, "ENDSEC"}};
    if (!blocks.empty())
        all = all + Pairs{{0, "SECTION"}, {2, "BLOCKS"}} + blocks + Pairs{{0, "ENDSEC"}};
    all =
        all + Pairs{{0, "SECTION"}, {2, "ENTITIES"}} + entities + Pairs{{0, "ENDSEC"}, {0, "EOF"}};
    return Text(all);
}

Pairs Line(double x1, double y1, double x2, double y2, int colour, const std::string& layer) {
    return {{0, "LINE"},   {8, layer},   {62, std::to_string(colour)}, {10, Num(x1)}, {20, Num(y1)},
            {11, Num(x2)}, {21, Num(y2)}};
}

}  // namespace sigma400::dxf::test
