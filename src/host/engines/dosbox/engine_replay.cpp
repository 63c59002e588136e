// The dosbox engine's replay: what S4RUN.COM's run under DOSBox left, handed out one far call
// at a time through the engine seam, so that the JSON lines and the output files come from
// the same code as on the other engines. RESULTS.BIN is read a record at a time, in step
// with CALLS.BIN, whose records say each result record's length.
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
        : r_(std::move(replay)),
          m_(machine),
          calls_(std::filesystem::path(r_->folder) / "CALLS.BIN", std::ios::binary),
          results_(std::filesystem::path(r_->folder) / "RESULTS.BIN", std::ios::binary),
          reader_(calls_, results_, r_->stateBytes) {
        started_ = reader_.Start();
    }

    uint16_t ResidentParagraphs() const override { return r_->residentParagraphs; }

    void Load(uint16_t) override {}

    CallStatus FarCall(FarPtr, const uint16_t* words, size_t count, ResultKind kind,
                       SlotResult* result, std::string* why) override {
        const size_t call = next_++;
        if (call == 0) return LoadEntry(words, count, result, why);
        const uint32_t index = static_cast<uint32_t>(call - 1);
        if (index == r_->failedCall || !reader_.Next(&call_)) {
            *why = Failure(index);
            return CallStatus::Fault;
        }
        const ReplayedCall& c = call_;
        // The out fields' bytes, written where the runner's pointers point: the call file
        // lists the out fields in argument order, and so do the pointers among the words.
        size_t at = 0;
        for (size_t i = 0; i < c.outFields.size(); ++i) {
            const size_t w = c.outFields[i].word;
            if (w + 1 >= count) break;
            const FarPtr p{words[w], words[w + 1]};
            for (size_t b = 0; b < c.outFields[i].bytes && at + b < c.outs.size(); ++b)
                m_.memory.WriteByte(Advance(p, static_cast<uint16_t>(b)), c.outs[at + b]);
            at += c.outFields[i].bytes;
        }
        result->kind = kind;
        result->value = c.ax;
        result->pointer = FarPtr{c.dx, c.ax};
        now_ = c.state;
        if (index + 1 == reader_.Calls()) Finish();
        return CallStatus::Done;
    }

    // The state after the last call made, when S4RUN wrote one after every call (a run
    // that an observer watches asks for them); else the state S4RUN read at the end.
    DriverState State() const override {
        DriverState s;
        const std::vector<uint8_t>& bytes = now_.size() == sizeof s ? now_ : r_->state;
        if (bytes.size() == sizeof s) std::memcpy(&s, bytes.data(), sizeof s);
        return s;
    }

    const uint8_t* ForeignMemory() const override {
        return r_->memory.size() == HostMemory::kSize ? r_->memory.data() : nullptr;
    }

    std::string PlanesUnavailable() const override {
        if (r_->end.planesWritten) return "";
        return "the card does not answer its query (int 10h AX=8F00h) under this emulator, so "
               "the planes cannot be read through its window";
    }

  private:
    CallStatus LoadEntry(const uint16_t* words, size_t count, SlotResult* result,
                         std::string* why) {
        if (r_->failedCall == kLoadEntryIndex || !started_ || !reader_.Load(&load_)) {
            *why = Failure(kLoadEntryIndex);
            return CallStatus::Fault;
        }
        if (count >= 2) {
            const FarPtr hs{words[0], words[1]};
            for (uint16_t i = 0; i < 10; ++i)
                m_.memory.WriteByte(Advance(hs, i), load_.handshake[i]);
        }
        Print(0, std::min<size_t>(load_.consoleBytes, r_->console.size()));
        result->kind = ResultKind::Word;
        result->value = load_.ax;
        now_ = load_.state;
        if (reader_.Calls() == 0) Finish();
        return CallStatus::Done;
    }

    // The run is over: the machine shows what S4RUN read back at its end.
    void Finish() {
        const size_t from = std::min<size_t>(load_.consoleBytes, r_->console.size());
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
        if (index == r_->failedCall && !r_->why.empty()) return r_->why;
        return "S4RUN's record of this call cannot be read back from its RESULTS.BIN";
    }

    std::shared_ptr<const DosboxReplay> r_;
    Machine& m_;
    std::ifstream calls_, results_;
    ReplayReader reader_;
    bool started_ = false;
    ReplayedLoad load_;
    ReplayedCall call_;
    size_t next_ = 0;
    std::vector<uint8_t> now_;  // the state after the last call, when S4RUN wrote it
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
