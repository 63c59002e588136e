// The C++ side of the image's entry: the one static driver and its machine, laid out in the
// image's initialised data, and the call that every entry thunk (image/entry.asm) makes with
// the host's argument words.
#include <cstddef>
#include <type_traits>
#include <utility>

#include "frame/driver.h"
#include "frame/image.h"
#include "frame/slot_table.h"
#include "image_facts.h"
#include "platform/realmode/image_layout.h"

namespace sigma400 {

// The native command reads the image's DriverState, at the offset the layout record gives, as
// its own struct: the two builds must lay it out alike. Both compile the same declaration in
// the same order, so only a field type's size or alignment could move a field, and no type is
// smaller or less aligned on the native target than here: any such difference makes the
// native struct larger or more aligned, which these catch (image_facts.h holds the native
// figures).
static_assert(sizeof(DriverState) == kNativeDriverStateBytes);
static_assert(alignof(DriverState) == kNativeDriverStateAlignment);

}  // namespace sigma400

using namespace sigma400;

extern "C" {
// From the linker script: the uninitialised storage, which DOS leaves as it found it.
extern char image_bss_start[];
extern char image_bss_end[];
}

namespace {

Machine machine;

// The one driver, laid out whole at compile time: it lies in the initialised data, and the
// file holds its first state, so no code has to build it and the image needs no start-up
// code.
static_assert(std::is_trivially_destructible_v<Driver>);
constinit Driver driver(machine, 0);
// In the initialised data, so that it reads false before the storage is cleared.
[[gnu::section(".data.storage_cleared")]] bool storageCleared = false;

// The layout record's driverStateOffset is made from this symbol: where the state lies.
constexpr const DriverState* kState = &(driver.*Driver::StateMember());
[[gnu::used]] void NameDriverState() {
    asm(".globl image_driver_state\n\t.set image_driver_state, %c0" : : "i"(kState));
}

uint16_t CodeSegment() {
    uint16_t cs;
    asm("movw %%cs, %w0" : "=r"(cs));
    return cs;
}

uint16_t DataSegment() {
    uint16_t ds;
    asm("movw %%ds, %w0" : "=r"(ds));
    return ds;
}

// The driver, with the code segment it runs in; the first call clears the uninitialised
// storage, which DOS leaves as it found it.
Driver& TheDriver() {
    if (!storageCleared) {
        __builtin_memset(image_bss_start, 0, static_cast<size_t>(image_bss_end - image_bss_start));
        storageCleared = true;
    }
    driver.State().codeSegment = CodeSegment();
    return driver;
}

// Slot n's adapter, called directly: the cases compare n with each slot's number in turn
// (the compiler makes a jump table of them), and each calls its own adapter, never one
// through a pointer. So the one driver is the only object any of the driver's member
// functions is ever called on, and the link-time optimisation uses its address in place of
// `this` throughout: fields at fixed offsets of the data segment (3.3 KB less code).
template <size_t... N>
uint32_t CallSlot(int n, const uint16_t* w, std::index_sequence<N...>) {
    uint32_t r = 0;
    (void)((n == static_cast<int>(N) && (r = kSlots[N].invoke(driver, w), true)) || ...);
    return r;
}

}  // namespace

// A far call through the thunk whose RETF lies at `retf`, with the slot's argument words in
// the order the host pushed them (the common entry copies as many as the RETF removes).
// Returns the result as the thunk hands it back: AL or AX in the low half, a far pointer's
// segment in the high half (DX). The common entry pushes the arguments, so this one function
// takes them on the stack.
extern "C" [[gnu::regparm(0)]] uint32_t ImageCall(uint16_t retf, const uint16_t* words) {
    Driver& d = TheDriver();
    const int n = ThunkOfReturn(retf);
    if (n == kSlotCount) {
        // The load: the header's CardName pointer gets the data segment where it now lies.
        d.machine().memory.WriteWord(FarPtr{d.State().codeSegment, kCardNamePointerOffset + 2},
                                     DataSegment());
        return d.LoadEntry(FarPtr{words[0], words[1]});
    }
    return CallSlot(n, words, std::make_index_sequence<kSlotCount>());
}
