#include "host/engines/dosbox/call_file.h"

#include <cstring>

#include "frame/driver_state.h"
#include "host/script/call_data.h"

namespace sigma400::host {

namespace {

void PutWord(std::vector<uint8_t>& b, uint16_t w) {
    b.push_back(static_cast<uint8_t>(w));
    b.push_back(static_cast<uint8_t>(w >> 8));
}

void PutDword(std::vector<uint8_t>& b, uint32_t d) {
    PutWord(b, static_cast<uint16_t>(d));
    PutWord(b, static_cast<uint16_t>(d >> 16));
}

void SetWord(std::vector<uint8_t>& b, size_t at, uint16_t w) {
    b[at] = static_cast<uint8_t>(w);
    b[at + 1] = static_cast<uint8_t>(w >> 8);
}

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Dword(const uint8_t* p) {
    return Word(p) | uint32_t{Word(p + 2)} << 16;
}

// Where S4RUN finds the ScratchBuffer's segment: its place in the DriverState.
uint16_t ScratchSegmentField() {
    const DriverState s;
    return static_cast<uint16_t>(reinterpret_cast<const char*>(&s.scratchFirstHalf.segment) -
                                 reinterpret_cast<const char*>(&s));
}

}  // namespace

CallFileWriter::CallFileWriter(uint16_t hostMagic, uint16_t flags) {
    bytes_.assign(kCallFileTag, kCallFileTag + 4);
    PutWord(bytes_, kCallFileVersion);
    PutWord(bytes_, hostMagic);
    PutWord(bytes_, flags);
    PutDword(bytes_, 0);  // the count, set by Bytes()
    PutWord(bytes_, ScratchSegmentField());
}

void CallFileWriter::Add(const ScriptCall& call) {
    const SlotInfo& slot = *call.slot;
    const CallLayout layout = LayOutCall(slot, call.args);
    std::vector<uint8_t> small(layout.end - kCallDataOffset, 0);
    std::vector<uint8_t> large(layout.literalEnd, 0);
    std::vector<uint16_t> words;
    std::vector<uint8_t> outs;
    uint16_t mask = 0;
    size_t script = 0;
    for (int a = 0; a < slot.argCount; ++a) {
        const ArgKind kind = slot.args[a].kind;
        if (!IsFarPointer(kind)) {
            words.push_back(call.args[script++].word);
            continue;
        }
        const uint16_t offset = layout.offsets[a];
        if (IsOutPointer(kind)) {
            const int n = OutBytes(kind);
            std::memset(small.data() + offset - kCallDataOffset, kOutFill, static_cast<size_t>(n));
            PutWord(outs, offset);
            PutWord(outs, static_cast<uint16_t>(n));
        } else {
            const std::span<const uint8_t> data = call.args[script++].Data();
            uint8_t* to =
                layout.literal[a] ? large.data() + offset : small.data() + offset - kCallDataOffset;
            if (!data.empty()) std::memcpy(to, data.data(), data.size());
        }
        mask = static_cast<uint16_t>(mask | 1u << words.size());
        words.push_back(layout.literal[a] ? 1 : 0);  // which block: S4RUN puts in its segment
        words.push_back(offset);
    }
    bytes_.push_back(slot.number);
    bytes_.push_back(static_cast<uint8_t>(words.size()));
    PutWord(bytes_, mask);
    bytes_.push_back(static_cast<uint8_t>(outs.size() / 4));
    bytes_.push_back(0);
    PutWord(bytes_, static_cast<uint16_t>(small.size()));
    PutDword(bytes_, static_cast<uint32_t>(large.size()));
    for (uint16_t w : words) PutWord(bytes_, w);
    bytes_.insert(bytes_.end(), outs.begin(), outs.end());
    bytes_.insert(bytes_.end(), small.begin(), small.end());
    bytes_.insert(bytes_.end(), large.begin(), large.end());
    ++calls_;
}

const std::vector<uint8_t>& CallFileWriter::Bytes() {
    SetWord(bytes_, 10, static_cast<uint16_t>(calls_));
    SetWord(bytes_, 12, static_cast<uint16_t>(calls_ >> 16));
    return bytes_;
}

std::optional<ReplayResults> ReadReplayResults(const std::vector<uint8_t>& bytes,
                                               const std::vector<const SlotInfo*>& slots,
                                               size_t stateBytes) {
    if (bytes.size() < kLoadRecordBytes + stateBytes) return std::nullopt;
    ReplayResults r;
    const uint8_t* p = bytes.data();
    r.load.ax = Word(p);
    std::memcpy(r.load.handshake, p + 2, sizeof r.load.handshake);
    r.load.consoleBytes = Dword(p + 12);
    r.load.state.assign(p + kLoadRecordBytes, p + kLoadRecordBytes + stateBytes);
    size_t at = kLoadRecordBytes + stateBytes;
    for (const SlotInfo* slot : slots) {
        size_t outBytes = 0;
        for (int a = 0; a < slot->argCount; ++a) {
            if (IsOutPointer(slot->args[a].kind))
                outBytes += static_cast<size_t>(OutBytes(slot->args[a].kind));
        }
        if (bytes.size() - at < 4 + outBytes + stateBytes) break;
        ReplayedCall c;
        c.ax = Word(p + at);
        c.dx = Word(p + at + 2);
        const uint8_t* outs = p + at + 4;
        c.outs.assign(outs, outs + outBytes);
        c.state.assign(outs + outBytes, outs + outBytes + stateBytes);
        r.calls.push_back(std::move(c));
        at += 4 + outBytes + stateBytes;
    }
    return r;
}

std::optional<ReplayEnd> ReadReplayEnd(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != kEndRecordBytes) return std::nullopt;
    const uint8_t* p = bytes.data();
    ReplayEnd end;
    const uint16_t status = Word(p);
    if (status > static_cast<uint16_t>(ReplayStatus::Write)) return std::nullopt;
    end.status = static_cast<ReplayStatus>(status);
    end.detail = Word(p + 2);
    end.call = Dword(p + 4);
    end.videoMode = p[8];
    end.videoPage = p[9];
    end.planesWritten = p[10] != 0;
    return end;
}

