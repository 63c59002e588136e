// Opening and closing the display: the ZoomTable and ScratchBuffer blocks, the status byte,
// the video modes and the plane-select port.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using test::Host;

// Differs from the status values these tests expect, 0, 7 and 8, so it can't be mistaken for one
// the driver wrote.
constexpr uint8_t kUnwritten = 0xEE;

// A host whose out fields hold a mark, so that a field the driver leaves alone shows.
Host& Marked(Host& h) {
    // Out(0) receives the buffer's segment and Out(1) the status byte. Tests mark them again
    // before each further call, since results of the earlier call would hide a field that was not
    // written.
    h.m().memory.WriteWord(h.Out(0), 0xEEEE);
    h.m().memory.WriteByte(h.Out(1), kUnwritten);
    return h;
}
MachineConfig WithKb(uint16_t kb) {
    MachineConfig c;
    c.conventionalKb = kb;
    return c;
}
// Reads the paragraph count from the DOS control block just before `segment`; `segment` must be
// the start of an allocated block.
uint16_t BlockSize(Host& h, uint16_t segment) {
    return h.m().memory.ReadWord(FarPtr{uint16_t(segment - 1), 3});
}

// A maxZoom and the size of the ZoomTable block expected for it.
struct TableCase {
    uint16_t maxZoom;
    uint16_t paragraphs;  // 0: no table
};

class TableSize : public ::testing::TestWithParam<TableCase> {};

// Checks both blocks after PrepareBuffers alone, with the display still closed and in text mode.
TEST_P(TableSize, PrepareBuffersSizesTheTableForMaxZoom) {
    const TableCase c = GetParam();
    Host h;
    Marked(h);
    EXPECT_EQ(h.d().PrepareBuffers(h.Out(0), c.maxZoom, h.Out(1)), 0);
    EXPECT_EQ(h.OutByte(1), 0);
    EXPECT_EQ(h.OutWord(0), h.s().scratchFirstHalf.segment);
    // 1024 paragraphs are 16 KB, which the two pointers split into halves of 8192 bytes within one
    // segment.
    EXPECT_EQ(BlockSize(h, h.s().scratchFirstHalf.segment), 1024);
    EXPECT_EQ(h.s().scratchSecondHalf, (FarPtr{h.OutWord(0), 8192}));
    // FFFFh means that the table is not set up for a zoom yet; SetZoom puts the zoom's number
    // here.
    EXPECT_EQ(h.s().zoomTableFor, 0xFFFF);
    EXPECT_EQ(h.s().graphicsActive, 0);
    EXPECT_EQ(h.m().bios.GetMode().mode, VideoBios::kTextMode);
    if (c.paragraphs == 0) {
        EXPECT_EQ(h.s().zoomTableSegment, 0);
        return;
    }
    // Must stop the test on failure, because segment 0 would make the checks below read low memory
    // instead of a table.
    ASSERT_NE(h.s().zoomTableSegment, 0);
    EXPECT_EQ(BlockSize(h, h.s().zoomTableSegment), c.paragraphs);
    // Every word of the block holds its own index.
    const uint32_t base = LinearAddress(FarPtr{h.s().zoomTableSegment, 0});
    // A paragraph holds 8 words, so 161 paragraphs hold the indices 0 to 1287. Linear addresses
    // are used because the larger tables exceed the 64 KB a 16-bit offset can reach. The largest,
    // 8161 paragraphs, has 65288 words, so each index still fits a word.
    for (uint32_t i = 0; i < 8u * c.paragraphs; ++i) {
        const uint16_t w = static_cast<uint16_t>(h.m().memory.ReadLinear(base + 2 * i) |
                                                 h.m().memory.ReadLinear(base + 2 * i + 1) << 8);
        ASSERT_EQ(w, i);
    }
}

