// The x86 engine: the 16-bit image on Unicorn's emulated x86 CPU in real mode.
//
// Host memory is the CPU's memory (the same 1 MiB of bytes, mapped, not copied), so the
// runner places data and reads results exactly as for the native engine. Each call is made
// by a small piece of 16-bit host code that pushes the argument words and executes a far
// call through a pointer; the run stops when the call returns to the HLT behind it. What
// the image reaches out to goes to the machine's models: int 21h to Dos, int 10h to
// VideoBios, the OUT to the plane-select port to Card, whose selected plane is what the
// B800h window shows. Anything else the image does that a real machine would not answer
// (another interrupt or port, an IN, a CPU exception, a runaway loop, an access past the end
// of a segment, which a 386 faults on and the emulator lets through) ends the call as a
// fault, as does a return with the host's stack or registers changed, or with the image's
// own stack used to its end.
#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "host/engines/x86/engine_x86.h"
#include "host/engines/x86/x86_host_code.h"
#include "host/engines/x86/x86_segment_check.h"
#include "host/memory/upper_memory.h"

#include "platform/sanitizers.h"
#if defined(SIGMA400_ASAN)
// Leaks that are the emulator's, not this program's: Unicorn 2.0.1 keeps a code bitmap for
// every page it has invalidated translations of and does not free it when the engine closes
// (the machine's shared library); 2.1.1, linked statically, frees its array of unmapped
// regions but not the array's own header (32 bytes an engine, made by g_array_new).
// Exported, as the sanitizer's runtime finds them by name; quiet, as the runs' standard error is
// compared with the native engine's.
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions() {
    return "leak:libunicorn.so\nleak:g_array_new\n";
}
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

// The code hook's trampoline. Unicorn 2.1.1, the build's own, calls a lone code hook straight
// from its generated code (an inline hook), where RBP holds the address of its CPU state
// (TCG's env register on x86-64 hosts): the trampoline passes that address on as a fifth
// argument. The engine adds no other code hook, nor asks Unicorn to count instructions (which
// would add one of its own): with two, Unicorn calls them through a helper, where RBP is not
// its state. CodeWithState checks the address against uc_reg_read before it trusts it. Any
// other emulator or host calls the plain hook, which reads the registers through uc_reg_read.
#if defined(__x86_64__) && UC_API_MAJOR == 2 && UC_API_MINOR == 1 && UC_API_PATCH == 1
#define SIGMA400_CODE_HOOK_WITH_STATE 1
extern "C" void sigma400_x86_code_hook(uc_engine*, uint64_t, uint32_t, void*);
extern "C" void sigma400_x86_code_with_state(uc_engine*, uint64_t, uint32_t, void*,
                                             const uint64_t*);
asm(".text\n"
    ".p2align 4\n"
    ".type sigma400_x86_code_hook, @function\n"
    "sigma400_x86_code_hook:\n"
    "    movq %rbp, %r8\n"
    "    jmp sigma400_x86_code_with_state\n"
    ".size sigma400_x86_code_hook, . - sigma400_x86_code_hook\n");
#endif

