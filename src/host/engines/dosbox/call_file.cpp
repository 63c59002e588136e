/*
 * Turns script calls into the byte records that S4RUN replays, and reads back what the run
 * produced. CallFileWriter puts out the header, then a record per Add(), and Finish() goes back to
 * fill in the count. ReplayReader walks the call file and the results file together, because the
 * length of a result depends on the out fields named in its call record. Start() has to come
 * first, then Load(), then Next() until it returns false, since both streams are read forward.
 * ReadReplayEnd() and DescribeReplayEnd() turn the end record into a status and a message.
 */
#include "host/engines/dosbox/call_file.h"

#include <cstdio>
#include <cstring>

#include "frame/driver_state.h"
#include "host/script/call_data.h"

namespace sigma400::host {

namespace {

// Low byte first whatever the machine's own byte order: 0x1234 goes out as 34 12.
void PutWord(std::vector<uint8_t>& b, uint16_t w) {
    b.push_back(static_cast<uint8_t>(w));
    b.push_back(static_cast<uint8_t>(w >> 8));
}

void PutDword(std::vector<uint8_t>& b, uint32_t d) {
    PutWord(b, static_cast<uint16_t>(d));
    PutWord(b, static_cast<uint16_t>(d >> 16));
}

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Dword(const uint8_t* p) {
    // The high word is widened before the shift, so a set top bit cannot overflow int. Bytes 78 56
    // 34 12 give 0x12345678.
    return Word(p) | uint32_t{Word(p + 2)} << 16;
}

// Where S4RUN finds the ScratchBuffer's segment: its place in the DriverState.
uint16_t ScratchSegmentField() {
    // Measured on an actual object, so the offset in the header follows the layout DriverState is
    // compiled with.
    const DriverState s;
    return static_cast<uint16_t>(reinterpret_cast<const char*>(&s.scratchFirstHalf.segment) -
                                 reinterpret_cast<const char*>(&s));
}

}  // namespace

CallFileWriter::CallFileWriter(std::ostream& out, uint16_t hostMagic, uint16_t flags,
                               uint16_t freeParagraphs)
    : out_(out) {
    // The order of these fields is the file format: tag at 0, version at 4, flags at 8, count at
    // 10, 20 bytes in all. Start() and Finish() use those offsets as plain numbers, so a field
    // inserted here must be matched there.
    std::vector<uint8_t> header(kCallFileTag, kCallFileTag + 4);
    PutWord(header, kCallFileVersion);
    PutWord(header, hostMagic);
    PutWord(header, flags);
    PutDword(header, 0);  // the count, set by Finish()
    PutWord(header, ScratchSegmentField());
    PutWord(header, freeParagraphs);
    PutWord(header, 0);
    out_.write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
}

void CallFileWriter::Add(const ScriptCall& call) {
    const SlotInfo& slot = *call.slot;
    record_.clear();
    const CallLayout layout = LayOutCall(slot, call.args);
    // Offsets in the small block count from kCallDataOffset, so that much is subtracted whenever
    // one indexes this vector. Offsets in the large block count from 0.
    std::vector<uint8_t> small(layout.end - kCallDataOffset, 0);
    std::vector<uint8_t> large(layout.literalEnd, 0);
    std::vector<uint16_t> words;
    std::vector<uint8_t> outs;
    uint16_t mask = 0;
    // Indexes the script's own arguments, which can be fewer than the slot's: an out pointer takes
    // no value from the script, so this does not advance for it.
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
            // An empty span may hold a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (!data.empty()) std::memcpy(to, data.data(), data.size());
        }
        // The bit is that of the pair's first word, so it must be set before the two pushes. A
        // plain word followed by a far pointer gives three words and mask 2.
        mask = static_cast<uint16_t>(mask | 1u << words.size());
        words.push_back(layout.literal[a] ? 1 : 0);  // which block: S4RUN puts in its segment
        words.push_back(offset);
    }
    record_.push_back(slot.number);
    record_.push_back(static_cast<uint8_t>(words.size()));
    PutWord(record_, mask);
    // An out field is two words, offset and size, hence four bytes apiece.
    record_.push_back(static_cast<uint8_t>(outs.size() / 4));
    record_.push_back(0);
    PutWord(record_, static_cast<uint16_t>(small.size()));
    PutDword(record_, static_cast<uint32_t>(large.size()));
    for (uint16_t w : words) PutWord(record_, w);
    record_.insert(record_.end(), outs.begin(), outs.end());
    record_.insert(record_.end(), small.begin(), small.end());
    record_.insert(record_.end(), large.begin(), large.end());
    out_.write(reinterpret_cast<const char*>(record_.data()),
               static_cast<std::streamsize>(record_.size()));
    ++calls_;
}

bool CallFileWriter::Finish() {
    std::vector<uint8_t> count;
    PutDword(count, calls_);
    // The write position is put back afterwards, so the stream ends up behind the last record
    // again and not inside the header.
    const std::streampos end = out_.tellp();
    out_.seekp(10);
    out_.write(reinterpret_cast<const char*>(count.data()), 4);
    out_.seekp(end);
    out_.flush();
    return out_.good();
}

namespace {

bool ReadBytes(std::istream& in, size_t n, std::vector<uint8_t>* bytes) {
    bytes->resize(n);
    // A call without words or out fields asks for nothing here, and that counts as success without
    // touching the stream.
    if (n == 0) return true;
    in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(n));
    return static_cast<size_t>(in.gcount()) == n;
}

}  // namespace

bool ReplayReader::Start() {
    if (!ReadBytes(calls_, kCallFileHeaderBytes, &bytes_) ||
        std::memcmp(bytes_.data(), kCallFileTag, 4) != 0)
        return false;
    flags_ = Word(bytes_.data() + 8);
    count_ = Dword(bytes_.data() + 10);
    return true;
}