// The size is 80 paragraphs per zoom step plus one: 2 gives 161 and 102 gives 8161. Zoom 1 needs
// no table. 51 and 52 lie on either side of 64 KB in bytes. At 103 the 640 words per step come to
// 65920, more than 16 bits hold, and from there on, as for 0, the block is 4097 paragraphs.
INSTANTIATE_TEST_SUITE_P(MaxZoom, TableSize,
                         ::testing::Values(TableCase{1, 0}, TableCase{2, 161}, TableCase{51, 4081},
                                           TableCase{52, 4161}, TableCase{102, 8161},
                                           TableCase{103, 4097}, TableCase{0, 4097},
                                           TableCase{0xFFFF, 4097}));

TEST(OpenDisplay, SwitchesTheModeFindsThePortAndSelectsNormalDrawing) {
    MachineConfig config;
    // A base other than the default shows that the port is worked out from the card found: 300h +
    // 0Eh = 30Eh.
    config.cardIoBase = 0x300;
    Host h(config);
    h.m().bios.SelectPage(1);
    h.d().SetXorMode();
    h.d().SetZoom(1);
    // Puts a zoom straight into the state, past SetZoom, so that the 1 expected below can only
    // come from OpenDisplay.
    h.s().zoom = 7;
    Marked(h);
    EXPECT_EQ(h.d().OpenDisplay(h.Out(0), 4, h.Out(1)), 0);
    EXPECT_EQ(h.OutByte(1), 0);
    EXPECT_EQ(h.OutWord(0), h.s().scratchFirstHalf.segment);
    EXPECT_EQ(h.s().graphicsActive, 0xFF);
    EXPECT_EQ(h.s().savedVideoMode, 3);
    // The page selected before the open is kept for CloseDisplay to restore.
    EXPECT_EQ(h.s().savedVideoPage, 1);
    EXPECT_EQ(h.m().bios.GetMode().mode, 0x42);
    EXPECT_EQ(h.s().planeSelectPort, 0x30E);
    EXPECT_EQ(h.d().GetZoom(), 1);
    EXPECT_EQ(h.s().drawMode, DrawMode::Or);
    EXPECT_TRUE(h.m().InterruptsEnabled());
}

TEST(OpenDisplay, BlocksLieAtTheTopOfFreeMemoryWithTheSpaceBelowFreeAgain) {
    Host h;
    const uint16_t freeBefore = h.m().dos.LargestFree();
    h.Open(1);
    const uint16_t scratch = h.s().scratchFirstHalf.segment;
    // The spacer margin leaves one empty control block above the buffer.
    EXPECT_EQ(scratch + 1024 + 1, h.m().dos.Top());
    // Besides the buffer's 1024 paragraphs, two control blocks of one paragraph each are gone: the
    // buffer's own and the empty one above it.
    EXPECT_EQ(h.m().dos.LargestFree(), freeBefore - 1024 - 2);
    h.d().CloseDisplay();
    EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
}

// Opens twice without a close. Buffers and the saved mode must survive the second open, while zoom
// and drawing mode go back to their defaults.
TEST(OpenDisplay, RepeatedOpenKeepsBuffersAndTheSavedModeAndResetsZoomAndMode) {
    Host h;
    h.Open(4);
    const uint16_t table = h.s().zoomTableSegment;
    const uint16_t scratch = h.s().scratchFirstHalf.segment;
    h.d().SetZoom(4);
    h.d().SetXorMode();
    Marked(h);
    h.d().OpenDisplay(h.Out(0), 40, h.Out(1));  // a different maxZoom changes nothing
    EXPECT_EQ(h.OutByte(1), 0);
    EXPECT_EQ(h.OutWord(0), scratch);
    EXPECT_EQ(h.s().zoomTableSegment, table);
    // Still 4 * 80 + 1 paragraphs, the size for the first maxZoom; a table for 40 would take 3201.
    EXPECT_EQ(BlockSize(h, table), 321);
    EXPECT_EQ(h.s().zoomTableFor, 4);
    EXPECT_EQ(h.d().GetZoom(), 1);
    EXPECT_EQ(h.s().drawMode, DrawMode::Or);
    // Saving the mode again would store 42h, and CloseDisplay would then leave the screen in
    // graphics.
    EXPECT_EQ(h.s().savedVideoMode, 3);  // not the card's mode the display is in now
    Marked(h);
    h.d().PrepareBuffers(h.Out(0), 9, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 0);
    EXPECT_EQ(h.OutWord(0), scratch);
    EXPECT_EQ(h.s().zoomTableSegment, table);
}

