// The byte format of the slot fuzzer's inputs, shared by the fuzz target (which decodes it)
// and the seed generator (which encodes call sequences into it).
//
//   input  := setup call*
//   setup  := one byte: bits 0-2 conventional memory size (kMemoryKb), bits 3-4 host magic
//             (kHostMagic), bit 5 open the display first with maxZoom = value, bit 6 set the
//             whole-screen window (0, 0)-(639, 399) and origin (0, 0)
//   call   := selector (modulo kSelectors: 0-51 a slot, 52 LoadEntry again, 53 a far call to
//             a target that is no entry point), then the slot's arguments in the slot
//             table's order: value for a word, byte or signed word, pointer for a far pointer
//   value  := 00-7F: the value tag - 40h (-64 to 63); 80-9F: kInterestingValues[tag - 80h];
//             A0-FF: the next two bytes, low byte first
//   pointer:= tag modulo 4: 0 = host data: a length byte n and n bytes, placed in the host's
//             block; 1 = anywhere: segment value, offset value; 2 = into the ScratchBuffer
//             (segment 0 when there is none): offset value; 3 = the host's out area: a byte k
//             giving offset 3k there
// Missing bytes read as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/slot_table.h"

namespace sigma400::fuzz {

inline constexpr uint16_t kMemoryKb[8] = {640, 640, 640, 512, 256, 96, 64, 40};
inline constexpr uint16_t kHostMagic[4] = {0xA55A, 0xA55B, 0x0000, 0xFFFF};
inline constexpr int kSelectors = 54;
inline constexpr int kLoadAgain = 52;
inline constexpr int kBogusTarget = 53;
inline constexpr int kMaxCalls = 64;  // calls decoded from one input; the rest is ignored

inline constexpr uint16_t kInterestingValues[32] = {
    0,     1,     2,     3,     7,     8,     15,     16,     100,    255,   256,
    319,   320,   399,   400,   639,   640,   1000,   4096,   8191,   8192,  16384,
    32767, 32768, 32769, 65535, 65534, 65472, 0x7FF0, 0xA000, 0xB800, 0xFFF0};

enum : uint8_t {
    kSetupOpen = 0x20,
    kSetupWholeScreen = 0x40,
};

enum class PointerTag : uint8_t { HostData = 0, Anywhere = 1, Scratch = 2, OutArea = 3 };

// Reads the format; every read past the end yields 0.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t Value() {
        const uint8_t t = Byte();
        if (t < 0x80) return static_cast<uint16_t>(t - 0x40);
        if (t < 0xA0) return kInterestingValues[t - 0x80];
        const uint8_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Writes the format: the seed generator's side.
class Writer {
  public:
    explicit Writer(uint8_t setup) { bytes.push_back(setup); }
    Writer& Call(int selector) {
        bytes.push_back(static_cast<uint8_t>(selector));
        return *this;
    }
    Writer& Value(int v) {
        const uint16_t w = static_cast<uint16_t>(v);
        const int s = static_cast<int16_t>(w);
        if (s >= -64 && s < 64) {
            bytes.push_back(static_cast<uint8_t>(s + 0x40));
        } else {
            bytes.push_back(0xA0);
            bytes.push_back(static_cast<uint8_t>(w));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
        }
        return *this;
    }
    Writer& Data(const std::vector<uint8_t>& d) {
        bytes.push_back(static_cast<uint8_t>(PointerTag::HostData));
        bytes.push_back(static_cast<uint8_t>(d.size()));
        bytes.insert(bytes.end(), d.begin(), d.begin() + (d.size() > 255 ? 255 : d.size()));
        return *this;
    }
    Writer& Anywhere(uint16_t segment, uint16_t offset) {
        bytes.push_back(static_cast<uint8_t>(PointerTag::Anywhere));
        return Value(segment).Value(offset);
    }
    Writer& Scratch(uint16_t offset) {
        bytes.push_back(static_cast<uint8_t>(PointerTag::Scratch));
        return Value(offset);
    }
    Writer& Out(uint8_t k) {
        bytes.push_back(static_cast<uint8_t>(PointerTag::OutArea));
        bytes.push_back(k);
        return *this;
    }

    std::vector<uint8_t> bytes;
};

// A slot call's argument words as a host pushes them: a value for each word argument, and a
// far pointer, segment first, for each pointer argument, read by `readPointer`. Returns the
// number of words, at most 16.
template <class ReadPointer>
int ReadArgumentWords(const SlotInfo& slot, Reader& in, ReadPointer readPointer,
                      uint16_t (&words)[16]) {
    int count = 0;
    for (int a = 0; a < slot.argCount; ++a) {
        if (IsFarPointer(slot.args[a].kind)) {
            const auto p = readPointer();
            words[count++] = p.segment;
            words[count++] = p.offset;
        } else {
            words[count++] = in.Value();
        }
    }
    return count;
}

}  // namespace sigma400::fuzz
