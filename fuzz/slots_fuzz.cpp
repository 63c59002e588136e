// Fuzz target: any sequence of slot calls with any argument words, through the EntryTable
// as a host makes them, on a fresh machine and driver per input (format: slot_input.h).
// After every call it checks that
//   - no byte of host memory changed outside the blocks the driver owns (ZoomTable,
//     ScratchBuffer), the out pointers and handshake of that call, and the memory control
//     blocks DOS keeps (HostMemory's write watch);
//   - no access went past a plane of the card (its guard bands, poisoned under ASan and
//     compared at the end of the input);
//   - pen, window, origin, zoom, colour and saved settings are what the slot sets;
//   - no call takes more than 1.5 seconds (sanitizers included);
// and aborts on the first violation, so that libFuzzer reports it with the input.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "display/tables.h"
#include "frame/driver.h"
#include "frame/handshake.h"
#include "frame/image.h"
#include "frame/slot_table.h"
#include "platform/machine.h"
#include "slot_input.h"
#include "slot_model.h"

namespace sigma400::fuzz {
namespace {

[[noreturn]] void Fail(const char* what, int slot, long detail = 0) {
    std::fprintf(stderr, "slots_fuzz: %s (slot %d %s, detail %ld)\n", what, slot,
                 slot >= 0 && slot < kSlotCount ? kSlots[slot].name : "-", detail);
    std::abort();
}

// Time, in this build with its sanitizers, which runs the drawing loops several times
// slower than a release build: a call over 1.5 seconds is a finding; an input stops
// running calls once it has spent a quarter of a second, so that libFuzzer's limit per
// input (-timeout=2) is only reached by a call that is itself too slow.
constexpr std::chrono::milliseconds kCallBudget{1500};
constexpr std::chrono::milliseconds kUnitBudget{250};

constexpr uint16_t kDataParagraphs = 256;  // the host's own block: 4 KB
constexpr uint16_t kOutArea = 0x0000;      // out pointers 0 to 770
constexpr uint16_t kHandshake = 0x0308;
constexpr uint16_t kDataStart = 0x0400;  // placed data from here to the block's end

// Where the driver may write during one call, and what it wrote elsewhere.
struct WriteCheck {
    const DriverState* state = nullptr;
    uint32_t allowed[32] = {};  // the out-pointer bytes of this call
    int allowedCount = 0;
    std::vector<uint32_t> suspects;  // judged after the call against DOS's control blocks

    void AllowBytes(FarPtr p, int n) {
        for (int i = 0; i < n && allowedCount < 32; ++i)
            allowed[allowedCount++] = LinearAddress(Advance(p, static_cast<uint16_t>(i)));
    }
    static bool InBlock(uint32_t a, uint16_t segment, uint32_t paragraphs) {
        const uint32_t base = uint32_t{segment} << 4;
        return segment != 0 && a >= base && a < base + 16 * paragraphs;
    }
    static void Observe(void* self, uint32_t a) {
        WriteCheck& c = *static_cast<WriteCheck*>(self);
        const DriverState& s = *c.state;
        if (InBlock(a, s.scratchFirstHalf.segment, kScratchParagraphs)) return;
        if (InBlock(a, s.zoomTableSegment, s.zoomTableParagraphs)) return;
        for (int i = 0; i < c.allowedCount; ++i) {
            if (c.allowed[i] == a) return;
        }
        c.suspects.push_back(a);
    }
};

// The first paragraphs of DOS's memory control blocks, walked from the first one; false when
// the chain is broken (a host can break it through an out pointer).
bool CollectControlBlocks(const Machine& m, std::vector<uint32_t>& out) {
    uint32_t mcb = m.dos.First();
    for (int steps = 0; steps < 4096 && mcb < m.dos.Top(); ++steps) {
        const FarPtr p{static_cast<uint16_t>(mcb), 0};
        const uint8_t kind = m.memory.ReadByte(p);
        if (kind != 'M' && kind != 'Z') return false;
        out.push_back(mcb << 4);
        mcb += 1u + m.memory.ReadWord(Advance(p, 3));
        if (kind == 'Z') return mcb == m.dos.Top();
    }
    return false;
}

bool InControlBlock(const std::vector<uint32_t>& mcbs, uint32_t a) {
    for (uint32_t m : mcbs) {
        if (a >= m && a < m + 5) return true;
    }
    return false;
}

// Calls made over the whole run, reported when the process ends.
struct CallCount {
    unsigned long long calls = 0;
    unsigned long long inputs = 0;
    ~CallCount() {
        if (inputs > 0)
            std::fprintf(stderr, "slots_fuzz: %llu calls in %llu inputs\n", calls, inputs);
    }
};
CallCount callCount;

class Harness {
  public:
    Harness(Reader& in) : in_(in) {
        const uint8_t setup = in_.Byte();
        MachineConfig config;
        config.conventionalKb = kMemoryKb[setup & 7];
        m_.reset(new (MachineStorage()) Machine(config));
        dataSegment_ = m_->dos.Allocate(kDataParagraphs).segment;
        const uint16_t magic = kHostMagic[(setup >> 3) & 3];
        // A quiet host loads into a block of the resident size; any other gives the image
        // all free memory and relies on the load entry's shrink.
        const uint16_t paragraphs =
            magic == kQuietHostMagic ? kResidentParagraphs : m_->dos.LargestFree();
        imageSegment_ = m_->dos.Allocate(paragraphs).segment;
        WriteDriverImage(m_->memory, imageSegment_);
        d_ = std::make_unique<Driver>(*m_, imageSegment_);
        check_.state = &d_->State();

        const FarPtr hs{dataSegment_, kHandshake};
        m_->memory.WriteWord(Advance(hs, 6), magic);
        LoadEntry(hs);
        const FarPtr table{m_->memory.ReadWord(Advance(hs, 4)),
                           m_->memory.ReadWord(Advance(hs, 2))};
        for (int n = 0; n < kSlotCount; ++n) {
            entry_[n] = FarPtr{table.segment,
                               m_->memory.ReadWord(Advance(table, static_cast<uint16_t>(2 * n)))};
            if (SlotAtOffset(entry_[n].offset) != n) Fail("EntryTable entry is not its slot", n);
        }

        if (setup & kSetupOpen) {
            const uint16_t w[5] = {dataSegment_, kOutArea, in_.Value(), dataSegment_, 16};
            Call(0, w);
        }
        if (setup & kSetupWholeScreen) {
            const uint16_t window[4] = {0, 0, 639, 399};
            Call(11, window);
            const uint16_t origin[2] = {0, 0};
            Call(12, origin);
        }
    }