// 64 KB of conventional memory leaves room for the ScratchBuffer but not for a large table.
TEST(PrepareBuffers, NoRoomForTheTableWritesEightAndStopsAtOnce) {
    // The table for zoom 51 takes 4081 paragraphs, nearly 64 KB by itself, so it can't fit beside
    // the image.
    Host h(WithKb(64));
    h.d().SetXorMode();
    Marked(h);
    EXPECT_EQ(h.d().PrepareBuffers(h.Out(0), 51, h.Out(1)), 0);
    EXPECT_EQ(h.OutByte(1), 8);
    EXPECT_EQ(h.OutWord(0), 0xEEEE);
    EXPECT_EQ(h.s().zoomTableSegment, 0);
    EXPECT_EQ(h.s().zoomTableFor, 0xFFFF);
    // The ScratchBuffer would fit but is not attempted: the failed table ends PrepareBuffers
    // first.
    EXPECT_EQ(h.s().scratchFirstHalf.segment, 0);
    EXPECT_EQ(h.s().drawMode, DrawMode::Xor);  // the drawing mode is not touched
}

// The status is 0 only when every block maxZoom needs exists: a missing table is reported
// even though the ScratchBuffer is in place.
TEST(OpenDisplay, AFailedTableIsReportedWhenTheScratchBufferIsInPlace) {
    Host h(WithKb(64));
    Marked(h);
    h.d().OpenDisplay(h.Out(0), 51, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 8);
    EXPECT_NE(h.s().scratchFirstHalf.segment, 0);
    EXPECT_EQ(h.OutWord(0), h.s().scratchFirstHalf.segment);
    EXPECT_EQ(h.s().zoomTableSegment, 0);
    EXPECT_EQ(h.m().bios.GetMode().mode, 0x42);
    EXPECT_EQ(h.d().GetZoom(), 1);
    // Open already: the inner PrepareBuffers stops at the table again, and its 8 stands.
    Marked(h);
    h.d().OpenDisplay(h.Out(0), 51, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 8);
    EXPECT_EQ(h.OutWord(0), 0xEEEE);
    // A maxZoom that needs no table finds every block in place.
    Marked(h);
    h.d().OpenDisplay(h.Out(0), 1, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 0);
    EXPECT_EQ(h.OutWord(0), h.s().scratchFirstHalf.segment);
}

// A repeated open on a machine with no room for the ScratchBuffer reports DOS's code again,
// not 0 with no buffer behind it.
TEST(OpenDisplay, RepeatedOpenWithoutTheScratchBufferReportsDosCode) {
    Host h(WithKb(40));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Marked(h);
        h.d().OpenDisplay(h.Out(0), 1, h.Out(1));
        EXPECT_EQ(h.OutByte(1), 8);
        EXPECT_EQ(h.OutWord(0), 0xEEEE);
        EXPECT_EQ(h.d().GetScratchBuffer(), (FarPtr{0, 0}));
    }
}

// 32 KB leave no room for the ScratchBuffer: the status holds DOS's code, 8.
TEST(OpenDisplay, NoRoomForTheScratchBufferReportsDosCode) {
    // maxZoom 1 asks for no table, which makes the ScratchBuffer's 16 KB the first allocation to
    // fail.
    Host h(WithKb(32));
    Marked(h);
    h.d().PrepareBuffers(h.Out(0), 1, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 8);
    EXPECT_EQ(h.OutWord(0), 0xEEEE);
    Marked(h);
    h.d().OpenDisplay(h.Out(0), 1, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 8);
    EXPECT_EQ(h.OutWord(0), 0xEEEE);
    EXPECT_EQ(h.s().scratchFirstHalf.segment, 0);
    EXPECT_EQ(h.s().scratchSecondHalf.segment, 0);
    EXPECT_EQ(h.m().bios.GetMode().mode, 0x42);  // the mode is switched all the same
    EXPECT_EQ(h.d().GetScratchBuffer(), (FarPtr{0, 0}));
}

