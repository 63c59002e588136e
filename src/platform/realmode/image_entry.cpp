// The C++ side of the image's entry: the one static driver and its machine, laid out in the
// image's initialised data, and the call that every entry thunk (image/entry.asm) makes with
// the host's argument words.
#include <array>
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

// A thunk's entry: the slot's result from the host's SP (ImageSlotEntries).
using ImageSlotEntry = uint32_t (*)(uint16_t hostSp);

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

// The argument words of a far call through a thunk of `bytes` argument bytes, with the host's
// SP at `hostSp` as the common entry found it: above it the host's DS, the thunk's return, the
// far return address (4 bytes) and the arguments, the first pushed highest.
CallWords WordsOf(uint16_t hostSp, unsigned bytes) {
    return static_cast<uint16_t>(hostSp + 8 + bytes - 2);
}

// Slot n's entry, called directly: the slot's adapter is a constant, never a pointer. So the
// one driver is the only object any of the driver's member functions is ever called on, and
// the link-time optimisation uses its address in place of `this` throughout: fields at fixed
// offsets of the data segment. Returns the result as the thunk hands it back: AL or AX in
// the low half, a far pointer's segment in the high half (DX).
template <int N>
uint32_t SlotEntry(uint16_t hostSp) {
    return kSlots[N].invoke(driver, WordsOf(hostSp, kSlots[N].bytes));
}

// The load entry's, with the handshake record's far pointer (segment, then offset).
uint32_t LoadEntry(uint16_t hostSp) {
    const CallWords w = WordsOf(hostSp, 4);
    const FarPtr handshake{CallWord<0>(w), CallWord<1>(w)};
    // The header's CardName pointer gets the data segment where it now lies.
    driver.machine().memory.WriteWord(
        FarPtr{driver.State().codeSegment, kCardNamePointerOffset + 2}, DataSegment());
    return driver.LoadEntry(handshake);
}

template <size_t... N>
constexpr auto SlotEntries(std::index_sequence<N...>) {
    return std::array<ImageSlotEntry, sizeof...(N) + 1>{&SlotEntry<static_cast<int>(N)>...,
                                                        &LoadEntry};
}

}  // namespace

// In the initialised data, so that it reads false before the storage is cleared; the common
// entry tests it on every call.
extern "C" [[gnu::used, gnu::section(".data.storage_cleared")]] bool image_storage_cleared = false;

// Made by the common entry on the first call: clears the uninitialised storage, which DOS
// leaves as it found it, and notes the code segment the driver runs in, which stays the same
// for as long as the image lies there.
extern "C" [[gnu::used]] void ImageFirstCall() {
    __builtin_memset(image_bss_start, 0, static_cast<size_t>(image_bss_end - image_bss_start));
    image_storage_cleared = true;
    driver.State().codeSegment = CodeSegment();
}

// The common entry (image/entry.asm) calls entry n of this table for thunk n, a slot's or,
// after the slots', the load entry's, with the host's SP; the host's SS is in GS.
extern "C" [[gnu::used]] constinit const std::array<ImageSlotEntry, kSlotCount + 1>
    image_slot_entries = SlotEntries(std::make_index_sequence<kSlotCount>());
