// The 52 slots of the entry table, described once: number, name, arguments, the argument
// bytes a slot removes, its result, and the member function that runs it. The EntryTable,
// the dispatcher, the command's script checking and its slot listing all read this table.
#pragma once

#include "frame/slot_count.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "frame/driver.h"

namespace sigma400 {

// How one argument travels. Far pointers take two words (segment pushed first); every
// other kind one word.
enum class ArgKind : uint8_t {
    Word,           // unsigned 16-bit
    SignedWord,     // signed 16-bit
    Byte,           // a word of which only the low byte is read
    TextCounted,    // far pointer in: a length-prefixed string
    TextZero,       // far pointer in: a zero-terminated string
    Points,         // far pointer in: a point list
    Bits,           // far pointer in: bitmap bytes
    OutByte,        // far pointer out: the driver writes a byte
    OutWord,        // far pointer out: the driver writes a word
    OutDescriptor,  // far pointer out: the driver writes a 6-byte descriptor
};

constexpr bool IsFarPointer(ArgKind k) {
    return k >= ArgKind::TextCounted;
}
constexpr bool IsOutPointer(ArgKind k) {
    return k >= ArgKind::OutByte;
}
constexpr int ArgWords(ArgKind k) {
    return IsFarPointer(k) ? 2 : 1;
}
// Bytes the driver writes through an out pointer.
constexpr int OutBytes(ArgKind k) {
    return k == ArgKind::OutByte         ? 1
           : k == ArgKind::OutWord       ? 2
           : k == ArgKind::OutDescriptor ? 6
                                         : 0;
}

struct ArgInfo {
    const char* name;
    ArgKind kind;
};

// Runs a slot's member function on the argument words in the order the host pushed them, and
// hands back its result as the far call returns it: a byte or a word in the low half, a far
// pointer's segment in the high half and its offset in the low half, 0 for no result.
using SlotInvoker = uint32_t (*)(Driver&, CallWords words);

// What a slot does with the screen and the ScratchBuffer, as a host that checks a script
// against the driver's limits needs to know: draw through the view (world coordinates,
// mapped by the window, the zoom and the origin), draw or read the screen in screen
// coordinates, always work in the ScratchBuffer, draw in the current colour (combined under
// the drawing mode). A slot that only sets or reports state has none. DrawBitmap and the
// tracks need the ScratchBuffer for some of their calls only (a transform, a slanted filled
// body), which their arguments tell.
enum SlotUse : uint8_t {
    kUsesNothing = 0,
    kDrawsWorld = 1,
    kDrawsScreen = 2,
    kNeedsScratch = 4,
    kDrawsInColour = 8,
};

struct SlotInfo {
    uint8_t number;
    const char* name;
    ArgInfo args[8];
    uint8_t argCount;
    uint8_t bytes;
    ResultKind result;
    uint8_t use;  // SlotUse flags
    SlotInvoker invoke;
};

namespace detail {

template <typename T>
constexpr int WordsOf() {
    return std::is_same_v<T, FarPtr> ? 2 : 1;
}

// Argument word kAt onwards as a parameter of type T; kAt is a constant of each slot's
// adapter, so every argument is read from a fixed offset.
template <typename T, int kAt>
T Decode(CallWords w) {
    if constexpr (std::is_same_v<T, FarPtr>) {
        return FarPtr{CallWord<kAt>(w), CallWord<kAt + 1>(w)};
    } else {
        return static_cast<T>(CallWord<kAt>(w));
    }
}

template <typename R>
constexpr ResultKind ResultOf() {
    if constexpr (std::is_same_v<R, uint8_t>) return ResultKind::Byte;
    if constexpr (std::is_same_v<R, uint16_t>) return ResultKind::Word;
    if constexpr (std::is_same_v<R, FarPtr>) return ResultKind::Far;
    return ResultKind::None;
}

// A member function's return value as the far call's result (SlotInvoker).
template <typename R>
uint32_t Packed(R r) {
    if constexpr (std::is_same_v<R, FarPtr>) {
        return uint32_t{r.segment} << 16 | r.offset;
    } else {
        return r;
    }
}

// The first argument word of each argument.
template <typename... A>
struct Layout {
    static constexpr int kWords[sizeof...(A) + 1] = {WordsOf<A>()..., 0};
    static constexpr int Start(size_t i) {
        int s = 0;
        for (size_t k = 0; k < i; ++k) s += kWords[k];
        return s;
    }
    static constexpr int kTotal = Start(sizeof...(A));
};

template <typename Sig>
struct Member;

// Whether an argument of kind k can travel in a parameter of type T: a far pointer of any
// kind in a FarPtr, a word in uint16_t, a signed word in int16_t, a byte in uint8_t.
template <typename T>
constexpr bool KindFits(ArgKind k) {
    if constexpr (std::is_same_v<T, FarPtr>) return IsFarPointer(k);
    if constexpr (std::is_same_v<T, uint16_t>) return k == ArgKind::Word;
    if constexpr (std::is_same_v<T, int16_t>) return k == ArgKind::SignedWord;
    if constexpr (std::is_same_v<T, uint8_t>) return k == ArgKind::Byte;
    return false;
}

// Reached only while a slot row is built at compile time with kinds that do not fit the
// member's parameters: not being constexpr, it stops the compilation there.
void SlotRowDisagreesWithItsMember();

template <typename R, typename... A>
struct Member<R (Driver::*)(A...)> {
    using Result = R;
    static constexpr int kWords = Layout<A...>::kTotal;
    using Fits = bool (*)(ArgKind);
    static constexpr Fits kFits[sizeof...(A) + 1] = {&KindFits<A>..., nullptr};
    static constexpr size_t kArgs = sizeof...(A);
};

// The one function that calls member Fn: each argument decoded from its constant offset.
template <auto Fn, typename Sig = decltype(Fn),
          typename Index = std::make_index_sequence<Member<Sig>::kArgs>>
struct Adapter;

template <auto Fn, typename R, typename... A, size_t... I>
struct Adapter<Fn, R (Driver::*)(A...), std::index_sequence<I...>> {
    static uint32_t Invoke(Driver& d, CallWords w) {
        if constexpr (std::is_void_v<R>) {
            (d.*Fn)(Decode<A, Layout<A...>::Start(I)>(w)...);
            return 0;
        } else {
            return Packed((d.*Fn)(Decode<A, Layout<A...>::Start(I)>(w)...));
        }
    }
};

}  // namespace detail

// A table row for member function Fn; its argument bytes and result kind come from Fn's
// signature, so they cannot disagree with the code that runs, and each argument's kind is
// checked against its parameter's type when the table is built at compile time.
template <auto Fn>
constexpr SlotInfo MakeSlot(uint8_t number, const char* name, std::initializer_list<ArgInfo> args,
                            uint8_t use = kUsesNothing) {
    using M = detail::Member<decltype(Fn)>;
    SlotInfo s{number,
               name,
               {},
               0,
               static_cast<uint8_t>(2 * M::kWords),
               detail::ResultOf<typename M::Result>(),
               use,
               &detail::Adapter<Fn>::Invoke};
    if (args.size() != M::kArgs) detail::SlotRowDisagreesWithItsMember();
    for (const ArgInfo& a : args) {
        if (!M::kFits[s.argCount](a.kind)) detail::SlotRowDisagreesWithItsMember();
        s.args[s.argCount++] = a;
    }
    return s;
}

// The slot whose name is `name`, or nullptr.
const SlotInfo* FindSlot(const char* name);

}  // namespace sigma400

// The rows themselves: kSlots.
#include "frame/slot_rows.h"