namespace sigma400::host {

namespace {

// Unicorn 2.1 lets a hook fill its address translation, which maps the window onto the
// selected plane as memory; before it, the window is a device (see PlaneSelected).
#define SIGMA400_WINDOW_AS_MEMORY (UC_API_MAJOR > 2 || UC_API_MINOR >= 1)

constexpr uint32_t kWindowBase = HostMemory::kWindowBase;
constexpr uint32_t kOneMiB = HostMemory::kSize;
// Real-mode addresses reach 64 KB - 16 bytes past 1 MiB (FFFF:FFFF); on a machine whose
// address line 20 is masked they wrap to the bottom of memory, as HostMemory's do.
constexpr uint32_t kWrapBytes = 0x10000;
#if SIGMA400_WINDOW_AS_MEMORY
// The window's 32 KB as whole pages, and where the planes are mapped, past the wrap.
constexpr uint32_t kWindowPages = 0x8000;
constexpr uint32_t kPageBytes = 0x1000;  // the emulator's page: its translations' unit
constexpr uint32_t kWindowPageEnd = kWindowBase + kWindowPages;
constexpr uint64_t kPlanesAt = 0x200000;
static_assert(Card::kGuardBytes >= kWindowPages - Card::kPlaneBytes,
              "the window's pages end inside the guard band behind each plane");
#else
constexpr uint32_t kWindowEnd = kWindowBase + HostMemory::kWindowBytes;
#endif

constexpr FarPtr kHostCodeAt{kX86HostSegment, 0};
constexpr uint32_t kHaltAddress = kX86HostCode.begin + kX86HostProgram.haltOffset;

constexpr uint32_t kFlagsIf = 0x0200;
constexpr uint32_t kFlagsDirection = 0x0400;
constexpr uint32_t kFlagsReserved = 0x0002;
constexpr uint32_t kFlagsCarry = 0x0001;

// The image's stack, below the top of its data segment, is filled with this byte where no
// call has been; a call's depth is where the fill begins again.
constexpr uint8_t kStackFill = 0xA5;
constexpr uint32_t kStackFillRun = 16;  // fill bytes in a row that mark untouched stack

std::string Hex(uint32_t v, int digits = 4) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
    return s + "h";
}

// The offset of the plane-select port in the DriverState, measured on an object: the OUT
// hook reads that one word of the image's state.
uint16_t PlaneSelectPortOffset() {
    static const DriverState s;
    return static_cast<uint16_t>(reinterpret_cast<const char*>(&s.planeSelectPort) -
                                 reinterpret_cast<const char*>(&s));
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
        uc_hook h;
#if SIGMA400_WINDOW_AS_MEMORY
        // Host memory below and above the window, the planes where the window's translation
        // puts them (OnTlbFill), and the addresses past 1 MiB.
        if (e == UC_ERR_OK) e = uc_ctl_tlb_mode(uc_, UC_TLB_VIRTUAL);
        if (e == UC_ERR_OK) e = uc_mem_map_ptr(uc_, 0, kWindowBase, UC_PROT_ALL, mem);
        if (e == UC_ERR_OK)
            e = uc_mem_map_ptr(uc_, kWindowPageEnd, kOneMiB - kWindowPageEnd, UC_PROT_ALL,
                               mem + kWindowPageEnd);
        for (int p = 0; p < Card::kPlanes && e == UC_ERR_OK; ++p)
            e = uc_mem_map_ptr(uc_, PlaneAddress(p), kWindowPages, UC_PROT_READ | UC_PROT_WRITE,
                               m_.card.Plane(p));
        if (e == UC_ERR_OK)
            e = uc_hook_add(uc_, &h, UC_HOOK_TLB_FILL, reinterpret_cast<void*>(OnTlbFill), this, 1,
                            0);
        plane_ = m_.card.SelectedPlane();
#else
        if (e == UC_ERR_OK) e = uc_mem_map_ptr(uc_, 0, kWindowBase, UC_PROT_ALL, mem);
        if (e == UC_ERR_OK)
            e = uc_mmio_map(uc_, kWindowBase, HostMemory::kWindowBytes, ReadWindow, this,
                            WriteWindow, this);
        if (e == UC_ERR_OK)
            e = uc_mem_map_ptr(uc_, kWindowEnd, kOneMiB - kWindowEnd, UC_PROT_ALL,
                               mem + kWindowEnd);
#endif
        if (e == UC_ERR_OK) e = uc_mem_map_ptr(uc_, kOneMiB, kWrapBytes, UC_PROT_ALL, mem);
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
        return !options_.x86.checkSegmentEnds || segments_.Open(why);
    }

    uint16_t ResidentParagraphs() const override {
        return image_.layout.residentParagraphs;
    }

