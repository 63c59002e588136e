// The dosbox engine's replay: what S4RUN.COM's run under DOSBox left, handed out one far call
// at a time through the engine seam, so that the JSON lines and the output files come from
// the same code as on the other engines.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/engines/dosbox/engine_dosbox.h"
#include "host/engines/x86/engine_x86.h"
#include "host/memory/upper_memory.h"

namespace sigma400::host {

namespace {

class ReplayEngine final : public Engine {
  public:
    ReplayEngine(std::shared_ptr<const DosboxReplay> replay, Machine& machine)
        : r_(std::move(replay)), m_(machine) {}

    uint16_t ResidentParagraphs() const override { return r_->residentParagraphs; }

    void Load(uint16_t) override {}

    CallStatus FarCall(FarPtr, const uint16_t* words, size_t count, ResultKind kind,
                       SlotResult* result, std::string* why) override {
        const size_t call = next_++;
        if (call == 0) return LoadEntry(words, count, result, why);
        const size_t index = call - 1;
        if (index >= r_->results.calls.size()) {
            *why = Failure(static_cast<uint32_t>(index));
            return CallStatus::Fault;
        }
        const ReplayedCall& c = r_->results.calls[index];
        const SlotInfo& slot = *r_->slots[index];
        // The out fields' bytes, written where the runner's pointers point.
        size_t w = 0, at = 0;
        for (int a = 0; a < slot.argCount && w < count; ++a) {
            const ArgKind k = slot.args[a].kind;
            if (!IsFarPointer(k)) {
                ++w;
                continue;
            }
            const FarPtr p{words[w], words[w + 1]};
            w += 2;
            if (!IsOutPointer(k)) continue;
            const size_t n = static_cast<size_t>(OutBytes(k));
            for (size_t i = 0; i < n && at + i < c.outs.size(); ++i)
                m_.memory.WriteByte(Advance(p, static_cast<uint16_t>(i)), c.outs[at + i]);
            at += n;
        }
        result->kind = kind;
        result->value = c.ax;
        result->pointer = FarPtr{c.dx, c.ax};
        now_ = &c.state;
        if (index + 1 == r_->slots.size()) Finish();
        return CallStatus::Done;
    }

    // The state after the last call made, when S4RUN wrote one after every call (a run
    // that an observer watches asks for them); else the state S4RUN read at the end.
    DriverState State() const override {
        DriverState s;
        const std::vector<uint8_t>& bytes = now_ && now_->size() == sizeof s ? *now_ : r_->state;
        if (bytes.size() == sizeof s) std::memcpy(&s, bytes.data(), sizeof s);
        return s;
    }

    std::string PlanesUnavailable() const override {
        if (r_->end.planesWritten) return "";
        return "the card's screen is not shown at the end of the run (video mode " +
               std::to_string(r_->end.videoMode) +
               "), so the planes cannot be read through its window under DOSBox";
    }

  private:
    CallStatus LoadEntry(const uint16_t* words, size_t count, SlotResult* result,
                         std::string* why) {
        if (!r_->loaded) {
            *why = Failure(kLoadEntryIndex);
            return CallStatus::Fault;
        }
        if (count >= 2) {
            const FarPtr hs{words[0], words[1]};
            for (uint16_t i = 0; i < 10; ++i)
                m_.memory.WriteByte(Advance(hs, i), r_->results.load.handshake[i]);
        }
        Print(0, std::min<size_t>(r_->results.load.consoleBytes, r_->console.size()));
        result->kind = ResultKind::Word;
        result->value = r_->results.load.ax;
        now_ = &r_->results.load.state;
        if (r_->slots.empty()) Finish();
        return CallStatus::Done;
    }

    // The run is over: the machine shows what S4RUN read back at its end.
    void Finish() {
        const size_t from = std::min<size_t>(r_->results.load.consoleBytes, r_->console.size());
        Print(from, r_->console.size());
        m_.bios.SetMode(static_cast<uint8_t>(r_->end.videoMode | 0x80));  // keeps the planes
        m_.bios.SelectPage(r_->end.videoPage);
        if (r_->planes.size() == Card::kPlanes * Card::kPlaneBytes) {
            for (int p = 0; p < Card::kPlanes; ++p)
                std::memcpy(m_.card.Plane(p), r_->planes.data() + p * Card::kPlaneBytes,
                            Card::kPlaneBytes);
        }
        const uint16_t scratch = State().scratchFirstHalf.segment;
        if (scratch != 0 && r_->scratch.size() == kScratchBytes)
            m_.memory.WriteBytes(FarPtr{scratch, 0}, r_->scratch.data(), kScratchBytes);
    }

    // Text that went to DOS's console, as the driver printed it through DOS.
    void Print(size_t from, size_t to) {
        if (to <= from) return;
        const FarPtr at{kCallDataSegment, 0};
        uint16_t n = 0;
        for (size_t i = from; i < to && n < 0xFFF0; ++i) {
            const char c = r_->console[i];
            if (c == '$') continue;
            m_.memory.WriteByte(Advance(at, n++), static_cast<uint8_t>(c));
        }
        m_.memory.WriteByte(Advance(at, n), '$');
        m_.dos.PrintString(at);
        m_.memory.FillBytes(at, 0, n + 1u);
    }

    std::string Failure(uint32_t index) const {
        if (r_->finished && r_->end.status != ReplayStatus::Done && r_->end.call == index)
            return DescribeReplayEnd(r_->end) + " (under DOSBox)";
        if (r_->timedOut && r_->progress == index) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", r_->timeLimitSeconds);
            return std::string("the call did not return within the time limit of ") + limit +
                   (r_->timeLimitSeconds == 1 ? " second" : " seconds") + " under DOSBox";
        }
        return "S4RUN ended under DOSBox before it had made this call";
    }

    std::shared_ptr<const DosboxReplay> r_;
    Machine& m_;
    size_t next_ = 0;
    const std::vector<uint8_t>* now_ = nullptr;  // the state after the last call, if written
};

}  // namespace

std::unique_ptr<Engine> MakeReplayEngine(const EngineOptions& options, Machine& machine,
                                         std::string* why) {
    if (!options.dosbox.replay) {
        *why = "the dosbox engine has no run to replay";
        return nullptr;
    }
    return std::make_unique<ReplayEngine>(options.dosbox.replay, machine);
}

}  // namespace sigma400::host
