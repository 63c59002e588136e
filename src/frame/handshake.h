// The HandshakeRecord a host hands to LoadEntry: where its words lie and the two magic values
// by which a host says how it loaded the image.
#pragma once

#include <cstdint>

namespace sigma400 {

// Byte offsets of the record's words.
inline constexpr uint16_t kHandshakeInterfaceCode = 0;  // written: the interface code
inline constexpr uint16_t kHandshakeEntryTable = 2;     // written: the EntryTable's offset
inline constexpr uint16_t kHandshakeSegment = 4;        // written: the driver's code segment
inline constexpr uint16_t kHandshakeHostMagic = 6;      // read: the host's magic
inline constexpr uint16_t kHandshakeColourCount = 8;    // written for both magic values
inline constexpr uint16_t kHandshakeBytes = kHandshakeColourCount + 2;  // the whole record

// A host that loads the image into a block of exactly the resident size and prints no
// notice; and one that gives the image more and wants the notice.
inline constexpr uint16_t kQuietHostMagic = 0xA55A;
inline constexpr uint16_t kLoudHostMagic = 0xA55B;

}  // namespace sigma400
