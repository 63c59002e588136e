// The x86 engine: the 16-bit image on Unicorn's emulated x86 CPU in real mode.
//
// Host memory is the CPU's memory (the same 1 MiB of bytes, mapped, not copied), so the
// runner places data and reads results exactly as for the native engine. Each call is made
// by a small piece of 16-bit host code that pushes the argument words and executes a far
// call through a pointer; the run stops when the call returns to the HLT behind it. What
// the image reaches out to goes to the machine's models: int 21h to Dos, int 10h to
// VideoBios, the OUT to the plane-select port to Card, whose selected plane is what the
// B800h window shows. Anything else the image does that a real machine would not answer
// (another interrupt or port, an IN, a CPU exception, a runaway loop) ends the call as a
// fault, as does a return with the host's stack or registers changed.
#include <unicorn/unicorn.h>

#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "host/engine_x86.h"
#include "host/script.h"

#include "platform/sanitizers.h"
#if defined(SIGMA400_ASAN)
// Unicorn 2.0.1 keeps a code bitmap for every page it has invalidated translations of and
// does not free it when the engine closes. The leak is the library's, not this program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libunicorn.so\n";
}
#endif

namespace sigma400::cli {

namespace {

// The host's own code, data and stack: upper memory that nothing of the native layout uses
// (above conventional memory, the card's window and the runner's large data segment). The
// area is cleared after every call, so host memory reads as on the native engine.
constexpr uint16_t kHostSegment = 0xD000;
// The stack lies in another 4 KB page than the code: the emulator retranslates the code of
// a page that is written to, which every push would otherwise cause.
constexpr uint16_t kHostAreaBytes = 0x2000;
constexpr uint16_t kHostStackTop = kHostAreaBytes;  // SP before the pushes
constexpr uint16_t kHostStackBytes = 0x0400;
constexpr uint16_t kTargetOffset = 0x003A;  // the far pointer called: offset, segment
constexpr uint16_t kKeptSiOffset = 0x003E;  // SI for the call (the loop uses SI)
constexpr uint16_t kCountOffset = 0x0040;   // the number of argument words
constexpr uint16_t kArgsOffset = 0x0042;    // the argument words, first pushed first
constexpr size_t kMaxArgs = 16;
constexpr uint16_t kHaltOffset = 0x0016;
constexpr uint16_t kHostDataEnd = 0x0080;  // the end of the code and the words it reads

// mov cx,[count]; mov si,args; next: jcxz call; lodsw; push ax; dec cx; jmp next;
// call: mov si,[keptSi]; call far [target]; hlt
constexpr uint8_t kHostCode[] = {
    0x8B, 0x0E, 0x40, 0x00,  // 0000 mov cx, [0040h]
    0xBE, 0x42, 0x00,        // 0004 mov si, 0042h
    0xE3, 0x05,              // 0007 jcxz 000Eh
    0xAD,                    // 0009 lodsw
    0x50,                    // 000A push ax
    0x49,                    // 000B dec cx
    0xEB, 0xF9,              // 000C jmp 0007h
    0x8B, 0x36, 0x3E, 0x00,  // 000E mov si, [003Eh]
    0xFF, 0x1E, 0x3A, 0x00,  // 0012 call far [003Ah]
    0xF4,                    // 0016 hlt
};
static_assert(sizeof(kHostCode) == kHaltOffset + 1);
static_assert(kArgsOffset + 2 * kMaxArgs <= kHostDataEnd &&
              kHostStackTop - kHostStackBytes >= 0x1000);

constexpr uint32_t kWindowBase = uint32_t{Card::kWindowSegment} << 4;
constexpr uint32_t kWindowEnd = kWindowBase + Card::kPlaneBytes;
constexpr uint32_t kOneMiB = HostMemory::kSize;
// Real-mode addresses reach 64 KB - 16 bytes past 1 MiB (FFFF:FFFF); on a machine whose
// address line 20 is masked they wrap to the bottom of memory, as HostMemory's do.
constexpr uint32_t kWrapBytes = 0x10000;

constexpr uint16_t kFlagsIf = 0x0200;
constexpr uint16_t kFlagsReserved = 0x0002;
constexpr uint16_t kFlagsCarry = 0x0001;

std::string Hex(uint32_t v, int digits = 4) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
    return s + "h";
}

class X86Engine final : public Engine {
  public:
    X86Engine(const EngineOptions& options, Machine& machine, DriverImage image)
        : options_(options), m_(machine), image_(std::move(image)) {}

