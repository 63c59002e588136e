// The image layout record: the first bytes of the driver image's data segment. A loader that
// holds only the image file finds through it where the data segment starts, how much memory
// the driver keeps, and where the driver's DriverState lies, without any other knowledge of
// the build. Plain C++, read by the native command and compiled into the 16-bit image.
#pragma once

#include <cstdint>

namespace sigma400 {

inline constexpr char kImageLayoutTag[4] = {'S', '4', 'I', 'M'};
inline constexpr uint16_t kImageLayoutVersion = 2;

// All fields are little-endian words, so the record has no padding on either build.
struct ImageLayout {
    char tag[4];                  // "S4IM"
    uint16_t version;             // kImageLayoutVersion
    uint16_t dataParagraph;       // the data segment, in paragraphs from the image's start
    uint16_t residentParagraphs;  // code, data, storage and stack: what LoadEntry keeps
    uint16_t fileBytesLow;        // the size of the image file
    uint16_t fileBytesHigh;
    // The DriverState's near offset in the data segment. The driver object is built there,
    // in the image's uninitialised storage, by the first far call (LoadEntry).
    uint16_t driverStateOffset;
    uint16_t driverStateBytes;  // sizeof(DriverState) in the build that made the image
    // The driver's own stack: the last stackBytes of the resident size, below the top of the
    // data segment at which every call starts.
    uint16_t stackBytes;

    uint32_t FileBytes() const { return fileBytesLow | uint32_t{fileBytesHigh} << 16; }
};

static_assert(sizeof(ImageLayout) == 20);

// The image's entry thunks, from kImageFirstThunk on: one for each slot in slot order, then
// the load entry's. Each puts its number in AL (MOV AL, n), near-calls the common entry and
// then removes the host's arguments with RETF n; the common entry calls the number's entry
// of image_slot_entries.
inline constexpr uint16_t kImageFirstThunk = 0x0100;
inline constexpr uint16_t kImageThunkBytes = 8;
constexpr uint16_t ImageThunk(int n) {
    return static_cast<uint16_t>(kImageFirstThunk + n * kImageThunkBytes);
}

// The DriverImageHeader's far pointer to CardName: the file holds its segment relative to
// the image's first paragraph, and a loader adds the segment it loads the image at. The
// LoadEntry also writes the absolute segment there, so a host that reads the header only
// after the load finds it either way.
inline constexpr uint16_t kCardNamePointerOffset = 3;

}  // namespace sigma400
