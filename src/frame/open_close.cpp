// Opening and closing the display: the two memory blocks, the card's mode and its port.
#include "frame/driver.h"

namespace sigma400 {

namespace {

constexpr uint16_t kMoreThanConventional = 0xFF00;  // paragraphs; always refused
constexpr uint16_t kSpacerMargin = 2;

// A block of n paragraphs at the top of the largest free area: a spacer takes the space
// below it while the block is allocated, and is freed again.
DosResult AllocateTop(Dos& dos, uint16_t n) {
    DosResult probe = dos.Allocate(kMoreThanConventional);
    uint16_t largest = probe.largest;
    if (probe.ok) {  // more memory than DOS can have: give the probe back and use its size
        dos.Free(probe.segment);
        largest = kMoreThanConventional;
    }
    // A negative difference wraps to a huge request, which DOS refuses.
    const DosResult spacer = dos.Allocate(static_cast<uint16_t>(largest - kSpacerMargin - n));
    if (!spacer.ok) return spacer;
    const DosResult block = dos.Allocate(n);
    dos.Free(spacer.segment);
    return block;
}

// Writes the ScratchBuffer's segment and status 0, allocating the buffer first when there
// is none; on a refusal writes DOS's error code and leaves scratchSegmentOut alone. Returns
// the status written.
uint8_t ObtainScratch(Driver& d, FarPtr scratchSegmentOut, FarPtr statusOut) {
    Machine& m = d.machine();
    DriverState& s = d.State();
    if (!d.HasScratch()) {
        const DosResult r = AllocateTop(m.dos, kScratchParagraphs);
        if (!r.ok) {
            const auto code = static_cast<uint8_t>(r.error);
            m.memory.WriteByte(statusOut, code);
            return code;
        }
        s.scratchFirstHalf = FarPtr{r.segment, 0};
        s.scratchSecondHalf = FarPtr{r.segment, kScratchBytes / 2};
    }
    m.memory.WriteWord(scratchSegmentOut, s.scratchFirstHalf.segment);
    m.memory.WriteByte(statusOut, 0);
    return 0;
}

// A ZoomTable that could not be had is reported as lack of memory, whatever DOS answered.
constexpr auto kNoTableStatus = static_cast<uint8_t>(DosError::InsufficientMemory);

// The ZoomTable for maxZoom and then the ScratchBuffer; writes and returns the status: 0 when
// both are in place, else the code of the one that could not be had. A failed table stops at
// once, before the ScratchBuffer and the drawing mode.
uint8_t Prepare(Driver& d, FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut) {
    Machine& m = d.machine();
    DriverState& s = d.State();
    if (s.zoomTableSegment == 0) {
        s.zoomTableFor = 0xFFFF;
        s.zoomTableParagraphs = 0;
        if (maxZoom != 1) {
            uint32_t entries = uint32_t{CardFacts::kWidth} * maxZoom;
            if (entries == 0 || entries > 0xFFFF) entries = 32768;
            const uint16_t n = static_cast<uint16_t>(entries / 8 + 1);
            const DosResult r = AllocateTop(m.dos, n);
            if (!r.ok) {
                m.memory.WriteByte(statusOut, kNoTableStatus);
                return kNoTableStatus;
            }
            s.zoomTableSegment = r.segment;
            s.zoomTableParagraphs = n;
            // Word i holds i: the table maps every offset to itself until SetZoom fills it.
            const uint32_t base = LinearAddress(FarPtr{r.segment, 0});
            for (uint32_t i = 0; i < 8u * n; ++i) {
                m.memory.WriteLinear(base + 2 * i, static_cast<uint8_t>(i));
                m.memory.WriteLinear(base + 2 * i + 1, static_cast<uint8_t>(i >> 8));
            }
        }
    }
    const uint8_t status = ObtainScratch(d, scratchSegmentOut, statusOut);
    d.SetNormalMode();
    return status;
}

void FreeTable(Driver& d) {
    DriverState& s = d.State();
    d.machine().dos.Free(s.zoomTableSegment);
    s.zoomTableSegment = 0;
    s.zoomTableParagraphs = 0;
}

void FreeScratch(Driver& d) {
    DriverState& s = d.State();
    d.machine().dos.Free(s.scratchFirstHalf.segment);
    s.scratchFirstHalf.segment = 0;
    s.scratchSecondHalf.segment = 0;
}

// The display closed again: the saved mode and page, the cursor at row 0, column 0.
void LeaveDisplay(Driver& d) {
    DriverState& s = d.State();
    VideoBios& bios = d.machine().bios;
    s.graphicsActive = 0;
    bios.SetMode(s.savedVideoMode);
    bios.SelectPage(s.savedVideoPage);
    bios.SetCursorPosition(s.savedVideoPage, 0, 0);
}

// A BIOS without the card leaves AX as it went in.
constexpr uint16_t kQueryUnanswered = VideoBios::kExtensionFunction << 8;
constexpr auto kNoCardStatus = static_cast<uint8_t>(DosError::UnknownUnit);

}  // namespace

uint16_t Driver::PrepareBuffers(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut) {
    Prepare(*this, scratchSegmentOut, maxZoom, statusOut);
    return 0;
}

// On an open display the status PrepareBuffers wrote stands. The first open switches the mode
// and asks the card for its port; a machine that does not take the card's mode or does not
// answer the query has no card, and the open is undone: the mode and page found are set again
// as CloseDisplay sets them, the blocks this call allocated are freed, and the status is
// kNoCardStatus. Otherwise the status
// is 0 only when every block maxZoom needs is in place.
uint16_t Driver::OpenDisplay(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut) {
    // A block this call allocates is one whose segment changes from 0.
    const uint16_t tableBefore = s_.zoomTableSegment;
    const uint16_t scratchBefore = s_.scratchFirstHalf.segment;
    const uint8_t prepared = Prepare(*this, scratchSegmentOut, maxZoom, statusOut);
    if (s_.graphicsActive != 0xFF) {
        s_.graphicsActive = 0xFF;
        const VideoBios::ModeAndPage found = m_.bios.GetMode();
        s_.savedVideoMode = found.mode;
        s_.savedVideoPage = found.page;
        m_.bios.SetMode(VideoBios::kCardMode);
        const uint8_t now = m_.bios.GetMode().mode;
        const uint16_t base = m_.bios.ExtensionQuery(0);
        if (now != VideoBios::kCardMode || base == kQueryUnanswered) {
            LeaveDisplay(*this);
            if (s_.zoomTableSegment != tableBefore) FreeTable(*this);
            if (s_.scratchFirstHalf.segment != scratchBefore) FreeScratch(*this);
            m_.memory.WriteByte(statusOut, kNoCardStatus);
        } else {
            s_.planeSelectPort = static_cast<uint16_t>(base + Card::kPlaneSelectOffset);
            // A ScratchBuffer in place now leaves the table's failure, the one refusal
            // Prepare can have met without trying the ScratchBuffer, to be reported.
            if (ObtainScratch(*this, scratchSegmentOut, statusOut) == 0 && prepared != 0) {
                m_.memory.WriteByte(statusOut, prepared);
            }
        }
    }
    s_.zoom = 1;
    SetNormalMode();
    return 0;
}

void Driver::CloseDisplay() {
    if (s_.graphicsActive != 0) LeaveDisplay(*this);
    ReleaseBuffers();
}

void Driver::ReleaseBuffers() {
    if (s_.zoomTableSegment != 0) FreeTable(*this);
    s_.zoomTableFor = 0xFFFF;
    if (HasScratch()) FreeScratch(*this);
}

}  // namespace sigma400