    ~X86Engine() override {
        if (uc_) uc_close(uc_);
    }

    bool Open(std::string* why) {
        uc_err e = uc_open(UC_ARCH_X86, UC_MODE_16, &uc_);
        uint8_t* mem = m_.memory.Data();
        if (e == UC_ERR_OK) e = uc_mem_map_ptr(uc_, 0, kWindowBase, UC_PROT_ALL, mem);
        if (e == UC_ERR_OK)
            e = uc_mmio_map(uc_, kWindowBase, Card::kPlaneBytes, ReadWindow, this, WriteWindow,
                            this);
        if (e == UC_ERR_OK)
            e = uc_mem_map_ptr(uc_, kWindowEnd, kOneMiB - kWindowEnd, UC_PROT_ALL,
                               mem + kWindowEnd);
        if (e == UC_ERR_OK) e = uc_mem_map_ptr(uc_, kOneMiB, kWrapBytes, UC_PROT_ALL, mem);
        uc_hook h;
        if (e == UC_ERR_OK)
            e = uc_hook_add(uc_, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(OnBlock), this, 1, 0);
        if (e == UC_ERR_OK)
            e = uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(OnInterrupt), this, 1,
                            0);
        if (e == UC_ERR_OK)
            e = uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(OnOut), this, 1, 0,
                            UC_X86_INS_OUT);
        if (e == UC_ERR_OK)
            e = uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(OnIn), this, 1, 0,
                            UC_X86_INS_IN);
        if (e != UC_ERR_OK) {
            *why = std::string("the x86 emulator could not be set up: ") + uc_strerror(e);
            return false;
        }
        return true;
    }

    uint16_t ResidentParagraphs() const override { return image_.layout.residentParagraphs; }

    void Load(uint16_t segment) override {
        segment_ = segment;
        const uint32_t base = LinearAddress(FarPtr{segment, 0});
        const uint32_t resident = uint32_t{image_.layout.residentParagraphs} * 16u;
        for (uint32_t i = 0; i < resident; ++i)
            m_.memory.WriteLinear(base + i, i < image_.bytes.size() ? image_.bytes[i] : 0);
        // The loader's one relocation: CardName's segment, relative to the image's start.
        const FarPtr cardSegment{segment, kCardNamePointerOffset + 2};
        m_.memory.WriteWord(cardSegment,
                            static_cast<uint16_t>(m_.memory.ReadWord(cardSegment) + segment));
        imageBase_ = base;
        imageBytes_ = resident;
    }

    CallStatus FarCall(FarPtr target, const uint16_t* words, size_t count, ResultKind kind,
                       SlotResult* result, std::string* why) override;

    bool CountsInstructions() const override { return options_.countInstructions; }
    uint64_t LastInstructions() const override { return inImage_; }

    // The image's own DriverState, where its layout record in memory says: the image may
    // place the state only when it runs (LoadEntry then writes the offset into the record).
    DriverState State() const override {
        DriverState s;
        const FarPtr record{DataSegment(), 0};
        const uint16_t offset =
            m_.memory.ReadWord(Advance(record, offsetof(ImageLayout, driverStateOffset)));
        const uint32_t at = LinearAddress(FarPtr{DataSegment(), offset});
        auto* bytes = reinterpret_cast<uint8_t*>(&s);
        for (size_t i = 0; i < sizeof s; ++i)
            bytes[i] = m_.memory.ReadLinear(at + static_cast<uint32_t>(i));
        return s;
    }

  private:
    uint16_t DataSegment() const {
        return static_cast<uint16_t>(segment_ + image_.layout.dataParagraph);
    }

    // The window is the card's selected plane itself: every access the image makes to
    // B800:0000-7FFF reaches the card model, little-endian byte by byte, so a plane switch
    // costs nothing and the bytes of host memory under the window stay untouched, as on the
    // native engine.
    static uint64_t ReadWindow(uc_engine*, uint64_t offset, unsigned size, void* self) {
        const uint8_t* plane = static_cast<X86Engine*>(self)->m_.card.Window();
        uint64_t v = 0;
        for (unsigned i = 0; i < size && offset + i < Card::kPlaneBytes; ++i)
            v |= uint64_t{plane[offset + i]} << (8 * i);
        return v;
    }
    static void WriteWindow(uc_engine*, uint64_t offset, unsigned size, uint64_t value,
                            void* self) {
        uint8_t* plane = static_cast<X86Engine*>(self)->m_.card.Window();
        for (unsigned i = 0; i < size && offset + i < Card::kPlaneBytes; ++i)
            plane[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }

    void Fail(std::string why) {
        if (fault_.empty()) fault_ = std::move(why);
        uc_emu_stop(uc_);
    }

    uint16_t Reg(int r) const {
        uint16_t v = 0;
        uc_reg_read(uc_, r, &v);
        return v;
    }
    void SetReg(int r, uint16_t v) { uc_reg_write(uc_, r, &v); }
    void SetCarry(bool carry) {
        uint32_t flags = 0;
        uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags);
        flags = carry ? (flags | kFlagsCarry) : (flags & ~uint32_t{kFlagsCarry});
        uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
    }
    std::string Place() const { return Hex(Reg(UC_X86_REG_CS)) + ":" + Hex(Reg(UC_X86_REG_IP)); }

    // Counting by translated block, not by instruction: a hook per instruction costs the
    // emulator a call for each one. A block runs whole unless the CPU faults inside it, which
    // ends the call anyway; its instruction count comes from the emulator's block cache.
    static void OnBlock(uc_engine* uc, uint64_t address, uint32_t size, void* self) {
        auto* e = static_cast<X86Engine*>(self);
        uint16_t& icount = e->blockInstructions_[address << 16 | size];
        if (icount == 0) {
            uc_tb tb{};
            icount =
                uc_ctl_request_cache(uc, address, &tb) == UC_ERR_OK && tb.icount ? tb.icount : 1;
        }
        if (address - e->imageBase_ < e->imageBytes_) e->inImage_ += icount;
        e->executed_ += icount;
        if (e->executed_ > e->options_.instructionLimit)
            e->Fail("the call ran away: more than " + std::to_string(e->options_.instructionLimit) +
                    " instructions");
        else if (!e->fault_.empty())
            uc_emu_stop(e->uc_);  // a fault found where the CPU could not be stopped
    }

    static void OnInterrupt(uc_engine*, uint32_t number, void* self) {
        static_cast<X86Engine*>(self)->Interrupt(number);
    }
    void Interrupt(uint32_t number);
    bool Dos21();
    bool Video10();

    // IN and OUT hooks see a stale instruction pointer and must not stop the CPU: a fault
    // found here is recorded, and the code hook stops at the next instruction.
    static void OnOut(uc_engine*, uint32_t port, int size, uint32_t value, void* self) {
        auto* e = static_cast<X86Engine*>(self);
        // The one port the driver writes is the plane-select port its state names; before
        // OpenDisplay has found the card the driver writes none.
        const uint16_t select = e->State().planeSelectPort;
        if (port != select || size != 1) {
            if (e->fault_.empty())
                e->fault_ = "an OUT of " + std::to_string(size * 8) + " bits to port " + Hex(port) +
                            ", which is not the plane-select port " + Hex(select);
            return;
        }
        e->m_.Out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
    }
    static uint32_t OnIn(uc_engine*, uint32_t port, int, void* self) {
        auto* e = static_cast<X86Engine*>(self);
        if (e->fault_.empty()) e->fault_ = "an IN from port " + Hex(port) + ", which nothing reads";
        return 0xFFFFFFFFu;
    }

    EngineOptions options_;
    Machine& m_;
    DriverImage image_;
    uc_engine* uc_ = nullptr;
    uint16_t segment_ = 0;
    uint32_t imageBase_ = 0;
    uint32_t imageBytes_ = 0;
    uint64_t executed_ = 0;  // every instruction of the call, the host's own included
    uint64_t inImage_ = 0;   // the image's
    uint16_t callCount_ = 0;
    std::string fault_;
    std::unordered_map<uint64_t, uint16_t> blockInstructions_;  // by address and size
};

