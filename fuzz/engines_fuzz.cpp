// Fuzz target: the two engines side by side. Each input (the slot fuzzer's format,
// slot_input.h) is decoded once and its calls are made on a native and an x86 session at the
// same time, through the EntryTable as a host makes them. After every call the two must
// agree on the call's outcome, its result and the driver state; at the end of the input on
// the planes, what the driver printed and the whole of host memory but the image's own block.
// The first difference aborts, so that libFuzzer keeps the input.
//
// The x86 engine runs the real image in host memory, so the data a far pointer reaches is
// kept out of the image's block: the input's data and "anywhere" pointers live in upper
// memory (E000h to EFFFh), where either engine may read or write 64 KB past them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "frame/slot_table.h"
#include "host/outputs/outputs.h"
#include "host/run/runner.h"
#include "slot_input.h"

namespace sigma400::fuzz {
namespace {

using host::EngineKind;
using host::Session;

[[noreturn]] void Fail(const std::string& what, int slot = -1) {
    std::fprintf(stderr, "engines_fuzz: %s (slot %d %s)\n", what.c_str(), slot,
                 slot >= 0 && slot < kSlotCount ? kSlots[slot].name : "-");
    std::abort();
}

constexpr uint16_t kDataSegment = 0xE800;  // the input's data literals
constexpr uint16_t kOutSegment = 0xE000;   // out pointers
constexpr uint16_t kAnywhereBase = 0xE000;
// A call that the x86 engine has not finished after this many instructions ends the input
// (the native driver ends every call; only the time is at stake).
constexpr uint64_t kInstructionLimit = 1000000;
constexpr auto kInputBudget = std::chrono::milliseconds(200);
// The image keeps about 89 KB where the native driver keeps 19 KB, so in a small memory the
// two drivers' buffers meet different amounts of free memory and rightly differ. From this
// size on both hold the image, the largest ZoomTable and the ScratchBuffer (about 82 KB),
// and every allocation comes out the same.
constexpr uint16_t kComparableKb = 256;

class Pair {
  public:
    explicit Pair(Reader& in) : in_(in) {
        const uint8_t setup = in_.Byte();
        magic_ = kHostMagic[(setup >> 3) & 3];
        for (int e = 0; e < 2; ++e) {
            host::RunOptions options;
            options.conventionalKb = kMemoryKb[setup & 7];
            if (e == 1 && options.conventionalKb < kComparableKb) {
                stopped_ = true;
                return;
            }
            options.hostMagic = magic_;
            options.engine.kind = e == 0 ? EngineKind::Native : EngineKind::X86;
            options.engine.imagePath = SIGMA400_IMAGE;
            options.engine.x86.instructionLimit = kInstructionLimit;
            host::RunResult r = host::OpenSession(options);
            if (!r.session) {
                // The image is larger than the native one: the smallest memories hold only
                // the native driver, and such an input compares nothing.
                if (e == 1) {
                    stopped_ = true;
                    return;
                }
                Fail("no session: " + r.error);
            }
            s_[e] = std::move(r.session);
        }
        Load();
        if (setup & kSetupOpen) {
            const uint16_t w[5] = {kOutSegment, 0, in_.Value(), kOutSegment, 16};
            Call(0, w, 5);
        }
        if (setup & kSetupWholeScreen) {
            const uint16_t window[4] = {0, 0, 639, 399};
            Call(11, window, 4);
            const uint16_t origin[2] = {0, 0};
            Call(12, origin, 2);
        }
    }

    void Run() {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kMaxCalls && !in_.AtEnd() && !stopped_; ++k) {
            if (std::chrono::steady_clock::now() - start > kInputBudget) break;
            const int selector = in_.Byte() % kSelectors;
            if (selector == kLoadAgain) {
                Pointer();  // the format's pointer; the runner's own handshake is used
                Load();
            } else if (selector == kBogusTarget) {
                in_.Value();  // a target that is no entry point runs no code on either
            } else {
                uint16_t w[16] = {};
                const int count = ReadArgumentWords(
                    kSlots[selector], in_, [&] { return Pointer(); }, w);
                Call(selector, w, count);
            }
        }
        if (!stopped_) CompareWhole();
    }

  private:
    // The same bytes into both machines.
    void Write(FarPtr p, uint8_t v) {
        for (auto& s : s_) s->machine->memory.WriteByte(p, v);
    }