    void Load(uint16_t segment) override {
        segment_ = segment;
        const uint32_t base = LinearAddress(FarPtr{segment, 0});
        const uint32_t resident = uint32_t{image_.layout.residentParagraphs} * 16u;
        const uint32_t file = static_cast<uint32_t>(image_.bytes.size());
        // What the file does not hold is the image's to clear; the fill shows how deep the
        // stack at its top has been used.
        for (uint32_t i = 0; i < resident; ++i)
            m_.memory.WriteLinear(base + i, i < file ? image_.bytes[i] : kStackFill);
        // The loader's one relocation: CardName's segment, relative to the image's start.
        const FarPtr cardSegment{segment, kCardNamePointerOffset + 2};
        m_.memory.WriteWord(cardSegment,
                            static_cast<uint16_t>(m_.memory.ReadWord(cardSegment) + segment));
        imageBase_ = base;
        imageBytes_ = resident;
        codeBytes_ = std::min<uint32_t>(uint32_t{image_.layout.dataParagraph} * 16u, resident);
        blocks_.assign(codeBytes_, 0);
        uninitialised_ = base + file;
        stackTop_ = base + resident;
        stackFloor_ = 0;
        // One code hook over the whole of the image's code, though only about 43% of the
        // instructions it runs reach memory in a way that can pass a segment's end: the
        // emulator calls a lone code hook straight from its generated code (which is what
        // the trampoline relies on), but walks its whole list of code hooks for each hooked
        // instruction once there are more, so hooks on the ranges that need the check cost
        // more than they save (on 50,000 random Line calls with Unicorn 2.0.1, 7.5 s with
        // this one hook; 9.7 s with 8 ranges, 14.7 s with 32, 49 s with the 201 runs of
        // checked instructions those calls execute).
        if (options_.x86.checkSegmentEnds && codeBytes_ > 0) {
            segments_.Cover(base, codeBytes_);
            uc_hook h;
            uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void*>(CodeHook()), this, base,
                        base + codeBytes_ - 1);
        }
    }

    CallStatus FarCall(FarPtr target, const uint16_t* words, size_t count, ResultKind kind,
                       SlotResult* result, std::string* why) override;

    bool CountsInstructions() const override {
        return options_.x86.countInstructions;
    }
    uint64_t LastInstructions() const override {
        return inImage_;
    }

    StackUse Stack() const override {
        return stack_;
    }

    // The image's own DriverState, where its layout record in memory says: the image may
    // place the state only when it runs (LoadEntry then writes the offset into the record).
    DriverState State() const override {
        DriverState s;
        const uint32_t at = StateAddress();
        auto* bytes = reinterpret_cast<uint8_t*>(&s);
        for (size_t i = 0; i < sizeof s; ++i)
            bytes[i] = m_.memory.ReadLinear(at + static_cast<uint32_t>(i));
        return s;
    }

  private:
    uint16_t DataSegment() const {
        return static_cast<uint16_t>(segment_ + image_.layout.dataParagraph);
    }
    uint32_t StateAddress() const {
        const FarPtr record{DataSegment(), 0};
        const uint16_t offset =
            m_.memory.ReadWord(Advance(record, offsetof(ImageLayout, driverStateOffset)));
        return LinearAddress(FarPtr{DataSegment(), offset});
    }

#if SIGMA400_WINDOW_AS_MEMORY
    // The window is the card's selected plane itself. Each plane is mapped as memory at an
    // address of its own above the real-mode range, and the emulator's address translation
    // (its TLB, filled by this hook) sends the window's pages to the selected plane; every
    // other address is itself. A plane select drops the window's translations, so the next access
    // to the window is translated to the new plane: the image's loads and stores reach the
    // planes at the speed of memory, and host memory under the window stays untouched, as on
    // the native engine. The window's last 768 bytes, past the plane's 32,000, lie in the
    // card's guard band behind the plane, which the native driver meets at the same offsets.
    static bool OnTlbFill(uc_engine*, uint64_t address, uc_mem_type, uc_tlb_entry* entry,
                          void* self) {
        auto* e = static_cast<X86Engine*>(self);
        const bool window = address - kWindowBase < kWindowPages;
        if (window) e->windowTranslated_ |= 1u << ((address - kWindowBase) / kPageBytes);
        entry->paddr = window ? PlaneAddress(e->plane_) + (address - kWindowBase) : address;
        entry->perms = UC_PROT_ALL;
        return true;
    }
    static constexpr uint64_t PlaneAddress(int plane) {
        return kPlanesAt + uint64_t{static_cast<uint32_t>(plane)} * kWindowPages;
    }
    // The plane a select has chosen: translations made for another are dropped.
    void PlaneSelected() {
        const int plane = m_.card.SelectedPlane();
        if (plane == plane_) return;
        plane_ = plane;
        // Translations of the window are dropped only when there are any, and only those:
        // the Unicorn built for this project (scripts/build-unicorn) reads the flush's two
        // arguments as the range to drop, keeping every other page's translation and the
        // blocks found through them; one that does not know them drops all. The range runs
        // from the first of the window's pages translated since the last select to the last.
        if (windowTranslated_ == 0) return;
        const uint32_t first = static_cast<uint32_t>(std::countr_zero(windowTranslated_));
        const uint32_t end = 32u - static_cast<uint32_t>(std::countl_zero(windowTranslated_));
        windowTranslated_ = 0;
        uc_ctl(uc_, UC_CTL_WRITE(UC_CTL_TLB_FLUSH, 2), uint64_t{kWindowBase + first * kPageBytes},
               uint64_t{kWindowBase + end * kPageBytes});
    }