void X86Engine::Interrupt(uint32_t number) {
    if (number == 0x21 || number == 0x10) {
        if (number == 0x21 ? Dos21() : Video10()) return;
        Fail("int " + Hex(number, 2) + " function " + Hex(Reg(UC_X86_REG_AH), 2) +
             ", which this machine does not serve, at " + Place());
    } else if (number < 0x20) {
        Fail("CPU exception " + std::to_string(number) + " at " + Place());
    } else {
        Fail("int " + Hex(number, 2) + ", which nothing on this machine answers, at " + Place());
    }
}

bool X86Engine::Dos21() {
    const auto function = static_cast<uint8_t>(Reg(UC_X86_REG_AH));
    Dos& dos = m_.dos;
    DosResult r;
    switch (function) {
        case 0x09:
            dos.PrintString(FarPtr{Reg(UC_X86_REG_DS), Reg(UC_X86_REG_DX)});
            return true;
        case 0x48:
            r = dos.Allocate(Reg(UC_X86_REG_BX));
            break;
        case 0x49:
            r = dos.Free(Reg(UC_X86_REG_ES));
            break;
        case 0x4A:
            r = dos.Resize(Reg(UC_X86_REG_ES), Reg(UC_X86_REG_BX));
            break;
        default:
            return false;
    }
    SetCarry(!r.ok);
    if (!r.ok) {
        SetReg(UC_X86_REG_AX, static_cast<uint16_t>(r.error));
        if (r.error == DosError::InsufficientMemory) SetReg(UC_X86_REG_BX, r.largest);
    } else if (function == 0x48) {
        SetReg(UC_X86_REG_AX, r.segment);
    }
    return true;
}