    void Run() {
        for (int k = 0; k < kMaxCalls && !in_.AtEnd() && spent_ < kUnitBudget; ++k) {
            const int selector = in_.Byte() % kSelectors;
            if (selector == kLoadAgain) {
                LoadEntry(ReadPointer());
            } else if (selector == kBogusTarget) {
                // Another offset of the image, or an entry point in another segment.
                const uint16_t offset = in_.Value();
                const bool entry = offset == 0 || SlotAtOffset(offset) >= 0;
                const FarPtr target{static_cast<uint16_t>(imageSegment_ + entry), offset};
                uint16_t w[16] = {};
                SlotResult r;
                if (Watched([&] { return d_->FarCall(target, w, 16, &r); }))
                    Fail("FarCall took a target that is no entry point", -1, offset);
                CheckMemoryAndCard(-1);
            } else {
                uint16_t w[16] = {};
                ReadArgumentWords(
                    kSlots[selector], in_, [&] { return ReadPointer(); }, w);
                Call(selector, w);
            }
        }
        // Under ASan the guard bands are poisoned and a stray access is reported where it
        // happens; without it (the coverage build) the bands are compared once at the end.
        if (!m_->card.GuardIntact()) Fail("a write went past a plane", -1);
    }

  private:
    FarPtr ReadPointer() {
        switch (static_cast<PointerTag>(in_.Byte() & 3)) {
            case PointerTag::HostData: {
                const uint8_t n = in_.Byte();
                if (next_ + n + 1u > kDataParagraphs * 16u) next_ = kDataStart;
                const FarPtr p{dataSegment_, next_};
                for (uint16_t i = 0; i < n; ++i) m_->memory.WriteByte(Advance(p, i), in_.Byte());
                m_->memory.WriteByte(Advance(p, n), 0);
                next_ = static_cast<uint16_t>(next_ + n + 1);
                return p;
            }
            case PointerTag::Anywhere: {
                const uint16_t segment = in_.Value();
                return FarPtr{segment, in_.Value()};
            }
            case PointerTag::Scratch:
                return FarPtr{d_->State().scratchFirstHalf.segment, in_.Value()};
            case PointerTag::OutArea:
            default:
                return FarPtr{dataSegment_, static_cast<uint16_t>(kOutArea + 3 * in_.Byte())};
        }
    }

    void LoadEntry(FarPtr hs) {
        const uint16_t w[2] = {hs.segment, hs.offset};
        check_.AllowBytes(hs, 10);
        SlotResult r;
        if (!Watched([&] { return d_->FarCall(FarPtr{imageSegment_, 0}, w, 2, &r); }))
            Fail("FarCall refused the load entry", -1);
        if (r.kind != ResultKind::Word || r.value != kResidentParagraphs)
            Fail("LoadEntry result", -1, r.value);
        CheckAfterLoadEntry();
    }

    void CheckAfterLoadEntry() {
        if (m_->dos.ConsoleLength() > Dos::kConsoleCapacity) Fail("console overrun", -1);
        CheckMemoryAndCard(-1);
    }

