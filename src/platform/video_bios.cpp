#include "platform/video_bios.h"

namespace sigma400 {

// Bit 7 of the mode asks the BIOS to keep display memory; otherwise the card's mode starts
// on a cleared screen. Every mode set makes page 0 the active page. A BIOS that does not know
// the card's mode ignores the call.
void VideoBios::SetMode(uint8_t mode) {
    if ((mode & 0x7F) == kCardMode && !support_.mode) return;
    mode_ = mode & 0x7F;
    page_ = 0;
    for (int p = 0; p < kPages; ++p) cursorRow_[p] = cursorColumn_[p] = 0;
    if (mode_ == kCardMode && !(mode & 0x80)) card_.Clear();
}

void VideoBios::SelectPage(uint8_t page) {
    if (page < kPages) page_ = page;
}

void VideoBios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    if (page >= kPages) return;
    cursorRow_[page] = row;
    cursorColumn_[page] = column;
}

uint16_t VideoBios::ExtensionQuery(uint8_t subfunction) const {
    if (!support_.query) return static_cast<uint16_t>(kExtensionFunction << 8 | subfunction);
    return subfunction == 0 ? card_.IoBase() : 0;
}

}  // namespace sigma400