bool X86Engine::Video10() {
    const uint16_t ax = Reg(UC_X86_REG_AX);
    const auto al = static_cast<uint8_t>(ax);
    const uint16_t bx = Reg(UC_X86_REG_BX);
    const uint16_t dx = Reg(UC_X86_REG_DX);
    VideoBios& bios = m_.bios;
    switch (ax >> 8) {
        case 0x0F: {
            const VideoBios::ModeAndPage mp = bios.GetMode();
            SetReg(UC_X86_REG_AX, static_cast<uint16_t>(80 << 8 | mp.mode));
            SetReg(UC_X86_REG_BX, static_cast<uint16_t>(mp.page << 8 | (bx & 0xFF)));
            return true;
        }
        case 0x00:
            bios.SetMode(al);
            return true;
        case 0x05:
            bios.SelectPage(al);
            return true;
        case 0x02:
            bios.SetCursorPosition(static_cast<uint8_t>(bx >> 8), static_cast<uint8_t>(dx >> 8),
                                   static_cast<uint8_t>(dx));
            return true;
        case 0x8F:
            SetReg(UC_X86_REG_AX, bios.ExtensionQuery(al));
            return true;
        default:
            return false;
    }
}

CallStatus X86Engine::FarCall(FarPtr target, const uint16_t* words, size_t count, ResultKind kind,
                              SlotResult* result, std::string* why) {
    if (count > kMaxArgs) {
        *why = "more argument words than the host code pushes";
        return CallStatus::Refused;
    }
    HostMemory& mem = m_.memory;
    const FarPtr host{kHostSegment, 0};
    for (uint16_t i = 0; i < sizeof kHostCode; ++i) mem.WriteByte(Advance(host, i), kHostCode[i]);
    mem.WriteWord(Advance(host, kTargetOffset), target.offset);
    mem.WriteWord(Advance(host, kTargetOffset + 2), target.segment);
    mem.WriteWord(Advance(host, kCountOffset), static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i)
        mem.WriteWord(Advance(host, static_cast<uint16_t>(kArgsOffset + 2 * i)), words[i]);

    // Registers a host keeps across the call; they differ from call to call, so that a
    // driver restoring fixed values instead of the host's is caught.
    ++callCount_;
    const auto keptSi = static_cast<uint16_t>(0x5100 + callCount_);
    const auto keptDi = static_cast<uint16_t>(0xD100 + callCount_);
    const auto keptBp = static_cast<uint16_t>(0xB100 + callCount_);
    mem.WriteWord(Advance(host, kKeptSiOffset), keptSi);
    for (int r : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS})
        SetReg(r, kHostSegment);
    SetReg(UC_X86_REG_SP, kHostStackTop);
    SetReg(UC_X86_REG_DI, keptDi);
    SetReg(UC_X86_REG_BP, keptBp);
    for (int r :
         {UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX, UC_X86_REG_FS, UC_X86_REG_GS})
        SetReg(r, 0);
    const uint32_t flags = kFlagsIf | kFlagsReserved;  // interrupts on, DF clear
    uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
    uint32_t zero = 0;
    uc_reg_write(uc_, UC_X86_REG_ESP, &zero);  // the high half of ESP
    SetReg(UC_X86_REG_SP, kHostStackTop);

    fault_.clear();
    executed_ = 0;
    inImage_ = 0;
    const uint32_t begin = LinearAddress(host);
    const uc_err e = uc_emu_start(uc_, begin, begin + kHaltOffset, 0, 0);
    // The host's area reads as on the native engine, where it is not used.
    std::memset(mem.Data() + LinearAddress(host), 0, kHostDataEnd);
    std::memset(mem.Data() + LinearAddress(host) + kHostStackTop - kHostStackBytes, 0,
                kHostStackBytes);

    const uint16_t cs = Reg(UC_X86_REG_CS);
    const uint16_t ip = Reg(UC_X86_REG_IP);
    if (fault_.empty() && e != UC_ERR_OK) fault_ = std::string(uc_strerror(e)) + " at " + Place();
    if (fault_.empty() && (cs != kHostSegment || ip != kHaltOffset))
        fault_ = "the CPU stopped at " + Place() + " before the call returned";
    if (fault_.empty()) {
        struct Kept {
            const char* name;
            int reg;
            uint16_t value;
        };
        const Kept kept[] = {
            {"SP", UC_X86_REG_SP, kHostStackTop}, {"SS", UC_X86_REG_SS, kHostSegment},
            {"DS", UC_X86_REG_DS, kHostSegment},  {"BP", UC_X86_REG_BP, keptBp},
            {"SI", UC_X86_REG_SI, keptSi},        {"DI", UC_X86_REG_DI, keptDi}};
        for (const Kept& k : kept) {
            const uint16_t now = Reg(k.reg);
            if (now == k.value) continue;
            fault_ = std::string("the call returned with ") + k.name + " " + Hex(now) +
                     ", the host's was " + Hex(k.value);
            if (k.reg == UC_X86_REG_SP)
                fault_ += " (" + std::to_string(count * 2) + " argument bytes pushed)";
            break;
        }
    }
    if (!fault_.empty()) {
        *why = fault_;
        return CallStatus::Fault;
    }
    // The host code's own instructions are not the call's.
    const uint16_t ax = Reg(UC_X86_REG_AX);
    result->kind = kind;
    result->value = ax;  // a byte result's AH is dropped by the runner's CallSlot
    result->pointer = FarPtr{Reg(UC_X86_REG_DX), ax};
    return CallStatus::Done;
}

}  // namespace

std::unique_ptr<Engine> MakeX86Engine(const EngineOptions& options, Machine& machine,
                                      std::string* why) {
    const std::string path = options.imagePath.empty() ? DefaultImagePath() : options.imagePath;
    std::string unread;
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, kMaxImageBytes, &unread);
    if (!bytes) {
        *why = "cannot read the driver image '" + path + "': " + unread;
        // The default image is the build's, beside the command: say how to make it.
        if (options.imagePath.empty()) {
            const size_t slash = path.rfind('/');
            *why += "; the build makes it: cmake --build " +
                    (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
                    " --target sigma400_image";
        }
        return nullptr;
    }
    std::string reason;
    std::optional<DriverImage> image = ReadDriverImage(*bytes, &reason);
    if (!image) {
        *why = "the driver image '" + path + "' cannot be loaded: " + reason;
        return nullptr;
    }
    auto engine = std::make_unique<X86Engine>(options, machine, std::move(*image));
    if (!engine->Open(why)) return nullptr;
    return engine;
}

}  // namespace sigma400::cli
