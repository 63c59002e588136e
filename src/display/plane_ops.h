// The two ways the colour-following writers combine bits with a plane: OR under normal
// drawing, XOR under XOR drawing, for one masked byte or a run of whole bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sigma400 {

// Apply combines a mask into one byte, ApplyWord a 64-bit mask into eight, Whole combines
// 0xFF into the n bytes from p. The spans of lines and shapes are mostly short, so up to 16
// bytes go as words of eight, four, two and one, without a call.
struct OrOp {
    static void Apply(uint8_t& byte, uint8_t mask) { byte = static_cast<uint8_t>(byte | mask); }
    // Eight bytes from p at once, mask in memory order.
    static void ApplyWord(uint8_t* p, uint64_t mask) {
        uint64_t v;
        __builtin_memcpy(&v, p, sizeof v);
        v |= mask;
        __builtin_memcpy(p, &v, sizeof v);
    }
    // The two words may overlap: a byte set twice is set.
    static void Whole(uint8_t* p, int n) {
        if (n > 16) {
            __builtin_memset(p, 0xFF, static_cast<size_t>(n));
        } else if (n >= 8) {
            Store<8>(p);
            Store<8>(p + n - 8);
        } else if (n >= 4) {
            Store<4>(p);
            Store<4>(p + n - 4);
        } else if (n >= 2) {
            Store<2>(p);
            Store<2>(p + n - 2);
        } else if (n == 1) {
            *p = 0xFF;
        }
    }
    template <int kBytes>
    static void Store(uint8_t* p) {
        constexpr uint64_t kOnes = ~uint64_t{0};
        __builtin_memcpy(p, &kOnes, kBytes);
    }
};
struct XorOp {
    static void Apply(uint8_t& byte, uint8_t mask) { byte = static_cast<uint8_t>(byte ^ mask); }
    static void ApplyWord(uint8_t* p, uint64_t mask) {
        uint64_t v;
        __builtin_memcpy(&v, p, sizeof v);
        v ^= mask;
        __builtin_memcpy(p, &v, sizeof v);
    }
    // A byte inverted twice would be restored, so the words must not overlap.
    static void Whole(uint8_t* p, int n) {
        for (; n >= 8; n -= 8, p += 8) Flip<uint64_t>(p);
        if (n & 4) {
            Flip<uint32_t>(p);
            p += 4;
        }
        if (n & 2) {
            Flip<uint16_t>(p);
            p += 2;
        }
        if (n & 1) *p = static_cast<uint8_t>(~*p);
    }
    template <typename Word>
    static void Flip(uint8_t* p) {
        Word v;
        __builtin_memcpy(&v, p, sizeof v);
        v = static_cast<Word>(~v);
        __builtin_memcpy(p, &v, sizeof v);
    }
};

}  // namespace sigma400
