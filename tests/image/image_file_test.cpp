// The file build/sigma400.drv as a loader sees it: the header, the EntryTable, one thunk per
// slot that removes the slot table's byte count, and the layout record that opens the data.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/image.h"
#include "frame/slot_table.h"
#include "platform/realmode/image_layout.h"

namespace sigma400 {
namespace {

std::vector<uint8_t> ReadImage() {
    std::ifstream in(SIGMA400_IMAGE_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

ImageLayout Layout(const std::vector<uint8_t>& b) {
    ImageLayout layout;
    const size_t at = size_t{Word(b, kCardNamePointerOffset + 2)} * 16;
    std::memcpy(&layout, &b.at(at), sizeof layout);
    return layout;
}

class ImageFile : public ::testing::Test {
  protected:
    void SetUp() override {
        image = ReadImage();
        ASSERT_GT(image.size(), size_t{ImageThunk(kSlotCount + 1)})
            << "cannot read " << SIGMA400_IMAGE_FILE;
    }
    std::vector<uint8_t> image;
};

TEST_F(ImageFile, HeaderJumpsToTheLoadEntryAndNamesTheCardAndTheNotice) {
    EXPECT_EQ(image[0], 0xE9);
    EXPECT_EQ(uint16_t(3 + Word(image, 1)), ImageThunk(kSlotCount));
    // The CardName pointer: an offset in the data segment, whose paragraph (relative to the
    // image) the segment word holds until a loader adds its own.
    const size_t cardName = size_t{Word(image, 5)} * 16 + Word(image, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.at(cardName))), kCardName);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[kSignOnNoticeOffset]),
                          sizeof(kSignOnNotice) - 1),
              kSignOnNotice);
}

// Each entry holds its slot's thunk, and the code there puts the slot's number in AL, near-calls
// the one common entry, which calls the number's entry, then removes the slot's argument bytes
// with RETF n.
TEST_F(ImageFile, EveryEntryIsAThunkThatRemovesTheSlotsArgumentBytes) {
    const auto callee = [&](uint16_t at) { return uint16_t(at + 5 + Word(image, at + 3)); };
    const uint16_t common = callee(ImageThunk(0));
    EXPECT_GE(common, ImageThunk(kSlotCount + 1));
    const auto thunk = [&](int n, uint8_t bytes) {
        const uint16_t at = ImageThunk(n);
        ASSERT_EQ(image[at], 0xB0) << "at " << at;  // mov al, n
        EXPECT_EQ(image[at + 1], n) << "at " << at;
        ASSERT_EQ(image[at + 2], 0xE8) << "at " << at;
        EXPECT_EQ(callee(at), common) << "at " << at;
        EXPECT_EQ(image[at + 5], 0xCA) << "at " << at;
        EXPECT_EQ(Word(image, at + 6), bytes) << "at " << at;
    };
    for (int n = 0; n < kSlotCount; ++n) {
        SCOPED_TRACE(kSlots[n].name);
        EXPECT_EQ(Word(image, kEntryTableOffset + 2 * n), ImageThunk(n));
        thunk(n, kSlots[n].bytes);
    }
    thunk(kSlotCount, 4);  // the load entry's, where the far call to offset 0 leads
}

TEST_F(ImageFile, LayoutRecordDescribesTheFileAndBothSegmentsFit) {
    const ImageLayout layout = Layout(image);
    EXPECT_EQ(std::memcmp(layout.tag, kImageLayoutTag, 4), 0);
    EXPECT_EQ(layout.version, kImageLayoutVersion);
    EXPECT_EQ(layout.dataParagraph, Word(image, 5));
    EXPECT_EQ(layout.FileBytes(), image.size());
    EXPECT_EQ(layout.driverStateBytes, sizeof(DriverState));
    // The state lies in the file's data, after the record: the driver is initialised data.
    EXPECT_GE(layout.driverStateOffset, sizeof(ImageLayout));
    EXPECT_LE(layout.dataParagraph * 16u + layout.driverStateOffset + sizeof(DriverState),
              image.size());
    // Code below the data, each at most 64 KB, and the resident size covers the file.
    EXPECT_LE(layout.dataParagraph * 16u, 0x10000u);
    EXPECT_GE(layout.residentParagraphs * 16u, image.size());
    EXPECT_LT((layout.residentParagraphs - layout.dataParagraph) * 16u, 0x10000u);
    // The stack is the top of the resident size, in memory only.
    EXPECT_GT(layout.stackBytes, 0u);
    EXPECT_GE(layout.residentParagraphs * 16u - layout.stackBytes, image.size());
}

// The conventional memory the driver keeps is memory a DOS CAD host no longer has for its
// drawing: the image keeps at most this much, code, data and stack together.
constexpr uint16_t kMostResidentParagraphs = 3600;

TEST_F(ImageFile, KeepsAtMost3600ParagraphsResident) {
    const ImageLayout layout = Layout(image);
    EXPECT_LE(layout.residentParagraphs, kMostResidentParagraphs)
        << "docs/image.md's size table and build/image/sigma400.map show where the bytes go";
}

}  // namespace
}  // namespace sigma400