    FarPtr Pointer() {
        switch (static_cast<PointerTag>(in_.Byte() & 3)) {
            case PointerTag::HostData: {
                const uint8_t n = in_.Byte();
                if (next_ + n + 1u > 0x8000u) next_ = 0;
                const FarPtr p{kDataSegment, next_};
                for (uint16_t i = 0; i < n; ++i) Write(Advance(p, i), in_.Byte());
                Write(Advance(p, n), 0);
                next_ = static_cast<uint16_t>(next_ + n + 1);
                return p;
            }
            case PointerTag::Anywhere: {
                const uint16_t segment = in_.Value();
                return FarPtr{static_cast<uint16_t>(kAnywhereBase + (segment & 0x0FFF)),
                              in_.Value()};
            }
            case PointerTag::Scratch: {
                const uint16_t offset = in_.Value();
                const uint16_t scratch = host::DriverStateOf(*s_[0]).scratchFirstHalf.segment;
                return FarPtr{scratch ? scratch : kAnywhereBase, offset};
            }
            case PointerTag::OutArea:
            default:
                return FarPtr{kOutSegment, static_cast<uint16_t>(3 * in_.Byte())};
        }
    }

    void Load() {
        bool ok[2];
        std::string error[2];
        host::LoadInfo info[2];
        for (int e = 0; e < 2; ++e)
            ok[e] = host::LoadDriver(*s_[e], magic_, console_[e], &info[e], &error[e]);
        if (!ok[0] || !ok[1])
            Fail("LoadEntry: native \"" + error[0] + "\", x86 \"" + error[1] + "\"");
        if (info[0].interfaceCode != info[1].interfaceCode ||
            info[0].colourCount != info[1].colourCount ||
            info[0].entryTable.segment != info[1].entryTable.segment ||
            info[0].signOnPrinted != info[1].signOnPrinted)
            Fail("LoadEntry's handshake differs");
        CompareState(-1);
    }

    void Call(int slot, const uint16_t* w, int count) {
        SlotResult r[2];
        std::string error[2];
        bool ok[2];
        // The x86 engine first: a call it gives up on is not made on the native one.
        for (int e = 1; e >= 0; --e) {
            ok[e] = host::CallSlot(*s_[e], slot, w, static_cast<size_t>(count), console_[e], &r[e],
                                   &error[e]);
            if (e == 1 && !ok[1] && error[1].find("ran away") != std::string::npos) {
                stopped_ = true;  // too long for a fuzzing input, not a difference
                return;
            }
        }
        if (ok[0] != ok[1] || error[0] != error[1])
            Fail("outcome: native \"" + error[0] + "\", x86 \"" + error[1] + "\"", slot);
        if (!ok[0]) return;
        const ResultKind kind = kSlots[slot].result;
        if ((kind == ResultKind::Byte && (r[0].value & 0xFF) != (r[1].value & 0xFF)) ||
            (kind == ResultKind::Word && r[0].value != r[1].value) ||
            (kind == ResultKind::Far && r[0].pointer != r[1].pointer))
            Fail("result", slot);
        CompareState(slot);
    }

    void CompareState(int slot) {
        if (!(host::DriverStateOf(*s_[0]) == host::DriverStateOf(*s_[1])))
            Fail("state: native " + host::StateJson(*s_[0]) + " x86 " + host::StateJson(*s_[1]),
                 slot);
    }

    void CompareWhole() {
        if (console_[0].str() != console_[1].str()) Fail("printed text");
        if (host::PlaneBytes(*s_[0]->machine) != host::PlaneBytes(*s_[1]->machine)) Fail("planes");
        if (s_[0]->imageSegment != s_[1]->imageSegment) Fail("image segment");
        const uint32_t resident = std::max<uint32_t>(s_[0]->engine->ResidentParagraphs(),
                                                     s_[1]->engine->ResidentParagraphs());
        const uint32_t from = (uint32_t{s_[0]->imageSegment} - 1) * 16u;
        const uint32_t to = (uint32_t{s_[0]->imageSegment} + resident + 1) * 16u;
        const uint8_t* a = s_[0]->machine->memory.Data();
        const uint8_t* b = s_[1]->machine->memory.Data();
        for (uint32_t i = 0; i < HostMemory::kSize; ++i) {
            if ((i < from || i >= to) && a[i] != b[i])
                Fail("host memory at linear " + std::to_string(i) + ": native " +
                     std::to_string(a[i]) + ", x86 " + std::to_string(b[i]));
        }
    }

    Reader& in_;
    uint16_t magic_ = 0;
    std::unique_ptr<Session> s_[2];
    std::ostringstream console_[2];
    uint16_t next_ = 0;
    bool stopped_ = false;
};

}  // namespace
}  // namespace sigma400::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sigma400::fuzz::Reader in(data, size);
    sigma400::fuzz::Pair pair(in);
    pair.Run();
    return 0;
}
