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
// is none; on a refusal writes DOS's error code and leaves scratchSegmentOut alone.
bool ObtainScratch(Driver& d, FarPtr scratchSegmentOut, FarPtr statusOut) {
    Machine& m = d.machine();
    DriverState& s = d.State();
    if (!d.HasScratch()) {
        const DosResult r = AllocateTop(m.dos, kScratchParagraphs);
        if (!r.ok) {
            m.memory.WriteByte(statusOut, static_cast<uint8_t>(r.error));
            return false;
        }
        s.scratchFirstHalf = FarPtr{r.segment, 0};
        s.scratchSecondHalf = FarPtr{r.segment, kScratchBytes / 2};
    }
    m.memory.WriteWord(scratchSegmentOut, s.scratchFirstHalf.segment);
    m.memory.WriteByte(statusOut, 0);
    return true;
}

}  // namespace

uint16_t Driver::PrepareBuffers(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut) {
    if (s_.zoomTableSegment == 0) {
        s_.zoomTableFor = 0xFFFF;
        s_.zoomTableParagraphs = 0;
        if (maxZoom != 1) {
            uint32_t entries = uint32_t{CardFacts::kWidth} * maxZoom;
            if (entries == 0 || entries > 0xFFFF) entries = 32768;
            const uint16_t n = static_cast<uint16_t>(entries / 8 + 1);
            const DosResult r = AllocateTop(m_.dos, n);
            if (!r.ok) {
                m_.memory.WriteByte(statusOut, 8);
                return 0;
            }
            s_.zoomTableSegment = r.segment;
            s_.zoomTableParagraphs = n;
            // Word i holds i: the table maps every offset to itself until SetZoom fills it.
            const uint32_t base = LinearAddress(FarPtr{r.segment, 0});
            for (uint32_t i = 0; i < 8u * n; ++i) {
                m_.memory.WriteLinear(base + 2 * i, static_cast<uint8_t>(i));
                m_.memory.WriteLinear(base + 2 * i + 1, static_cast<uint8_t>(i >> 8));
            }
        }
    }
    ObtainScratch(*this, scratchSegmentOut, statusOut);
    SetNormalMode();
    return 0;
}

uint16_t Driver::OpenDisplay(FarPtr scratchSegmentOut, uint16_t maxZoom, FarPtr statusOut) {
    PrepareBuffers(scratchSegmentOut, maxZoom, statusOut);
    if (s_.graphicsActive == 0xFF) {
        m_.memory.WriteByte(statusOut, 0);
    } else {
        s_.graphicsActive = 0xFF;
        const VideoBios::ModeAndPage current = m_.bios.GetMode();
        s_.savedVideoMode = current.mode;
        s_.savedVideoPage = current.page;
        m_.bios.SetMode(VideoBios::kCardMode);
        s_.planeSelectPort =
            static_cast<uint16_t>(m_.bios.ExtensionQuery(0) + Card::kPlaneSelectOffset);
        ObtainScratch(*this, scratchSegmentOut, statusOut);
    }
    s_.zoom = 1;
    SetNormalMode();
    return 0;
}

void Driver::CloseDisplay() {
    if (s_.graphicsActive != 0) {
        s_.graphicsActive = 0;
        m_.bios.SetMode(s_.savedVideoMode);
        m_.bios.SelectPage(s_.savedVideoPage);
        m_.bios.SetCursorPosition(s_.savedVideoPage, 0, 0);
    }
    ReleaseBuffers();
}

void Driver::ReleaseBuffers() {
    if (s_.zoomTableSegment != 0) {
        m_.dos.Free(s_.zoomTableSegment);
        s_.zoomTableSegment = 0;
        s_.zoomTableParagraphs = 0;
    }
    s_.zoomTableFor = 0xFFFF;
    if (HasScratch()) {
        m_.dos.Free(s_.scratchFirstHalf.segment);
        s_.scratchFirstHalf.segment = 0;
        s_.scratchSecondHalf.segment = 0;
    }
}

}  // namespace sigma400