    // Runs f with the write watch on; the suspects stay for CheckMemoryAndCard.
    template <typename F>
    bool Watched(F f) {
        mcbsBefore_.clear();
        CollectControlBlocks(*m_, mcbsBefore_);
        check_.suspects.clear();
        m_->memory.SetWriteWatch(&WriteCheck::Observe, &check_);
        const bool ok = f();
        m_->memory.SetWriteWatch(nullptr, nullptr);
        check_.allowedCount = 0;
        return ok;
    }

    void CheckMemoryAndCard(int slot) {
        if (!check_.suspects.empty()) {
            std::vector<uint32_t> after;
            // When the call's own out pointers broke the chain, the control blocks DOS wrote
            // in it can no longer be told apart: any control-block field is accepted then.
            const bool intact = CollectControlBlocks(*m_, after);
            for (uint32_t a : check_.suspects) {
                if (InControlBlock(mcbsBefore_, a) || InControlBlock(after, a)) continue;
                if (!intact && (a & 15) < 5) continue;
                Fail("host memory written outside the driver's blocks", slot, a);
            }
        }
    }

    void Call(int n, const uint16_t* w) {
        const SlotInfo& s = kSlots[n];
        for (int a = 0, i = 0; a < s.argCount; i += ArgWords(s.args[a].kind), ++a) {
            if (IsOutPointer(s.args[a].kind))
                check_.AllowBytes(FarPtr{w[i], w[i + 1]}, OutBytes(s.args[a].kind));
        }
        const DriverState before = d_->State();
        const bool strokeMarker = n == 39 && m_->memory.ReadByte(FarPtr{w[0], w[1]}) == 0 &&
                                  m_->memory.ReadByte(Advance(FarPtr{w[0], w[1]}, 1)) == 0xFF;
        if (trace_) {
            std::fprintf(stderr, "%s", s.name);
            for (int i = 0; i < s.bytes / 2; ++i)
                std::fprintf(stderr, " %d", static_cast<int16_t>(w[i]));
        }
        const auto start = std::chrono::steady_clock::now();
        ++callCount.calls;
        SlotResult r;
        if (!Watched([&] { return d_->FarCall(entry_[n], w, s.bytes / 2, &r); }))
            Fail("FarCall refused a slot", n);
        const auto took = std::chrono::steady_clock::now() - start;
        spent_ += took;
        if (trace_) {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(took);
            std::fprintf(stderr, "   (%lld us)\n", static_cast<long long>(us.count()));
        }
        if (took > kCallBudget)
            Fail("a call took more than 1.5 seconds", n,
                 std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        CheckMemoryAndCard(n);
        CheckState(n, w, before, strokeMarker, r);
    }

    void CheckState(int n, const uint16_t* w, const DriverState& before, bool strokeMarker,
                    const SlotResult& r) {
        const DriverState& s = d_->State();
        const Mismatch m = CheckSlotEffects(n, w, before, s, strokeMarker, r);
        if (m.what != nullptr) Fail(m.what, n, m.detail);
        if (s.graphicsActive == 0xFF && m_->bios.GetMode().mode != VideoBios::kCardMode)
            Fail("display open but not in the card's mode", n);
        if (!m_->InterruptsEnabled()) Fail("interrupts left disabled", n);
        // The blocks the driver holds lie in conventional memory.
        const uint32_t top = m_->dos.Top();
        if (s.zoomTableSegment != 0 &&
            (s.zoomTableParagraphs == 0 || s.zoomTableSegment + s.zoomTableParagraphs > top))
            Fail("ZoomTable block", n, s.zoomTableSegment);
        if (s.scratchFirstHalf.segment != 0 &&
            (s.scratchFirstHalf.segment + kScratchParagraphs > top ||
             s.scratchSecondHalf.segment != s.scratchFirstHalf.segment))
            Fail("ScratchBuffer block", n, s.scratchFirstHalf.segment);
    }

    Reader& in_;
    // SLOTS_FUZZ_TRACE set: every call is printed (argument words as signed numbers) with the
    // time it took, for turning a finding into a test.
    const bool trace_ = std::getenv("SLOTS_FUZZ_TRACE") != nullptr;
    struct DestroyInPlace {
        void operator()(Machine* m) const { m->~Machine(); }
    };
    // A fresh machine per input, built in the same storage each time: the megabyte is
    // zeroed by the constructor without the cost of mapping it anew.
    static void* MachineStorage() {
        alignas(Machine) static unsigned char storage[sizeof(Machine)];
        return storage;
    }
    std::unique_ptr<Machine, DestroyInPlace> m_;
    std::chrono::steady_clock::duration spent_{};
    std::unique_ptr<Driver> d_;
    uint16_t dataSegment_ = 0;
    uint16_t imageSegment_ = 0;
    uint16_t next_ = kDataStart;
    FarPtr entry_[kSlotCount] = {};
    WriteCheck check_;
    std::vector<uint32_t> mcbsBefore_;
};

}  // namespace
}  // namespace sigma400::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sigma400::fuzz::Reader in(data, size);
    sigma400::fuzz::Harness h(in);
    h.Run();
    ++sigma400::fuzz::callCount.inputs;
    return 0;
}