std::string DescribeReplayEnd(const ReplayEnd& end) {
    switch (end.status) {
        case ReplayStatus::Done:
            return "the run ended";
        case ReplayStatus::Fault:
            return end.detail == 0 ? "a divide error (interrupt 0) inside the driver image"
                   : end.detail == 6
                       ? "an invalid opcode (interrupt 6) inside the driver image"
                       : "interrupt " + std::to_string(end.detail) + " inside the driver image";
        case ReplayStatus::Convention: {
            std::string which;
            for (size_t bit = 0; bit < std::size(kConventionBits); ++bit) {
                if (!(end.detail & 1u << bit)) continue;
                if (!which.empty()) which += ", ";
                which += kConventionBits[bit];
            }
            return "the call broke the calling convention: " + which +
                   " did not come back as the host left it";
        }
        case ReplayStatus::CallFile:
            return "S4RUN could not read its call file (code " + std::to_string(end.detail) + ")";
        case ReplayStatus::Load: {
            static const char* const kWhy[] = {"",
                                               "it cannot open C:\\SIGMA400.DRV",
                                               "DOS gave no block for the image",
                                               "it cannot read C:\\SIGMA400.DRV",
                                               "the image holds no layout record",
                                               "DOS gave no blocks for the call data"};
            return end.detail < std::size(kWhy) && end.detail > 0
                       ? std::string("S4RUN could not load the driver: ") + kWhy[end.detail]
                       : "S4RUN could not load the driver";
        }
        case ReplayStatus::Write:
            return "S4RUN could not write its files on the mounted drive";
    }
    return "the run ended in an unknown way";
}

}  // namespace sigma400::host
