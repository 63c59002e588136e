// `sigma400 dxf`: a DXF drawing turned into the call script that draws it through the
// driver's slots, as a CAD host would draw it on the card.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sigma400::dxf {

struct Conversion {
    bool ok = false;
    // When not ok: "NAME:LINE: group code C: what is wrong" (or "NAME: ..." without a line).
    std::string error;
    // "NAME: warning: ..." lines, one per kind of what could not be drawn as asked.
    std::vector<std::string> warnings;
    int64_t entities = 0;  // entities drawn, those of blocks at every insert
    int64_t calls = 0;     // calls in the script
};

// Reads the DXF at `path` and writes the script to `script`; `name` is how messages and the
// script's first line name the file. Nothing is written when the file cannot be read.
Conversion ConvertDxf(const std::string& path, const std::string& name, std::ostream& script);

// The same for a drawing held in memory, as the page has it.
Conversion ConvertDxfText(std::string_view text, const std::string& name, std::ostream& script);

}  // namespace sigma400::dxf