bool ReplayReader::Load(ReplayedLoad* load) {
    // Both parts are read in one go, so a record cut short anywhere fails before the caller's
    // struct is changed. With stateBytes_ 0 the state comes out empty.
    if (!ReadBytes(results_, kLoadRecordBytes + stateBytes_, &bytes_)) return false;
    const uint8_t* p = bytes_.data();
    load->ax = Word(p);
    std::memcpy(load->handshake, p + 2, sizeof load->handshake);
    load->consoleBytes = Dword(p + 12);
    load->state.assign(p + kLoadRecordBytes, p + kLoadRecordBytes + stateBytes_);
    return true;
}

bool ReplayReader::Next(ReplayedCall* call) {
    // count_ is 0 until Start() has read the header, so calling this earlier returns false.
    if (read_ >= count_ || !ReadBytes(calls_, kCallRecordFixedBytes, &bytes_)) return false;
    const uint8_t* p = bytes_.data();
    // Everything needed from the fixed part is copied out now, because the next ReadBytes()
    // refills bytes_ under p.
    const size_t words = p[1], outs = p[4];
    // Summed in 64 bits: a 16-bit and a 32-bit size together can pass 32 bits.
    const uint64_t data = uint64_t{Word(p + 6)} + Dword(p + 8);
    const uint16_t mask = Word(p + 2);
    if (!ReadBytes(calls_, 2 * words + 4 * outs, &bytes_)) return false;
    // The out fields are the far pointers among the words whose offset an out field names,
    // in argument order.
    call->outFields.clear();
    size_t outBytes = 0, w = 0;
    for (size_t i = 0; i < outs; ++i) {
        const uint16_t offset = Word(bytes_.data() + 2 * words + 4 * i);
        const size_t n = Word(bytes_.data() + 2 * words + 4 * i + 2);
        // The mask bit keeps a plain 0 followed by a matching number from passing for a pointer,
        // and the 0 word limits the match to the small block, where Add() puts out fields. The
        // search goes on from the last match and never restarts. With words 7, 0, offset and mask
        // 2, w stops at 1 and then moves to 3.
        while (w + 1 < words && !(mask >> w & 1 && Word(bytes_.data() + 2 * w) == 0 &&
                                  Word(bytes_.data() + 2 * (w + 1)) == offset))
            ++w;
        call->outFields.push_back({w, n});
        w += 2;
        outBytes += n;
    }
    // The argument data is not needed here; skipping both blocks leaves the stream at the next
    // call record.
    calls_.seekg(static_cast<std::streamoff>(data), std::ios::cur);
    if (!calls_ || !ReadBytes(results_, 4 + outBytes + stateBytes_, &bytes_)) return false;
    p = bytes_.data();
    call->ax = Word(p);
    call->dx = Word(p + 2);
    call->outs.assign(p + 4, p + 4 + outBytes);
    call->state.assign(p + 4 + outBytes, p + 4 + outBytes + stateBytes_);
    ++read_;
    return true;
}

std::optional<ReplayEnd> ReadReplayEnd(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != kEndRecordBytes) return std::nullopt;
    const uint8_t* p = bytes.data();
    ReplayEnd end;
    const uint16_t status = Word(p);
    // Checked before the cast, so the enum holds a named value. This relies on Write staying the
    // last and highest status.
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
        case ReplayStatus::Fault: {
            char vector[8];
            std::snprintf(vector, sizeof vector, "%02Xh", end.detail);
            switch (end.detail) {
                case 0:
                    return "a divide error (interrupt 0) inside the driver image";
                case 3:
                    return "a breakpoint (INT 3) inside the driver image";
                case 6:
                    return "an invalid opcode (interrupt 6) inside the driver image";
                default:
                    return std::string("int ") + vector +
                           " inside the driver image, which a driver does not raise (its "
                           "services are DOS's int 21h and the video BIOS's int 10h)";
            }
        }
        case ReplayStatus::Convention: {
            std::string which;
            // Bit n stands for entry n of kConventionRegisters, so the table's order matters. A
            // detail of 0x0402 has bits 1 and 10 and reads "DS, the direction flag set".
            for (size_t bit = 0; bit < std::size(kConventionRegisters); ++bit) {
                if (!(end.detail & 1u << bit)) continue;
                if (!which.empty()) which += ", ";
                which += kConventionRegisters[bit].name;
            }
            return "the call broke the calling convention: " + which +
                   " (the host's registers come back as it left them, and the direction flag "
                   "clear)";
        }
        case ReplayStatus::CallFile:
            return "S4RUN could not read its call file (code " + std::to_string(end.detail) + ")";
        case ReplayStatus::Load: {
            static const char* const kWhy[] = {"",
                                               "it cannot open C:\\SIGMA400.DRV",
                                               "DOS gave no block for the image",
                                               "it cannot read C:\\SIGMA400.DRV",
                                               "the image holds no layout record",
                                               "DOS gave no blocks for the call data",
                                               ("DOSBox's DOS has less memory free after "
                                                "LoadEntry than --conventional-kb leaves")};
            // The detail indexes the table directly; 0 and values past its end get the general
            // message. Detail 2 gives "DOS gave no block for the image".
            return end.detail < std::size(kWhy) && end.detail > 0
                       ? std::string("S4RUN could not load the driver: ") + kWhy[end.detail]
                       : "S4RUN could not load the driver";
        }
        case ReplayStatus::Write:
            return "S4RUN could not write its files on the mounted drive";
    }
    // Reached for a status outside the enum, which ReadReplayEnd() does not let through.
    return "the run ended in an unknown way";
}

}  // namespace sigma400::host
