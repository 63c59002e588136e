// A quick check of build/sigma400.drv on an emulated 386 (Unicorn): a few far calls made by
// real 16-bit host code, with the image's int 21h, int 10h and OUT served by the platform's
// models. The full engine is the runner's; this proves the image loads, keeps the calling
// convention and reaches host memory, the video BIOS, the plane-select port and the window.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/driver_state.h"
#include "frame/image.h"
#include "frame/slot_table.h"
#include "platform/machine.h"
#include "platform/realmode/image_layout.h"

namespace sigma400 {
namespace {

constexpr uint16_t kHostParagraphs = 0x100;  // the host's code, stack and records
constexpr uint16_t kHostStackTop = 0xFF0;
constexpr uint16_t kHandshake = 0x200;
constexpr uint16_t kOutWords = 0x220;

struct Registers {
    uint16_t ax, dx, sp, ss, ds, es, bp, si, di;
};

class ImageUnderUnicorn : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ifstream in(SIGMA400_IMAGE_FILE, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        ASSERT_GT(file.size(), 0u) << "cannot read " << SIGMA400_IMAGE_FILE;
        std::memcpy(&layout, &file.at(size_t{Word(file, kCardNamePointerOffset + 2)} * 16),
                    sizeof layout);

        ASSERT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &uc), UC_ERR_OK);
        ASSERT_EQ(uc_mem_map_ptr(uc, 0, HostMemory::kSize, UC_PROT_ALL, m->memory.Data()),
                  UC_ERR_OK);
        uc_hook hook;
        ASSERT_EQ(
            uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&Interrupt), this, 1, 0),
            UC_ERR_OK);
        ASSERT_EQ(uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&Out), this, 1, 0,
                              UC_X86_INS_OUT),
                  UC_ERR_OK);

        host = m->dos.Allocate(kHostParagraphs).segment;
        const DosResult block = m->dos.Allocate(layout.residentParagraphs);
        ASSERT_TRUE(block.ok);
        image = block.segment;
        // DOS leaves the block as it found it: beyond the file the image must not rely on
        // zeros.
        for (uint32_t i = 0; i < uint32_t{layout.residentParagraphs} * 16; ++i)
            m->memory.WriteLinear(uint32_t{image} * 16 + i, 0xA5);
        for (size_t i = 0; i < file.size(); ++i)
            m->memory.WriteLinear(uint32_t{image} * 16 + static_cast<uint32_t>(i), file[i]);
        // The loader's one relocation: the CardName pointer's segment.
        const FarPtr cardNameSegment{image, kCardNamePointerOffset + 2};
        m->memory.WriteWord(cardNameSegment,
                            static_cast<uint16_t>(m->memory.ReadWord(cardNameSegment) + image));
    }
    void TearDown() override {
        if (uc != nullptr) uc_close(uc);
    }

    static uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
        return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
    }

    // The host's side of a far call: push the words, CALL FAR, HLT; returns the registers
    // after the call. The host's own registers hold marks that the call must keep.
    Registers Call(uint16_t offset, std::vector<uint16_t> words) {
        std::vector<uint8_t> code;
        for (uint16_t w : words) code.insert(code.end(), {0x68, uint8_t(w), uint8_t(w >> 8)});
        code.insert(code.end(), {0x9A, uint8_t(offset), uint8_t(offset >> 8), uint8_t(image),
                                 uint8_t(image >> 8), 0xF4});
        for (size_t i = 0; i < code.size(); ++i)
            m->memory.WriteByte(FarPtr{host, static_cast<uint16_t>(i)}, code[i]);
        const int values[][2] = {
            {UC_X86_REG_CS, host},    {UC_X86_REG_SS, host},           {UC_X86_REG_DS, host},
            {UC_X86_REG_ES, host},    {UC_X86_REG_ESP, kHostStackTop}, {UC_X86_REG_EBP, 0x1357},
            {UC_X86_REG_ESI, 0x2468}, {UC_X86_REG_EDI, 0x369C},        {UC_X86_REG_EFLAGS, 0x0202}};
        for (const auto& [reg, value] : values) {
            uint32_t v = static_cast<uint32_t>(value);
            uc_reg_write(uc, reg, &v);
        }
        const uint64_t start = uint64_t{host} * 16;
        const uc_err err = uc_emu_start(uc, start, start + code.size() - 1, 0, 100'000'000);
        EXPECT_EQ(err, UC_ERR_OK) << uc_strerror(err);
        Registers r{};
        const std::pair<int, uint16_t*> read[] = {
            {UC_X86_REG_AX, &r.ax}, {UC_X86_REG_DX, &r.dx}, {UC_X86_REG_SP, &r.sp},
            {UC_X86_REG_SS, &r.ss}, {UC_X86_REG_DS, &r.ds}, {UC_X86_REG_ES, &r.es},
            {UC_X86_REG_BP, &r.bp}, {UC_X86_REG_SI, &r.si}, {UC_X86_REG_DI, &r.di}};
        for (const auto& [reg, to] : read) uc_reg_read(uc, reg, to);
        uint32_t ip = 0;
        uc_reg_read(uc, UC_X86_REG_EIP, &ip);
        EXPECT_EQ(ip, code.size() - 1) << "the call did not come back to the host's HLT";
        return r;
    }
    void ExpectHostKept(const Registers& r) {
        EXPECT_EQ(r.sp, kHostStackTop);  // RETF n removed exactly the arguments
        EXPECT_EQ(r.ss, host);
        EXPECT_EQ(r.ds, host);
        EXPECT_EQ(r.es, host);
        EXPECT_EQ(r.bp, 0x1357);
        EXPECT_EQ(r.si, 0x2468);
        EXPECT_EQ(r.di, 0x369C);
    }
    Registers CallSlot(const char* name, std::vector<uint16_t> words) {
        const SlotInfo* s = FindSlot(name);
        const uint16_t entry =
            m->memory.ReadWord(FarPtr{image, uint16_t(kEntryTableOffset + 2 * s->number)});
        const Registers r = Call(entry, std::move(words));
        ExpectHostKept(r);
        return r;
    }
    DriverState State() {
        DriverState s;
        const FarPtr at{static_cast<uint16_t>(image + layout.dataParagraph), 0};
        const auto offset =
            m->memory.ReadWord(Advance(at, offsetof(ImageLayout, driverStateOffset)));
        for (size_t i = 0; i < sizeof s; ++i)
            reinterpret_cast<uint8_t*>(&s)[i] =
                m->memory.ReadByte(Advance(at, static_cast<uint16_t>(offset + i)));
        return s;
    }

    static void Interrupt(uc_engine* uc, uint32_t number, void* user) {
        auto& self = *static_cast<ImageUnderUnicorn*>(user);
        Machine& m = *self.m;
        uint16_t ax, bx, dx, ds, es;
        uc_reg_read(uc, UC_X86_REG_AX, &ax);
        uc_reg_read(uc, UC_X86_REG_BX, &bx);
        uc_reg_read(uc, UC_X86_REG_DX, &dx);
        uc_reg_read(uc, UC_X86_REG_DS, &ds);
        uc_reg_read(uc, UC_X86_REG_ES, &es);
        DosResult r{true};
        if (number == 0x21 && ax >> 8 == 0x48) {
            r = m.dos.Allocate(bx);
        } else if (number == 0x21 && ax >> 8 == 0x49) {
            r = m.dos.Free(es);
        } else if (number == 0x21 && ax >> 8 == 0x4A) {
            r = m.dos.Resize(es, bx);
        } else if (number == 0x21 && ax >> 8 == 0x09) {
            m.dos.PrintString(FarPtr{ds, dx});
            return;
        } else if (number == 0x10) {
            const auto [mode, page] = m.bios.GetMode();
            switch (ax >> 8) {
                case 0x0F:
                    ax = static_cast<uint16_t>(80 << 8 | mode),
                    bx = static_cast<uint16_t>(page << 8 | (bx & 0xFF));
                    break;
                case 0x00:
                    m.bios.SetMode(static_cast<uint8_t>(ax));
                    break;
                case 0x05:
                    m.bios.SelectPage(static_cast<uint8_t>(ax));
                    break;
                case 0x02:
                    m.bios.SetCursorPosition(uint8_t(bx >> 8), uint8_t(dx >> 8), uint8_t(dx));
                    break;
                case 0x8F:
                    ax = m.bios.ExtensionQuery(static_cast<uint8_t>(ax));
                    break;
                default:
                    self.unexpected.push_back(number << 16 | ax);
                    break;
            }
            uc_reg_write(uc, UC_X86_REG_AX, &ax);
            uc_reg_write(uc, UC_X86_REG_BX, &bx);
            return;
        } else {
            self.unexpected.push_back(number << 16 | ax);
            return;
        }
        // DOS: carry and AX (and BX on a refusal) as the service answers.
        uint32_t flags;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
        flags = r.ok ? flags & ~1u : flags | 1u;
        uc_reg_write(uc, UC_X86_REG_EFLAGS, &flags);
        ax = r.ok ? r.segment : static_cast<uint16_t>(r.error);
        uc_reg_write(uc, UC_X86_REG_AX, &ax);
        if (!r.ok) uc_reg_write(uc, UC_X86_REG_BX, &r.largest);
    }
    static void Out(uc_engine*, uint32_t port, int, uint32_t value, void* user) {
        auto& self = *static_cast<ImageUnderUnicorn*>(user);
        self.ports.push_back(static_cast<uint16_t>(port));
        self.m->Out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
    }

    std::unique_ptr<Machine> m = std::make_unique<Machine>();
    uc_engine* uc = nullptr;
    ImageLayout layout{};
    uint16_t host = 0, image = 0;
    std::vector<uint32_t> unexpected;
    std::vector<uint16_t> ports;
};

