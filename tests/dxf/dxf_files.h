// DXF files for the tests, written as their group-code pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sigma400::dxf::test {

using Pairs = std::vector<std::pair<int, std::string>>;

// A drawing: its ENTITIES section holding `entities`, after a BLOCKS section of `blocks` (each
// its BLOCK ... ENDBLK pairs) and a TABLES section of `tables` (each its TABLE ... ENDTAB
// pairs) when given.
std::string Dxf(const Pairs& entities, const Pairs& blocks = {}, const Pairs& tables = {});

// A LINE (colour by layer unless given).
Pairs Line(double x1, double y1, double x2, double y2, int colour = 256,
           const std::string& layer = "0");

// A number as a DXF value.
std::string Num(double v);

// Pairs joined.
Pairs operator+(Pairs a, const Pairs& b);

}  // namespace sigma400::dxf::test