#else
    // Unicorn before 2.1 has no translation hook: there the window is a device, every access
    // to B800:0000-7FFF reaching the card model byte by byte (a plane switch costs nothing,
    // and host memory under the window stays untouched).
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
    void PlaneSelected() {}
#endif

    void Fail(std::string why) {
        if (fault_.empty()) fault_ = std::move(why);
        uc_emu_stop(uc_);
    }

    uint32_t Reg32(int r) const {
        uint32_t v = 0;
        uc_reg_read(uc_, r, &v);
        return v;
    }
    uint16_t Reg(int r) const {
        uint16_t v = 0;
        uc_reg_read(uc_, r, &v);
        return v;
    }
    void SetReg(int r, uint16_t v) {
        uc_reg_write(uc_, r, &v);
    }
    void SetReg32(int r, uint32_t v) {
        uc_reg_write(uc_, r, &v);
    }
    void SetCarry(bool carry) {
        const uint32_t flags = Reg32(UC_X86_REG_EFLAGS);
        SetReg32(UC_X86_REG_EFLAGS, carry ? (flags | kFlagsCarry) : (flags & ~kFlagsCarry));
    }
    std::string Place() const {
        return Hex(Reg(UC_X86_REG_CS)) + ":" + Hex(Reg(UC_X86_REG_IP));
    }

    // Counting by translated block, not by instruction: a hook per instruction costs the
    // emulator a call for each one. A block runs whole unless the CPU faults inside it, which
    // ends the call anyway; its instruction count comes from the emulator's block cache,
    // asked once per block of the image (kept by offset) or of the host's code.
    static void OnBlock(uc_engine* uc, uint64_t address, uint32_t size, void* self) {
        auto* e = static_cast<X86Engine*>(self);
        if (address == kHaltAddress) {
            // The call has returned. Stopping here, rather than by an end address given to
            // the emulator, keeps it from translating the host's last block again on every
            // call, which grew memory by some hundreds of bytes a call.
            uc_emu_stop(uc);
            return;
        }
        const uint64_t at = address - e->imageBase_;
        const bool inImage = at < e->codeBytes_;
        uint32_t cached = inImage ? e->blocks_[at] : e->hostBlocks_[address << 16 | size];
        if ((cached >> 16) != size || cached == 0) {
            uc_tb tb{};
            const uint32_t icount =
                uc_ctl_request_cache(uc, address, &tb) == UC_ERR_OK && tb.icount ? tb.icount : 1;
            cached = size << 16 | (icount & 0xFFFF);
            (inImage ? e->blocks_[at] : e->hostBlocks_[address << 16 | size]) = cached;
        }
        const uint32_t icount = cached & 0xFFFF;
        if (inImage) e->inImage_ += icount;
        e->executed_ += icount;
        if (e->executed_ > e->options_.x86.instructionLimit)
            e->Fail("the call ran away: more than " +
                    std::to_string(e->options_.x86.instructionLimit) + " instructions");
        else if (!e->fault_.empty())
            uc_emu_stop(e->uc_);  // a fault found where the CPU could not be stopped
    }

    // Before each instruction of the image's code when segment ends are checked.
    static void OnCode(uc_engine*, uint64_t address, uint32_t size, void* self) {
        static_cast<X86Engine*>(self)->CheckCode(static_cast<uint32_t>(address), size, nullptr);
    }
    void CheckCode(uint32_t address, uint32_t size, const uint64_t* gprs) {
        if (!segments_.Check(address, m_.memory.Data() + address, size, gprs, ReadRegister, this,
                             &segmentFault_))
            Fail(segmentFault_);  // stopped here, the instruction does not run
    }
    static uint32_t ReadRegister(void* self, int reg) {
        return static_cast<X86Engine*>(self)->Reg32(reg);
    }
    static void* CodeHook() {
#if defined(SIGMA400_CODE_HOOK_WITH_STATE)
        return reinterpret_cast<void*>(sigma400_x86_code_hook);
#else
        return reinterpret_cast<void*>(OnCode);
#endif
    }

  public:
    // The code hook as the trampoline below calls it, with the emulator's CPU state (whose
    // first eight words are the general registers). Reading a register from there is a load,
    // where uc_reg_read is a call through the emulator's whole register switch, which made up
    // most of the check's time. The state is trusted once its registers have been seen to
    // be the CPU's, the first time the hook runs.
    void CodeWithState(uint32_t address, uint32_t size, const uint64_t* state) {
        if (stateTrusted_ > 0 && segments_.Within(address, state)) return;
        CodeWithStateAsked(address, size, state);
    }

  private:
    // The hook's rarer part out of line, so that its common one saves no registers.
    [[gnu::noinline]] void CodeWithStateAsked(uint32_t address, uint32_t size,
                                              const uint64_t* state) {
        if (stateTrusted_ < 0)
            stateTrusted_ = options_.x86.checkFromCpuState && StateIsTheCpus(state) ? 1 : 0;
        CheckCode(address, size, stateTrusted_ ? state : nullptr);
    }
    bool StateIsTheCpus(const uint64_t* state) const {
        static constexpr int kGeneral[] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                                           UC_X86_REG_EBX, UC_X86_REG_ESP, UC_X86_REG_EBP,
                                           UC_X86_REG_ESI, UC_X86_REG_EDI};
        if (state == nullptr || reinterpret_cast<uintptr_t>(state) % alignof(uint64_t) != 0)
            return false;
        for (int i = 0; i < 8; ++i)
            if (static_cast<uint32_t>(state[i]) != Reg32(kGeneral[i])) return false;
        // The check reads the ninth word for an operand without a register: the state's
        // next register, which 16-bit code cannot reach, and so 0.
        return state[SegmentCheck::kNoRegister] == 0;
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
        const uint32_t at = e->StateAddress() + PlaneSelectPortOffset();
        const auto select = static_cast<uint16_t>(e->m_.memory.ReadLinear(at) |
                                                  e->m_.memory.ReadLinear(at + 1) << 8);
        if (port != select || size != 1) {
            if (e->fault_.empty())
                e->fault_ = "an OUT of " + std::to_string(size * 8) + " bits to port " + Hex(port) +
                            ", which is not the plane-select port " + Hex(select);
            return;
        }
        e->m_.Out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
        e->PlaneSelected();
    }
    static uint32_t OnIn(uc_engine*, uint32_t port, int, void* self) {
        auto* e = static_cast<X86Engine*>(self);
        if (e->fault_.empty()) e->fault_ = "an IN from port " + Hex(port) + ", which nothing reads";
        return 0xFFFFFFFFu;
    }

    // How deep the image's stack went in the call that has just returned; the stack is filled
    // again for the next one. The stack's floor is where the fill begins above the storage
    // that the image's first call cleared.
    bool MeasureStack(std::string* why) {
        uint8_t* mem = m_.memory.Data();
        const auto fillAt = [&](uint32_t a) {
            for (uint32_t i = 0; i < kStackFillRun; ++i)
                if (mem[a + i] != kStackFill) return false;
            return true;
        };
        if (stackFloor_ == 0) {
            stackFloor_ = stackTop_;
            for (uint32_t a = uninitialised_; a + kStackFillRun <= stackTop_; ++a) {
                if (fillAt(a)) {
                    stackFloor_ = a;
                    break;
                }
            }
            stack_.stackBytes = stackTop_ - stackFloor_;
        }
        // The lowest byte the call wrote, found from the floor up: a frame's arrays leave runs
        // of fill unwritten above it (the image's ImageCall keeps 448 bytes of them), which a
        // search down from the top would take for the end of the call's stack.
        uint32_t used = stackFloor_;
        constexpr uint64_t kFillWord = 0x0101010101010101ull * kStackFill;
        for (uint64_t w; used + 8 <= stackTop_; used += 8) {
            std::memcpy(&w, mem + used, 8);
            if (w != kFillWord) break;
        }
        while (used < stackTop_ && mem[used] == kStackFill) ++used;
        std::memset(mem + used, kStackFill, stackTop_ - used);
        stack_.lastCall = stackTop_ - used;
        if (stack_.lastCall > stack_.deepest) {
            stack_.deepest = stack_.lastCall;
            stack_.deepestCall = callCount_ - 1;
        }
        if (stack_.stackBytes > 0 && used == stackFloor_) {
            *why = "the call took the whole of the driver's stack (" +
                   std::to_string(stack_.stackBytes) + " bytes) and may have run past it";
            return false;
        }
        return true;
    }

    EngineOptions options_;
    Machine& m_;
    DriverImage image_;
    uc_engine* uc_ = nullptr;
    uint16_t segment_ = 0;
    int plane_ = 0;                  // the plane the window's translations were made for
    int stateTrusted_ = -1;          // whether CodeWithState's state is the CPU's; -1 not yet seen
    uint32_t windowTranslated_ = 0;  // the window's pages the emulator holds translations of
    uint32_t imageBase_ = 0;
    uint32_t imageBytes_ = 0;
    uint32_t codeBytes_ = 0;
    uint32_t uninitialised_ = 0;  // where the file's bytes end in memory
    uint32_t stackTop_ = 0;
    uint32_t stackFloor_ = 0;  // 0 until the first call has cleared the image's storage
    StackUse stack_;
    uint64_t executed_ = 0;  // every instruction of the call, the host's own included
    uint64_t inImage_ = 0;   // the image's
    uint64_t callCount_ = 0;
    std::string fault_;
    std::vector<uint32_t> blocks_;                       // by code offset: size, count
    std::unordered_map<uint64_t, uint32_t> hostBlocks_;  // by address and size
    SegmentCheck segments_;
    std::string segmentFault_;
    // What the embedder's memory holds where the host's code and stack go during a call.
    std::array<uint8_t, kX86HostCodeBytes> savedCode_{};
    std::array<uint8_t, kX86HostStackBytes> savedStack_{};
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
    if (count > X86HostCode::kMaxArgs) {
        *why = "more argument words than the host code pushes";
        return CallStatus::Refused;
    }
    HostMemory& mem = m_.memory;
    uint8_t* bytes = mem.Data();
    std::memcpy(savedCode_.data(), bytes + kX86HostCode.begin, savedCode_.size());
    std::memcpy(savedStack_.data(), bytes + kX86HostStack.begin, savedStack_.size());
    std::memcpy(bytes + kX86HostCode.begin, kX86HostProgram.bytes.data(), kX86HostProgram.size);
    const auto word = [&](uint16_t offset, uint16_t v) {
        mem.WriteWord(Advance(kHostCodeAt, offset), v);
    };
    word(X86HostCode::kTargetOffset, target.offset);
    word(X86HostCode::kTargetOffset + 2, target.segment);
    word(X86HostCode::kCountOffset, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i)
        word(static_cast<uint16_t>(X86HostCode::kArgsOffset + 2 * i), words[i]);

    // Registers a host keeps across the call; they differ from call to call, so that a
    // driver restoring fixed values instead of the host's is caught.
    ++callCount_;
    const auto n = static_cast<uint16_t>(callCount_);
    struct Kept {
        const char* name;
        int reg;
        uint32_t value;
        bool high;  // only the high half of a 32-bit register is kept
    };
    const Kept kept[] = {
        {"SP", UC_X86_REG_SP, kX86HostStackTop, false},
        {"SS", UC_X86_REG_SS, kX86HostSegment, false},
        {"DS", UC_X86_REG_DS, kX86HostSegment, false},
        {"ES", UC_X86_REG_ES, static_cast<uint16_t>(0x1E00 + n), false},
        {"FS", UC_X86_REG_FS, static_cast<uint16_t>(0x2F00 + n), false},
        {"GS", UC_X86_REG_GS, static_cast<uint16_t>(0x3A00 + n), false},
        {"BP", UC_X86_REG_BP, static_cast<uint16_t>(0xB100 + n), false},
        {"SI", UC_X86_REG_SI, static_cast<uint16_t>(0x5100 + n), false},
        {"DI", UC_X86_REG_DI, static_cast<uint16_t>(0xD100 + n), false},
        {"the high half of EBX", UC_X86_REG_EBX, uint32_t{0x6B00u + n} << 16, true},
        {"the high half of ESI", UC_X86_REG_ESI, uint32_t{0x6500u + n} << 16, true},
        {"the high half of EDI", UC_X86_REG_EDI, uint32_t{0x6D00u + n} << 16, true},
        {"the high half of EBP", UC_X86_REG_EBP, uint32_t{0x6F00u + n} << 16, true},
    };
    SetReg32(UC_X86_REG_EAX, 0);
    SetReg32(UC_X86_REG_ECX, 0);
    SetReg32(UC_X86_REG_EDX, 0);
    SetReg32(UC_X86_REG_ESP, 0);  // the high half of ESP
    for (const Kept& k : kept)    // the high halves first, then the words over them
        if (k.high) SetReg32(k.reg, k.value);
    for (const Kept& k : kept)
        if (!k.high) SetReg(k.reg, static_cast<uint16_t>(k.value));
    // The host code loads SI for the call itself: its loop runs on SI.
    word(X86HostCode::kKeptSiOffset, static_cast<uint16_t>(0x5100 + n));
    SetReg(UC_X86_REG_CS, kX86HostSegment);
    // Interrupts on, DF clear for the host code's loop; the code sets DF just before the call.
    SetReg32(UC_X86_REG_EFLAGS, kFlagsIf | kFlagsReserved);

    fault_.clear();
    executed_ = 0;
    inImage_ = 0;
    // The end address is never reached: the block hook stops the CPU at the host's HLT.
    const uc_err e = uc_emu_start(uc_, kX86HostCode.begin, kOneMiB + kWrapBytes, 0, 0);
    // The embedder's memory as it was, where the host's code and stack were.
    std::memcpy(bytes + kX86HostCode.begin, savedCode_.data(), savedCode_.size());
    std::memcpy(bytes + kX86HostStack.begin, savedStack_.data(), savedStack_.size());

    const uint16_t cs = Reg(UC_X86_REG_CS);
    const uint16_t ip = Reg(UC_X86_REG_IP);
    if (fault_.empty() && e != UC_ERR_OK) fault_ = std::string(uc_strerror(e)) + " at " + Place();
    if (fault_.empty() && (cs != kX86HostSegment || ip != kX86HostProgram.haltOffset))
        fault_ = "the CPU stopped at " + Place() + " before the call returned";
    if (fault_.empty()) {
        for (const Kept& k : kept) {
            const uint32_t now = k.high ? (Reg32(k.reg) & 0xFFFF0000u) : Reg(k.reg);
            if (now == k.value) continue;
            fault_ = std::string("the call returned with ") + k.name + " " +
                     (k.high ? Hex(now >> 16) : Hex(now)) + ", the host's was " +
                     (k.high ? Hex(k.value >> 16) : Hex(k.value));
            if (k.reg == UC_X86_REG_SP)
                fault_ += " (" + std::to_string(count * 2) + " argument bytes pushed)";
            break;
        }
    }
    if (fault_.empty() && (Reg32(UC_X86_REG_EFLAGS) & kFlagsDirection))
        fault_ = "the call returned with the direction flag set";
    if (fault_.empty()) MeasureStack(&fault_);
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