TEST_F(ImageUnderUnicorn, LoadEntryFillsTheHandshakeShrinksToItsOwnSizeAndSignsOn) {
    m->memory.WriteWord(FarPtr{host, kHandshake + 6}, 0xA55B);
    const Registers r = Call(0, {host, kHandshake});
    ExpectHostKept(r);
    EXPECT_EQ(r.ax, layout.residentParagraphs);
    EXPECT_EQ(m->memory.ReadWord(FarPtr{host, kHandshake}), kInterfaceCode);
    EXPECT_EQ(m->memory.ReadWord(FarPtr{host, kHandshake + 2}), kEntryTableOffset);
    EXPECT_EQ(m->memory.ReadWord(FarPtr{host, kHandshake + 4}), image);
    EXPECT_EQ(m->memory.ReadWord(FarPtr{host, kHandshake + 8}), 16);
    EXPECT_EQ(std::string(m->dos.Console(), m->dos.ConsoleLength()),
              std::string(kSignOnNotice, sizeof kSignOnNotice - 2));
    // The header's CardName pointer leads to the text in the data segment.
    const FarPtr cardName{m->memory.ReadWord(FarPtr{image, 5}),
                          m->memory.ReadWord(FarPtr{image, 3})};
    EXPECT_EQ(cardName.segment, image + layout.dataParagraph);
    for (size_t i = 0; i < sizeof kCardName; ++i)
        EXPECT_EQ(m->memory.ReadByte(Advance(cardName, uint16_t(i))), uint8_t(kCardName[i]));
    EXPECT_EQ(State().codeSegment, image);
    EXPECT_TRUE(unexpected.empty());
}

