// The C API's cards: the platform's card model and its video BIOS by themselves, for an
// emulator whose own processor runs the program that uses the card.
#include <cstdio>
#include <memory>
#include <string>

#include "handles.h"
#include "platform/card.h"
#include "platform/video_bios.h"
#include "screen.h"
#include "sigma400/sigma400.h"

using namespace sigma400;
using sigma400::lib::Fail;
using sigma400::lib::Guard;

struct sigma400_card {};  // only ever a number in the registry below, never dereferenced

namespace {

// The public header repeats these numbers for C callers; a value that drifts from the card model
// stops the build here.
static_assert(SIGMA400_CARD_MODE == VideoBiosFacts::kCardMode);
static_assert(SIGMA400_PLANE_SELECT_OFFSET == CardFacts::kPlaneSelectOffset);
static_assert(SIGMA400_WINDOW_SEGMENT == CardFacts::kWindowSegment);
static_assert(SIGMA400_PLANE_BYTES == CardFacts::kPlaneBytes);

// The card and the BIOS that switches it, as a machine holds them.
struct CardObject {
    // The BIOS is built from the card, so `card` must stay declared before `bios`: members are
    // initialised in declaration order.
    explicit CardObject(uint16_t ioBase) : card(ioBase), bios(card) {}
    Card card;
    VideoBios bios;
};

// Built on the first call; C++ makes that initialisation safe when two threads arrive together.
lib::Registry<CardObject, sigma400_card>& Cards() {
    // Never destroyed: handles outlive statics.
    static auto* cards = new lib::Registry<CardObject, sigma400_card>("card");
    return *cards;
}

// Runs `body` on the live card of `handle`.
template <typename Body>
sigma400_status OnCard(sigma400_card* handle, Body&& body) noexcept {
    // Guard stands outside the registry call, so an exception from the lookup, the locking or
    // `body` becomes a status; without it, noexcept would end the process.
    return Guard([&]() -> sigma400_status { return Cards().On(handle, body); });
}

std::string Hex(uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", v);
    return text;
}

// `bytes` bytes from `offset` inside the window.
sigma400_status InWindow(uint16_t offset, uint32_t bytes) {
    // The sum is taken in 32 bits, so a high offset cannot wrap round: 7FFFh + 1 = 8000h just
    // fits, while 7FFFh + 2 and FFFFh + 1 are refused.
    if (offset + bytes <= CardFacts::kPlaneBytes) return SIGMA400_OK;
    return Fail(SIGMA400_ERROR_OUT_OF_RANGE, std::to_string(bytes) + " bytes at window offset " +
                                                 Hex(offset) + " pass the end of the 32 KB window");
}

sigma400_status NullArgument(const char* name) {
    return Fail(SIGMA400_ERROR_NULL_ARGUMENT, std::string(name) + " is NULL");
}

}  // namespace

extern "C" {

// Runs outside Guard, so it leaves the thread's last error as it was.
uint16_t sigma400_card_default_io_base(void) {
    return Card::kDefaultIoBase;
}

sigma400_status sigma400_card_create(uint16_t io_base, sigma400_card** card) {
    return Guard([&]() -> sigma400_status {
        // Checked before Add, since a card registered with nowhere to put its handle could never
        // be destroyed.
        if (!card) return NullArgument("card");
        *card = Cards().Add(std::make_unique<CardObject>(io_base));
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_destroy(sigma400_card* card) {
    // The entry leaves the registry first, then the card is freed once a call under way has let go
    // of its lock. Destroying the same handle again gives SIGMA400_ERROR_INVALID_HANDLE.
    return Guard([&]() -> sigma400_status { return Cards().Remove(card); });
}

sigma400_status sigma400_card_select_plane(sigma400_card* card, uint8_t value) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        c.card.SelectPlane(value);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_read_byte(sigma400_card* card, uint16_t offset, uint8_t* value) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        if (!value) return NullArgument("value");
        if (const sigma400_status s = InWindow(offset, 1)) return s;
        *value = c.card.Window()[offset];
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_write_byte(sigma400_card* card, uint16_t offset, uint8_t value) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        if (const sigma400_status s = InWindow(offset, 1)) return s;
        c.card.Window()[offset] = value;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_read_word(sigma400_card* card, uint16_t offset, uint16_t* value) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        if (!value) return NullArgument("value");
        // Both bytes must fit, so a word at 7FFFh is refused whole and `value` stays untouched.
        if (const sigma400_status s = InWindow(offset, 2)) return s;
        // Put together low byte first, whatever the host's byte order: 34h then 12h reads as
        // 1234h.
        const uint8_t* at = c.card.Window() + offset;
        *value = static_cast<uint16_t>(at[0] | at[1] << 8);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_write_word(sigma400_card* card, uint16_t offset, uint16_t value) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        // Checked before either store, so a refused word leaves no half-written value.
        if (const sigma400_status s = InWindow(offset, 2)) return s;
        uint8_t* at = c.card.Window() + offset;
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_set_mode(sigma400_card* card, uint8_t mode, int* shown) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        c.bios.SetMode(mode);
        // Asks the BIOS which mode it now holds instead of comparing the argument. `shown` may be
        // NULL here, and the mode is set either way.
        if (shown) *shown = c.bios.GetMode().mode == VideoBiosFacts::kCardMode;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_shown(sigma400_card* card, int* shown) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        if (!shown) return NullArgument("shown");
        *shown = c.bios.GetMode().mode == VideoBiosFacts::kCardMode;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_query(sigma400_card* card, uint16_t ax, uint16_t* answer) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        if (!answer) return NullArgument("answer");
        // The whole of AX must match, so a nonzero AL such as 8F01h is refused too, with `answer`
        // left unwritten.
        if (ax != VideoBiosFacts::kExtensionFunction << 8) {
            return Fail(SIGMA400_ERROR_UNSUPPORTED,
                        "int 10h with AX " + Hex(ax) +
                            " is not the card's query (AX 8F00h); the machine's BIOS serves it");
        }
        *answer = c.bios.ExtensionQuery(0);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_screen_indices(sigma400_card* card, uint8_t* pixels, size_t size) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        // A larger buffer is accepted, and only its first SIGMA400_INDEX_BYTES are written. The
        // card's lock is held throughout, so no other call on this handle can change the picture
        // halfway.
        if (const sigma400_status s = lib::Room(pixels, size, SIGMA400_INDEX_BYTES)) return s;
        lib::ScreenIndices(c.card, pixels);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_card_screen_rgba(sigma400_card* card, uint8_t* rgba, size_t size) {
    return OnCard(card, [&](CardObject& c) -> sigma400_status {
        // The full size is needed before drawing starts, because ScreenRgba first parks the pixel
        // values in the buffer's last quarter.
        if (const sigma400_status s = lib::Room(rgba, size, SIGMA400_RGBA_BYTES)) return s;
        lib::ScreenRgba(c.card, rgba);
        return SIGMA400_OK;
    });
}

}  // extern "C"