TEST(OpenDisplay, ADamagedChainReportsDosCodeSevenForTheScratchBuffer) {
    Host h;
    // Overwrites the signature of the image's control block, so DOS finds the chain broken when it
    // allocates.
    h.m().memory.WriteByte(FarPtr{uint16_t(h.imageSegment - 1), 0}, 'X');
    Marked(h);
    // No table is wanted for zoom 1, so the error comes from the ScratchBuffer and DOS's own code
    // 7 is passed on.
    h.d().PrepareBuffers(h.Out(0), 1, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 7);
    Marked(h);
    h.d().PrepareBuffers(h.Out(0), 2, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 8);  // a failed table is always reported as 8
}

// A machine without the card: a BIOS that does not take mode 42h, or that leaves the card's
// query unanswered, or both. The open is undone: the mode and page found are set again, the
// blocks this call allocated are freed, the status is 20 (DOS's "unknown unit"),
// and no plane-select port is known.
struct NoCardCase {
    const char* name;
    CardSupport support;
    friend void PrintTo(const NoCardCase& c, std::ostream* os) { *os << c.name; }
};

class NoCard : public ::testing::TestWithParam<NoCardCase> {};

TEST_P(NoCard, OpenIsUndoneAndReportsTwenty) {
    MachineConfig config;
    config.cardSupport = GetParam().support;
    for (uint16_t maxZoom : {1, 4}) {
        SCOPED_TRACE(maxZoom);
        Host h(config);
        h.m().bios.SetMode(7);
        h.m().bios.SelectPage(2);
        const uint16_t freeBefore = h.m().dos.LargestFree();
        h.d().SetXorMode();
        h.s().zoom = 3;
        Marked(h);
        EXPECT_EQ(h.d().OpenDisplay(h.Out(0), maxZoom, h.Out(1)), 0);
        EXPECT_EQ(h.OutByte(1), 20);
        EXPECT_EQ(h.m().bios.GetMode().mode, 7);
        EXPECT_EQ(h.m().bios.GetMode().page, 2);
        EXPECT_EQ(h.s().graphicsActive, 0);
        EXPECT_EQ(h.s().planeSelectPort, 0);
        EXPECT_EQ(h.s().zoomTableSegment, 0);
        EXPECT_EQ(h.s().scratchFirstHalf.segment, 0);
        EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
        // Zoom and drawing mode are reset as on every open.
        EXPECT_EQ(h.d().GetZoom(), 1);
        EXPECT_EQ(h.s().drawMode, DrawMode::Or);
        // Blocks a PrepareBuffers had before the open are the host's to release: they stay.
        h.d().PrepareBuffers(h.Out(0), maxZoom, h.Out(1));
        const uint16_t table = h.s().zoomTableSegment;
        const uint16_t scratch = h.s().scratchFirstHalf.segment;
        Marked(h);
        h.d().OpenDisplay(h.Out(0), maxZoom, h.Out(1));
        EXPECT_EQ(h.OutByte(1), 20);
        EXPECT_EQ(h.s().zoomTableSegment, table);
        EXPECT_EQ(h.s().scratchFirstHalf.segment, scratch);
        h.d().ReleaseBuffers();
        EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Bios, NoCard,
                         ::testing::Values(NoCardCase{"NeitherModeNorQuery", {false, false}},
                                           NoCardCase{"ModeRefused", {false, true}},
                                           NoCardCase{"QueryUnanswered", {true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A host that draws after a refused open: no port is known, so no OUT is made, and a close
// leaves the mode alone.
TEST(NoCard, DrawingAfterARefusedOpenMakesNoOut) {
    MachineConfig config;
    config.cardSupport = {false, false};
    Host h(config);
    h.d().OpenDisplay(h.Out(0), 1, h.Out(1));
    h.d().SetWindow(0, 0, 639, 399);
    h.m().card.SelectPlane(2);
    h.d().SetColour(1);
    h.d().FillRect(0, 0, 7, 0);
    EXPECT_EQ(h.m().card.SelectedPlane(), 2);  // no port: the writes go to the plane shown
    h.d().CloseDisplay();
    EXPECT_EQ(h.m().bios.GetMode().mode, VideoBios::kTextMode);
}

// Opens from page 2 and sets drawing state first, to tell what CloseDisplay restores, what it
// clears and what it leaves.
TEST(CloseDisplay, ReturnsTheTextModeAndFreesBothBlocks) {
    Host h;
    const uint16_t freeBefore = h.m().dos.LargestFree();
    h.m().bios.SelectPage(2);
    h.Open(8);
    h.d().SetZoom(8);
    h.d().SetColour(3);
    h.s().penX = 5;
    h.s().penY = 6;
    h.d().CloseDisplay();
    EXPECT_EQ(h.s().graphicsActive, 0);
    EXPECT_EQ(h.m().bios.GetMode().mode, 3);
    EXPECT_EQ(h.m().bios.GetMode().page, 2);
    EXPECT_EQ(h.m().bios.CursorRow(2), 0);
    EXPECT_EQ(h.m().bios.CursorColumn(2), 0);
    EXPECT_EQ(h.s().zoomTableSegment, 0);
    EXPECT_EQ(h.s().zoomTableFor, 0xFFFF);
    EXPECT_EQ(h.s().scratchFirstHalf.segment, 0);
    // Only the segment is cleared; the offset of the second half stays at 8192.
    EXPECT_EQ(h.s().scratchSecondHalf, (FarPtr{0, 8192}));
    // The largest free block is back to its old size, so the freed blocks have also been joined
    // with the free memory around them.
    EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
    // Zoom, colour, window and pen are left as they were.
    EXPECT_EQ(h.d().GetZoom(), 8);
    EXPECT_EQ(h.d().GetColour(), 3);
    EXPECT_EQ(h.s().penX, 5);
    EXPECT_EQ(h.s().windowXMax, 639);
}

// Covers a close with no buffers at all and one after PrepareBuffers without an open. In both,
// graphicsActive is 0, so the memory is freed but no mode is set.
TEST(CloseDisplay, OnAClosedDisplayOnlyFreesWhatExists) {
    Host h;
    const uint16_t freeBefore = h.m().dos.LargestFree();
    h.d().CloseDisplay();
    EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
    h.m().bios.SelectPage(3);
    h.m().bios.SetCursorPosition(3, 4, 5);
    // Allocates the buffers only; page and cursor were set beforehand, so a mode switch would show
    // as a changed page or cursor.
    h.d().PrepareBuffers(h.Out(0), 4, h.Out(1));
    h.d().CloseDisplay();
    EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
    EXPECT_EQ(h.m().bios.GetMode().page, 3);  // the display is not touched
    EXPECT_EQ(h.m().bios.CursorRow(3), 4);
}

TEST(ReleaseBuffers, WhileOpenKeepsTheCardsMode) {
    Host h;
    const uint16_t freeBefore = h.m().dos.LargestFree();
    h.Open(4);
    h.d().SetZoom(4);
    // Frees the memory but, unlike CloseDisplay, leaves graphicsActive and the video mode alone.
    h.d().ReleaseBuffers();
    EXPECT_EQ(h.s().graphicsActive, 0xFF);
    EXPECT_EQ(h.m().bios.GetMode().mode, 0x42);
    EXPECT_EQ(h.s().zoomTableSegment, 0);
    EXPECT_EQ(h.s().zoomTableFor, 0xFFFF);
    EXPECT_EQ(h.s().scratchFirstHalf.segment, 0);
    EXPECT_EQ(h.m().dos.LargestFree(), freeBefore);
    // The zoom stays at 4 although its table is gone, so zoom and table no longer belong together
    // until a new open resets the zoom.
    EXPECT_EQ(h.d().GetZoom(), 4);
    // Buffers can be had again while the display stays open.
    Marked(h);
    // With both segments at 0 this open allocates again, where a repeated open with buffers in
    // place keeps the old ones.
    h.d().OpenDisplay(h.Out(0), 4, h.Out(1));
    EXPECT_EQ(h.OutByte(1), 0);
    EXPECT_NE(h.s().zoomTableSegment, 0);
    EXPECT_NE(h.s().scratchFirstHalf.segment, 0);
}

}  // namespace
}  // namespace sigma400