// Results in AL, AX and DX:AX, writes through the host's far pointers, the video BIOS, the
// port and the window at B800h, and the state where the layout record says.
TEST_F(ImageUnderUnicorn, SlotsAnswerInTheirRegistersAndDrawThroughTheWindow) {
    m->memory.WriteWord(FarPtr{host, kHandshake + 6}, 0xA55A);
    ExpectHostKept(Call(0, {host, kHandshake}));

    const uint16_t out = kOutWords;
    EXPECT_EQ(CallSlot("OpenDisplay", {host, out, 1, host, uint16_t(out + 2)}).ax, 0);
    EXPECT_EQ(m->memory.ReadByte(FarPtr{host, uint16_t(out + 2)}), 0);  // status
    const uint16_t scratch = m->memory.ReadWord(FarPtr{host, out});
    EXPECT_NE(scratch, 0);
    EXPECT_EQ(m->bios.GetMode().mode, VideoBios::kCardMode);

    const Registers far = CallSlot("GetScratchBuffer", {});
    EXPECT_EQ(far.dx, scratch);
    EXPECT_EQ(far.ax, 0);

    CallSlot("GetScreenLimits", {host, out, host, uint16_t(out + 2)});
    EXPECT_EQ(m->memory.ReadWord(FarPtr{host, out}), 639);
    EXPECT_EQ(m->memory.ReadWord(FarPtr{host, uint16_t(out + 2)}), 399);

    CallSlot("SetColour", {5});
    EXPECT_EQ(CallSlot("GetColour", {}).ax & 0xFF, 5);

    CallSlot("SetWindow", {0, 0, 639, 399});
    CallSlot("FillRect", {8, 0, 23, 0});
    // Every plane shows through the same window here: the bytes are in the memory under
    // B800h (HostMemory's own far reads would show the card's plane there).
    const uint8_t* window = m->memory.Data() + HostMemory::kWindowBase;
    EXPECT_EQ(window[1], 0xFF);
    EXPECT_EQ(window[2], 0xFF);
    EXPECT_EQ(window[0], 0);
    EXPECT_EQ(window[3], 0);
    ASSERT_FALSE(ports.empty());
    for (uint16_t port : ports) EXPECT_EQ(port, Card::kDefaultIoBase + Card::kPlaneSelectOffset);

    const DriverState s = State();
    EXPECT_EQ(s.colour, 5);
    EXPECT_EQ(s.graphicsActive, 0xFF);
    EXPECT_EQ(s.windowXMax, 639);
    EXPECT_EQ(s.scratchFirstHalf.segment, scratch);
    EXPECT_TRUE(unexpected.empty());
}

