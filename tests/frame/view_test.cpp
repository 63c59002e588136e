// The view slots: window, origin, zoom and its table, the queries, settings save and restore.
#include <gtest/gtest.h>

#include "support/driver_fixture.h"

namespace sigma400 {
namespace {

using test::Host;

uint16_t TableEntry(Host& h, uint32_t i) {
    return h.m().memory.ReadWord(FarPtr{static_cast<uint16_t>(h.s().zoomTableSegment + i / 8),
                                        static_cast<uint16_t>(2 * (i % 8))});
}
void SetTableEntry(Host& h, uint32_t i, uint16_t v) {
    h.m().memory.WriteWord(FarPtr{static_cast<uint16_t>(h.s().zoomTableSegment + i / 8),
                                  static_cast<uint16_t>(2 * (i % 8))},
                           v);
}

TEST(View, WindowAndOriginAreStoredUnchanged) {
    Host h;
    h.d().SetWindow(10, 20, 5, -1);  // no check, no reordering
    h.d().SetOrigin(-3, 700);
    EXPECT_EQ(h.s().windowXMin, 10);
    EXPECT_EQ(h.s().windowYMin, 20);
    EXPECT_EQ(h.s().windowXMax, 5);
    EXPECT_EQ(h.s().windowYMax, -1);
    EXPECT_EQ(h.s().originX, -3);
    EXPECT_EQ(h.s().originY, 700);
}

TEST(View, ScreenLimitsAndScratchBufferWhetherOpenOrNot) {
    Host h;
    h.d().GetScreenLimits(h.Out(2), h.Out(3));
    EXPECT_EQ(h.OutWord(2), 639);
    EXPECT_EQ(h.OutWord(3), 399);
    EXPECT_EQ(h.d().GetScratchBuffer(), (FarPtr{0, 0}));
    h.Open();
    EXPECT_EQ(h.d().GetScratchBuffer(), (FarPtr{h.OutWord(0), 0}));
    EXPECT_NE(h.OutWord(0), 0);
}

TEST(SetZoom, ThreeFillsTheTableWithTripledValues) {
    Host h;
    h.Open(16);
    h.d().SetZoom(3);
    EXPECT_EQ(h.d().GetZoom(), 3);
    EXPECT_EQ(h.s().zoomTableFor, 3);
    for (uint32_t i = 0; i < 1920; ++i) ASSERT_EQ(TableEntry(h, i), i / 3) << i;
    EXPECT_EQ(TableEntry(h, 1920), 1920);  // beyond count x zoom: the index left by the open
    EXPECT_EQ(h.d().MapX(30), 10);
}

TEST(SetZoom, LargeDivisorsWriteNoMoreThan32767Entries) {
    Host h;
    h.Open(0);  // the largest table: 32,768 entries asked for
    h.d().SetZoom(200);
    EXPECT_EQ(TableEntry(h, 32599), 162);
    EXPECT_EQ(TableEntry(h, 32600), 32600);  // 163 x 200 entries written
    h.d().SetZoom(52);
    EXPECT_EQ(TableEntry(h, 0), 0);
    EXPECT_EQ(TableEntry(h, 51), 0);
    EXPECT_EQ(TableEntry(h, 52), 1);
    EXPECT_EQ(TableEntry(h, 32759), 629);
    EXPECT_EQ(TableEntry(h, 32760), 32760);  // 630 x 52 entries written
    EXPECT_EQ(h.s().zoomTableFor, 52);
}

TEST(SetZoom, OneMapsWithoutTheTableAndARepeatedDivisorWritesNothing) {
    Host h;
    h.Open(16);
    h.d().SetZoom(4);
    h.d().SetZoom(1);
    EXPECT_EQ(h.d().GetZoom(), 1);
    EXPECT_EQ(h.s().zoomTableFor, 4);
    EXPECT_EQ(h.d().ZoomLookup(100), 100);
    SetTableEntry(h, 8, 77);
    h.d().SetZoom(4);
    EXPECT_EQ(h.d().GetZoom(), 4);
    EXPECT_EQ(TableEntry(h, 8), 77);
    EXPECT_EQ(h.d().ZoomLookup(8), 77);
}

TEST(SetZoom, ZeroWritesNothingAndTheMappingReadsWhatTheTableHolds) {
    Host h;
    h.Open(16);
    h.d().SetZoom(0);
    EXPECT_EQ(h.d().GetZoom(), 0);
    EXPECT_EQ(h.s().zoomTableFor, 0);
    EXPECT_EQ(h.d().ZoomLookup(100), 100);  // the index the open left
    h.d().SetZoom(3);
    h.d().SetZoom(0);
    EXPECT_EQ(TableEntry(h, 100), 33);
    EXPECT_EQ(h.d().ZoomLookup(100), 33);
}

// Without a table, or when the divisor's values would not fit the table's block, SetZoom is
// refused and the zoom stays as it was.
TEST(SetZoom, RefusedWithoutATableOrBeyondTheBlock) {
    Host h;
    h.Open(1);  // no table
    for (uint16_t z : {2, 0, 0xFFFF}) {
        h.d().SetZoom(z);
        EXPECT_EQ(h.d().GetZoom(), 1) << z;
        EXPECT_EQ(h.s().zoomTableFor, 0xFFFF) << z;
    }
    Host g;
    g.Open(2);  // 161 paragraphs: 1,288 words
    g.d().SetZoom(2);
    g.d().SetZoom(3);  // needs 1,920 entries
    EXPECT_EQ(g.d().GetZoom(), 2);
    EXPECT_EQ(g.s().zoomTableFor, 2);
    EXPECT_EQ(TableEntry(g, 1287), 1287);
}

// Offsets beyond the table's block, and a zoom without a table, map as w div zoom.
TEST(ZoomLookup, BeyondTheBlockMapsArithmetically) {
    Host h;
    h.Open(2);
    h.d().SetZoom(2);
    EXPECT_EQ(h.d().ZoomLookup(1279), 639);
    EXPECT_EQ(h.d().ZoomLookup(1287), 1287);  // inside the block, older value
    EXPECT_EQ(h.d().ZoomLookup(1288), 644);
    EXPECT_EQ(h.d().ZoomLookup(65535), 32767);
    h.d().SaveSettings();
    h.d().ReleaseBuffers();
    h.d().RestoreSettings();
    EXPECT_EQ(h.d().GetZoom(), 2);
    EXPECT_EQ(h.d().ZoomLookup(100), 50);
}

TEST(Settings, RestoreCopiesBackAndIsRepeatable) {
    Host h;
    h.Open(16);
    h.d().SetColour(5);
    h.d().SetZoom(4);
    h.s().penX = 11;
    h.s().penY = 12;
    h.d().SetWindow(1, 2, 300, 400);
    h.d().SetOrigin(7, 8);
    h.d().SaveSettings();
    h.d().SetColour(9);
    h.d().SetZoom(2);
    h.s().penX = -1;
    h.s().penY = -1;
    h.d().SetWindow(0, 0, 0, 0);
    h.d().SetOrigin(0, 0);
    for (int pass = 0; pass < 2; ++pass) {
        h.d().RestoreSettings();
        EXPECT_EQ(h.d().GetColour(), 5);
        EXPECT_EQ(h.s().hardwareColour, 5);
        EXPECT_EQ(h.d().GetZoom(), 4);
        EXPECT_EQ(h.s().zoomTableFor, 2);  // not refilled: the mapping uses the values for 2
        EXPECT_EQ(h.d().ZoomLookup(8), 4);
        EXPECT_EQ(h.s().penX, 11);
        EXPECT_EQ(h.s().penY, 12);
        EXPECT_EQ(h.s().windowXMin, 1);
        EXPECT_EQ(h.s().windowYMin, 2);
        EXPECT_EQ(h.s().windowXMax, 300);
        EXPECT_EQ(h.s().windowYMax, 400);
        EXPECT_EQ(h.s().originX, 7);
        EXPECT_EQ(h.s().originY, 8);
    }
}

TEST(Settings, RestorePassesTheSavedColourThroughTheHighlightMap) {
    Host h;
    h.Open();
    h.d().SetColour(5);
    h.d().SaveSettings();
    h.d().SetHighlightMode();
    h.d().RestoreSettings();
    EXPECT_EQ(h.d().GetColour(), 15);
    EXPECT_EQ(h.s().hardwareColour, 15);
}

TEST(Settings, DefaultsAtLoad) {
    Host h;
    EXPECT_EQ(h.s().savedSettings.colour, 15);
    EXPECT_EQ(h.s().savedSettings.zoom, 1);
    h.d().RestoreSettings();
    EXPECT_EQ(h.d().GetColour(), 15);
    EXPECT_EQ(h.d().GetZoom(), 1);
    EXPECT_EQ(h.s().cursorSize, 10);
    EXPECT_EQ(h.s().savedVideoMode, 3);
}

}  // namespace
}  // namespace sigma400
