// How every writer combines bits with a plane: the pointer into the card's window, the OR,
// XOR and clear of one masked byte, and the wide forms the fast paths use (runs of whole
// bytes, 64-bit words, sixteen-byte pieces).
//
// This header is the one place that knows how the window is reached and how wide a write
// may be. A build that reaches the window through a segment register, where a pointer into it
// cannot be handed to memcpy or memset, defines SIGMA400_NARROW_PLANE_OPS and gets the same
// operations a byte at a time, with the same result byte for byte; kWidePlaneOps tells the
// writers which forms they have.
//
// Two writers reach the window's bytes without these operations, on purpose, because what
// they do is no combining of a mask with the screen:
// - the cursor's sprite (cursor/cursor.cpp) keeps each byte under it and writes it back
//   later, a copy of single bytes that works alike on every build;
// - the region save and the snapshots (display/region.cpp) copy whole rows between the
//   window and host memory through the card's CopyFromWindow and CopyToWindow, or straight
//   through host memory's copies when kWidePlaneOps says the window is a plain pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/card.h"

namespace sigma400 {

// A pointer into the 32 KB window of the selected plane (offsets 0x0000 to 0x7FFF), as the
// platform's card hands it out: a plain pointer into the model, or in the 16-bit image an
// offset from the segment register that holds B800h.
using PlaneWindow = CardWindow;

#if defined(SIGMA400_NARROW_PLANE_OPS)
inline constexpr bool kWidePlaneOps = false;
#else
inline constexpr bool kWidePlaneOps = true;
#endif

// A writer's loop kept out of line with the narrow operations only: the 386's seven registers
// go further in a loop that has them to itself, while the wide build's loops stay inline in
// their callers. Inline by force there: a loop that several files share (ApplyWrites) would
// otherwise become a call for each plane.
#if defined(SIGMA400_NARROW_PLANE_OPS)
#define SIGMA400_OUT_OF_LINE_WHEN_NARROW [[gnu::noinline]]
#else
#define SIGMA400_OUT_OF_LINE_WHEN_NARROW [[gnu::always_inline]] inline
#endif

// Sixteen mask bytes in memory order, combined with the screen in one step on the wide path.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

// From and to a plane or the driver's own storage, whichever kind of pointer reaches it.
template <class Pointer>
inline Bytes16 Load16(Pointer p) {
    Bytes16 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <class Pointer>
inline void Store16(Pointer p, Bytes16 v) {
    __builtin_memcpy(p, &v, sizeof v);
}

namespace detail {

// The wide forms of an operation Op, each the same as Op::Apply on every byte in turn.
template <class Op>
struct WideForms {
    // Eight bytes from p at once, mask in memory order (byte i of p takes byte i of the
    // mask as it lies in memory).
    static void ApplyWord(PlaneWindow p, uint64_t mask) {
        if constexpr (kWidePlaneOps) {
            uint64_t v;
            __builtin_memcpy(&v, p, sizeof v);
            v = Op::Combine(v, mask);
            __builtin_memcpy(p, &v, sizeof v);
        } else {
            uint8_t bytes[8];
            __builtin_memcpy(bytes, &mask, sizeof bytes);
            for (int i = 0; i < 8; ++i) Op::Apply(p + i, bytes[i]);
        }
    }
    // Sixteen bytes from p, with the sixteen mask bytes from `mask`.
    static void ApplyPiece(PlaneWindow p, const uint8_t* mask) {
        if constexpr (kWidePlaneOps) {
            Store16(p, Op::Combine(Load16(p), Load16(mask)));
        } else {
            for (int i = 0; i < 16; ++i) Op::Apply(p + i, mask[i]);
        }
    }
};

}  // namespace detail

// Apply combines a mask into the byte at p; Combine is the same on any width of value; Whole
// combines 0xFF into the n bytes from p. The spans of lines and shapes are mostly short, so up
// to 16 bytes go as words of eight, four, two and one, without a call.
struct OrOp : detail::WideForms<OrOp> {
    template <class V>
    static V Combine(V screen, V mask) {
        return static_cast<V>(screen | mask);
    }
    static void Apply(PlaneWindow p, uint8_t mask) { *p = Combine(*p, mask); }
    // The two words may overlap: a byte set twice is set.
    static void Whole(PlaneWindow p, int n) {
        if constexpr (!kWidePlaneOps) {
            FillWindow(p, 0xFF, n);
        } else if (n > 16) {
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
    static void Store(PlaneWindow p) {
        constexpr uint64_t kOnes = ~uint64_t{0};
        __builtin_memcpy(p, &kOnes, kBytes);
    }
};

struct XorOp : detail::WideForms<XorOp> {
    template <class V>
    static V Combine(V screen, V mask) {
        return static_cast<V>(screen ^ mask);
    }
    static void Apply(PlaneWindow p, uint8_t mask) { *p = Combine(*p, mask); }
    // A byte inverted twice would be restored, so the words must not overlap.
    static void Whole(PlaneWindow p, int n) {
        if constexpr (!kWidePlaneOps) {
            InvertWindow(p, n);
        } else {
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
    }
    template <typename Word>
    static void Flip(PlaneWindow p) {
        Word v;
        __builtin_memcpy(&v, p, sizeof v);
        v = static_cast<Word>(~v);
        __builtin_memcpy(p, &v, sizeof v);
    }
};

// ClearRect's operation: the mask's pixels become colour 0 in the plane. Long runs of whole
// bytes go to the platform's fill (memset, or a string instruction), short ones (small
// rectangles, cursor arms) stay a plain loop, which is cheaper than a call.
struct ClearOp {
    static constexpr int kShortRun = 16;
    static void Apply(PlaneWindow p, uint8_t mask) { *p = static_cast<uint8_t>(*p & ~mask); }
    static void Whole(PlaneWindow p, int n) {
        if (n >= kShortRun) {
            FillWindow(p, 0, n);
            return;
        }
        for (int i = 0; i < n; ++i) p[i] = 0;
    }
};

}  // namespace sigma400