// A host that draws before OpenDisplay: the driver knows no plane-select port yet and makes
// no OUT at all, rather than one to port 0, the DMA controller's on a PC.
TEST_F(ImageUnderUnicorn, DrawingBeforeOpenDisplayMakesNoOut) {
    m->memory.WriteWord(FarPtr{host, kHandshake + 6}, 0xA55A);
    ExpectHostKept(Call(0, {host, kHandshake}));
    CallSlot("SetWindow", {0, 0, 639, 399});
    CallSlot("FillRect", {8, 0, 23, 0});
    CallSlot("Line", {0, 5, 100, 5});
    EXPECT_TRUE(ports.empty());
    EXPECT_TRUE(unexpected.empty());
    const uint16_t out = kOutWords;
    CallSlot("OpenDisplay", {host, out, 1, host, uint16_t(out + 2)});
    CallSlot("FillRect", {8, 0, 23, 0});
    ASSERT_FALSE(ports.empty());
    for (uint16_t port : ports) EXPECT_EQ(port, Card::kDefaultIoBase + Card::kPlaneSelectOffset);
}

// Every slot of the table, called once from the 16-bit host with small arguments of its
// kinds: each removes exactly its bytes with RETF n and returns with the host's registers.
TEST_F(ImageUnderUnicorn, EverySlotKeepsTheHostsStackAndRegisters) {
    m->memory.WriteWord(FarPtr{host, kHandshake + 6}, 0xA55A);
    ExpectHostKept(Call(0, {host, kHandshake}));
    CallSlot("OpenDisplay", {host, kOutWords, 2, host, uint16_t(kOutWords + 2)});
    // Host data for the pointer arguments: texts, a point list, image bytes.
    const uint16_t counted = 0x300, zero = 0x310, points = 0x320, bits = 0x340;
    const uint8_t text[] = {2, 'A', 'B'};
    for (uint16_t i = 0; i < sizeof text; ++i)
        m->memory.WriteByte(FarPtr{host, uint16_t(counted + i)}, text[i]);
    for (uint16_t i = 0; i < 2; ++i)
        m->memory.WriteByte(FarPtr{host, uint16_t(zero + i)}, text[1 + i]);
    for (uint16_t i = 0; i < 16; ++i)
        m->memory.WriteWord(FarPtr{host, uint16_t(points + 2 * i)}, 4 + i);
    for (uint16_t i = 0; i < 64; ++i)
        m->memory.WriteByte(FarPtr{host, uint16_t(bits + i)}, uint8_t(0x5A ^ i));

    for (const SlotInfo& slot : kSlots) {
        SCOPED_TRACE(slot.name);
        std::vector<uint16_t> words;
        uint16_t out = kOutWords;
        for (uint8_t a = 0; a < slot.argCount; ++a) {
            const ArgKind kind = slot.args[a].kind;
            const uint16_t at = kind == ArgKind::TextCounted ? counted
                                : kind == ArgKind::TextZero  ? zero
                                : kind == ArgKind::Points    ? points
                                : kind == ArgKind::Bits      ? bits
                                                             : out;
            if (IsOutPointer(kind)) out = static_cast<uint16_t>(out + 8);
            if (IsFarPointer(kind)) {
                words.push_back(host);
                words.push_back(at);
            } else {
                words.push_back(kind == ArgKind::Byte ? 1 : 3);
            }
        }
        ASSERT_EQ(words.size() * 2, slot.bytes);
        CallSlot(slot.name, words);
    }
    EXPECT_TRUE(unexpected.empty());
    for (uint16_t port : ports) EXPECT_EQ(port, Card::kDefaultIoBase + Card::kPlaneSelectOffset);
}

}  // namespace
}  // namespace sigma400
