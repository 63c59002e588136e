// The real-mode side of host memory: the same names as the hosted model, over the machine's
// own address space. Each access loads the far pointer's segment into GS and reads or writes
// one field at its offset; the compiler reaches GS through clang's address space 256.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"
#include "platform/seam_types.h"

namespace sigma400 {

namespace realmode {

template <typename T>
using InGs = volatile T __attribute__((address_space(256)));

inline void LoadGs(uint16_t segment) {
    asm volatile("movw %w0, %%gs" : : "r"(segment) : "memory");
}

template <typename T>
inline InGs<T>* AtGs(uint16_t offset) {
    return reinterpret_cast<InGs<T>*>(uintptr_t{offset});
}

}  // namespace realmode

// A far call's argument words where the host pushed them, on its own stack, which the common
// entry puts in GS for the call: w is the offset of the word pushed first, which lies highest,
// and the k-th word pushed lies 2k bytes below it. Each word is read by a volatile asm, which
// the compiler keeps in order with the asm that loads GS: a slot's arguments are all read
// before it reaches any other host memory.
using CallWords = uintptr_t;
template <int k>
inline uint16_t CallWord(CallWords w) {
    uint16_t v;
    asm volatile("movw %%gs:%c2(%1), %0" : "=r"(v) : "r"(w), "i"(-2 * k));
    return v;
}

class HostMemory {
  public:
    static constexpr uint32_t kSize = 1u << 20;

    uint8_t ReadByte(FarPtr p) const {
        realmode::LoadGs(p.segment);
        return *realmode::AtGs<uint8_t>(p.offset);
    }
    void WriteByte(FarPtr p, uint8_t v) {
        realmode::LoadGs(p.segment);
        *realmode::AtGs<uint8_t>(p.offset) = v;
    }

    // A word at offset FFFFh takes its high byte from offset 0 of the same segment, as on the
    // 8086 and as the hosted model does; the 386 would fault on the straddling access.
    uint16_t ReadWord(FarPtr p) const {
        if (p.offset == 0xFFFF)
            return static_cast<uint16_t>(ReadByte(p) | (ReadByte(Advance(p, 1)) << 8));
        realmode::LoadGs(p.segment);
        return *realmode::AtGs<uint16_t>(p.offset);
    }
    void WriteWord(FarPtr p, uint16_t v) {
        if (p.offset == 0xFFFF) {
            WriteByte(p, static_cast<uint8_t>(v));
            WriteByte(Advance(p, 1), static_cast<uint8_t>(v >> 8));
            return;
        }
        realmode::LoadGs(p.segment);
        *realmode::AtGs<uint16_t>(p.offset) = v;
    }

    // n bytes between memory from p on and the driver's data, n at most a whole segment
    // (65,536); the offset wraps within the segment as a real-mode string move's does.
    void WriteBytes(FarPtr p, const uint8_t* from, HostByteCount n) {
        realmode::LoadGs(p.segment);
        for (HostByteCount i = 0; i < n; ++i) *At(p, i) = from[i];
    }
    void ReadBytes(FarPtr p, uint8_t* to, HostByteCount n) const {
        realmode::LoadGs(p.segment);
        for (HostByteCount i = 0; i < n; ++i) to[i] = *At(p, i);
    }
    void FillBytes(FarPtr p, uint8_t v, HostByteCount n) {
        realmode::LoadGs(p.segment);
        for (HostByteCount i = 0; i < n; ++i) *At(p, i) = v;
    }

    // A linear address as the far pointer with the highest segment that reaches it, wrapping
    // at 1 MiB.
    uint8_t ReadLinear(uint32_t a) const { return ReadByte(FromLinear(a)); }
    void WriteLinear(uint32_t a, uint8_t v) { WriteByte(FromLinear(a), v); }

  private:
    // Byte i from p on in GS, the offset wrapping within the segment.
    static realmode::InGs<uint8_t>* At(FarPtr p, HostByteCount i) {
        return realmode::AtGs<uint8_t>(static_cast<uint16_t>(p.offset + i));
    }
    static FarPtr FromLinear(uint32_t a) {
        return FarPtr{static_cast<uint16_t>((a & (kSize - 1)) >> 4), static_cast<uint16_t>(a & 15)};
    }
};

}  // namespace sigma400