#if defined(SIGMA400_CODE_HOOK_WITH_STATE)
extern "C" void sigma400_x86_code_with_state(uc_engine*, uint64_t address, uint32_t size,
                                             void* self, const uint64_t* state) {
    static_cast<X86Engine*>(self)->CodeWithState(static_cast<uint32_t>(address), size, state);
}
#endif

std::string X86EmulatorVersion() {
    unsigned major = 0, minor = 0;
    const unsigned whole = uc_version(&major, &minor);
    return "Unicorn " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(whole >> 8 & 0xFF);
}

std::unique_ptr<Engine> MakeX86Engine(const EngineOptions& options, Machine& machine,
                                      std::string* why) {
    // Another major version has another interface behind the same names (hooks, memory
    // maps, the block cache's request): the calls would be made wrongly. An older minor or
    // patch release of this one runs the image correctly, only slower.
    unsigned major = 0, minor = 0;
    uc_version(&major, &minor);
    if (major != UC_API_MAJOR) {
        *why = "the x86 engine needs Unicorn " + std::to_string(UC_API_MAJOR) + ".x, and " +
               X86EmulatorVersion() + " is linked";
        return nullptr;
    }
    const std::string path = options.imagePath.empty() ? DefaultImagePath() : options.imagePath;
    std::optional<DriverImage> image = ReadImageFile(path, options.imagePath.empty(), why);
    if (!image) return nullptr;
    auto engine = std::make_unique<X86Engine>(options, machine, std::move(*image));
    if (!engine->Open(why)) return nullptr;
    return engine;
}

}  // namespace sigma400::host
