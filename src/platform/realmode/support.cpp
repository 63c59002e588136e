// What a compiler expects the runtime to supply, written for the image: memset and memcpy
// over the string instructions, the 64-bit divisions that the 386 has no instruction for
// (the core divides 64-bit values where a product of two 16-bit differences is divided
// again), and the 64-bit shifts by a variable count that clang leaves to calls under -Oz.
// Nothing else may be left for a library to resolve: the image links without one.
#include <cstddef>
#include <cstdint>

#include "platform/realmode/string_run.h"

namespace {

// n / d and n % d, unsigned. A divisor that fits in 32 bits takes two DIV instructions, the
// high half first; a wider one leaves a quotient below 2^32, found bit by bit.
uint64_t DivideUnsigned(uint64_t n, uint64_t d, uint64_t* remainder) {
    if ((d >> 32) == 0) {
        const auto divisor = static_cast<uint32_t>(d);
        const auto high = static_cast<uint32_t>(n >> 32);
        uint32_t quotientLow;
        uint32_t rest = high % divisor;
        asm("divl %4"
            : "=a"(quotientLow), "=d"(rest)
            : "a"(static_cast<uint32_t>(n)), "d"(rest), "rm"(divisor)
            : "cc");
        *remainder = rest;
        return uint64_t{high / divisor} << 32 | quotientLow;
    }
    // Shifts by constants only: a variable 64-bit shift would be a call of its own.
    uint64_t quotient = 0;
    uint64_t rest = 0;
    for (int bit = 0; bit < 64; ++bit) {
        rest = rest << 1 | n >> 63;
        n <<= 1;
        quotient <<= 1;
        if (rest >= d) {
            rest -= d;
            quotient |= 1;
        }
    }
    *remainder = rest;
    return quotient;
}

struct Halves {
    uint32_t low, high;
};
Halves Split(uint64_t v) {
    return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}
uint64_t Join(Halves h) {
    return uint64_t{h.high} << 32 | h.low;
}

uint64_t Magnitude(int64_t v) {
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

extern "C" {

void* memset(void* to, int value, size_t n) {
    void* d = to;
    asm volatile(SIGMA400_STRING_RUN("stosl", "stosb")
                 : "+D"(d), "+c"(n)
                 : "a"((value & 0xFF) * 0x01010101u)
                 : "edx", "cc", "memory");
    return to;
}

void* memcpy(void* to, const void* from, size_t n) {
    void* d = to;
    asm volatile(SIGMA400_STRING_RUN("movsl", "movsb")
                 : "+D"(d), "+S"(from), "+c"(n)
                 :
                 : "edx", "cc", "memory");
    return to;
}

// 64-bit shifts by a count in a register, which the compiler leaves to a call when it
// optimises for size. The count is taken modulo 64.
uint64_t __ashldi3(uint64_t v, int count) {
    Halves h = Split(v);
    const unsigned c = static_cast<unsigned>(count) & 63;
    if (c >= 32) return Join({0, h.low << (c - 32)});
    if (c == 0) return v;
    return Join({h.low << c, h.high << c | h.low >> (32 - c)});
}

uint64_t __lshrdi3(uint64_t v, int count) {
    Halves h = Split(v);
    const unsigned c = static_cast<unsigned>(count) & 63;
    if (c >= 32) return Join({h.high >> (c - 32), 0});
    if (c == 0) return v;
    return Join({h.low >> c | h.high << (32 - c), h.high >> c});
}

int64_t __ashrdi3(int64_t v, int count) {
    Halves h = Split(static_cast<uint64_t>(v));
    const unsigned c = static_cast<unsigned>(count) & 63;
    const auto high = static_cast<int32_t>(h.high);
    const auto sign = static_cast<uint32_t>(high >> 31);
    if (c >= 32) return static_cast<int64_t>(Join({static_cast<uint32_t>(high >> (c - 32)), sign}));
    if (c == 0) return v;
    return static_cast<int64_t>(
        Join({h.low >> c | h.high << (32 - c), static_cast<uint32_t>(high >> c)}));
}

uint64_t __udivdi3(uint64_t n, uint64_t d) {
    uint64_t r;
    return DivideUnsigned(n, d, &r);
}

uint64_t __umoddi3(uint64_t n, uint64_t d) {
    uint64_t r;
    DivideUnsigned(n, d, &r);
    return r;
}

// Truncating toward zero: the quotient is negative when the signs differ, the remainder
// takes the dividend's sign.
int64_t __divdi3(int64_t n, int64_t d) {
    uint64_t r;
    const uint64_t q = DivideUnsigned(Magnitude(n), Magnitude(d), &r);
    return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

int64_t __moddi3(int64_t n, int64_t d) {
    uint64_t r;
    DivideUnsigned(Magnitude(n), Magnitude(d), &r);
    return static_cast<int64_t>(n < 0 ? 0 - r : r);
}

}  // extern "C"
