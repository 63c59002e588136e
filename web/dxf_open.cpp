// The page's opener of DXF drawings: a drawing's bytes turned into its call script by the
// converter of `sigma400 dxf` (src/host/dxf), compiled into the module with libdxflib's
// source from Debian's source archive (scripts/build-web). The converter is part of the host
// layer, which the library's C API does not cover, so this entry point stands on it directly.
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <string_view>

#include "host/dxf/convert.h"

namespace {

std::string& Answer() {
    static std::string answer;
    return answer;
}

}  // namespace

extern "C" {

// Converts the drawing `bytes` (`length` bytes, named `name` in messages) as `sigma400 dxf`
// does. Returns JSON text: ok; for a drawing read, script (the call script, the converter's
// warnings at its top as comment lines, as the editor shows them), warnings (each as
// `sigma400 dxf` writes it on standard error), entities and calls; for a file that is no
// drawing, error (the line and group code where reading failed).
const char* s4p_dxf(const char* name, const char* bytes, int length) {
    nlohmann::ordered_json answer;
    std::ostringstream script;
    const std::string shown = name ? name : "drawing.dxf";
    const sigma400::dxf::Conversion c = sigma400::dxf::ConvertDxfText(
        std::string_view(bytes, length > 0 ? static_cast<size_t>(length) : 0), shown, script);
    answer["ok"] = c.ok;
    if (c.ok) {
        std::string text;
        for (const std::string& warning : c.warnings) text += "# " + warning + "\n";
        answer["script"] = text + script.str();
        answer["warnings"] = c.warnings;
        answer["entities"] = c.entities;
        answer["calls"] = c.calls;
    } else {
        answer["error"] = c.error;
    }
    Answer() = answer.dump();
    return Answer().c_str();
}

}  // extern "C"
