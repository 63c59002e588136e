// The module has no libpng: the page writes its PNG in JavaScript (web/page/codec.js) from
// the pixel values and the palette. A PNG asked of the library here fails with the reason.
#include "png_writer.h"

namespace sigma400::cli {

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>&, int, std::string* why) {
    *why = "this build of the library has no PNG writer";
    return {};
}

}  // namespace sigma400::cli
