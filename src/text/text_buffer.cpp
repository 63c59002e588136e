// The TextBuffer copies shared by the bitmap and stroke text entries.
#include "frame/driver.h"
#include "text/text_internals.h"

namespace sigma400 {

void CopyCountedText(Driver& d, FarPtr text) {
    uint8_t* const textBuffer = d.textStorage.textBuffer;
    const uint8_t n = d.machine().memory.ReadByte(text);
    textBuffer[0] = n;
    for (uint16_t i = 1; i <= n; ++i) textBuffer[i] = d.machine().memory.ReadByte(Advance(text, i));
}

// The limit is maxIndex + 1 characters, taken in wide arithmetic and kept within 0 to 255.
// A negative maxIndex thus allows no character at all: the call sees an empty string and
// draws nothing, and the copy can never run past the 255 characters the buffer holds.
void CopyZeroText(Driver& d, int16_t maxIndex, FarPtr text) {
    uint8_t* const textBuffer = d.textStorage.textBuffer;
    int limit = maxIndex + 1;
    if (limit > 255) limit = 255;
    int n = 0;
    while (n < limit) {
        const uint8_t c = d.machine().memory.ReadByte(Advance(text, static_cast<uint16_t>(n)));
        if (c == 0) break;
        textBuffer[1 + n] = c;
        ++n;
    }
    textBuffer[0] = static_cast<uint8_t>(n);
}

}  // namespace sigma400
