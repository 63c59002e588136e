// The video BIOS model and the card behind its plane-select port.
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace sigma400 {
namespace {

TEST(VideoBios, ModePageAndCursor) {
    Machine m;
    EXPECT_EQ(m.bios.GetMode().mode, VideoBios::kTextMode);
    m.bios.SelectPage(2);
    m.bios.SetCursorPosition(2, 5, 7);
    EXPECT_EQ(m.bios.GetMode().page, 2);
    EXPECT_EQ(m.bios.CursorRow(2), 5);
    EXPECT_EQ(m.bios.CursorColumn(2), 7);
    m.bios.SelectPage(VideoBios::kPages);  // no such page: ignored
    EXPECT_EQ(m.bios.GetMode().page, 2);
    // A mode set makes page 0 active and homes every cursor.
    m.bios.SetMode(VideoBios::kCardMode);
    EXPECT_EQ(m.bios.GetMode().mode, VideoBios::kCardMode);
    EXPECT_EQ(m.bios.GetMode().page, 0);
    EXPECT_EQ(m.bios.CursorRow(2), 0);
}

TEST(VideoBios, CardModeClearsDisplayMemoryUnlessBitSevenAsksToKeepIt) {
    Machine m;
    m.card.Plane(2)[100] = 0x5A;
    m.bios.SetMode(VideoBios::kCardMode | 0x80);
    EXPECT_EQ(m.bios.GetMode().mode, VideoBios::kCardMode);
    EXPECT_EQ(m.card.Plane(2)[100], 0x5A);
    m.bios.SetMode(VideoBios::kCardMode);
    EXPECT_EQ(m.card.Plane(2)[100], 0);
}

TEST(VideoBios, ExtensionQueryAnswersTheCardsIoBase) {
    MachineConfig config;
    config.cardIoBase = 0x300;
    Machine m(config);
    EXPECT_EQ(m.bios.ExtensionQuery(0), 0x300);
    EXPECT_EQ(m.bios.ExtensionQuery(1), 0);
}

// A BIOS without the card refuses its mode, keeping the mode and page it had, and leaves the
// query's AX as it went in; other modes are set as ever.
TEST(VideoBios, WithoutTheCardRefusesItsModeAndLeavesTheQueryUnanswered) {
    MachineConfig config;
    config.cardSupport = {false, false};
    Machine m(config);
    m.bios.SelectPage(1);
    m.card.Plane(0)[5] = 0x5A;
    m.bios.SetMode(VideoBios::kCardMode);
    EXPECT_EQ(m.bios.GetMode().mode, VideoBios::kTextMode);
    EXPECT_EQ(m.bios.GetMode().page, 1);
    EXPECT_EQ(m.card.Plane(0)[5], 0x5A);
    EXPECT_EQ(m.bios.ExtensionQuery(0), 0x8F00);
    EXPECT_EQ(m.bios.ExtensionQuery(3), 0x8F03);
    m.bios.SetMode(7);
    EXPECT_EQ(m.bios.GetMode().mode, 7);
}

TEST(Card, PlanesAreSelectedOnlyThroughThePlaneSelectPort) {
    Machine m;
    const uint16_t port = Card::kDefaultIoBase + Card::kPlaneSelectOffset;
    m.Out(port, 2);
    EXPECT_EQ(m.card.SelectedPlane(), 2);
    m.Out(port - 1, 1);
    m.Out(0x3C4, 3);
    EXPECT_EQ(m.card.SelectedPlane(), 2);
    m.card.Window()[0x1234] = 0xA5;
    EXPECT_EQ(m.card.Plane(2)[0x1234], 0xA5);
    EXPECT_EQ(m.card.Plane(0)[0x1234], 0);
    m.Out(port, 7);  // the card decodes the two low bits
    EXPECT_EQ(m.card.SelectedPlane(), 3);
}

}  // namespace
}  // namespace sigma400
