/*
 *  The SIGMA 400 card's behaviour in a DOSBox emulator, over libsigma400's card model
 *  (sigma400_device.h says how it meets the emulator):
 *  - the [sigma400] section turns the card on and sets its I/O base, which must be a hex port
 *    number whose 16 ports lie above the machine's own (DMA, interrupt and timer controllers
 *    below 100h) and inside the 64K ports; any other value is named at start and the card
 *    stays off;
 *  - int 10h AX = 8F00h, the card's BIOS extension, answers the I/O base in AX;
 *  - int 10h AH = 00h with mode 42h (or C2h, which keeps the planes) shows the card's screen;
 *    any other mode set, by AH = 00h or by the VESA call AX = 4F02h, is the emulator's to make:
 *    when it takes, the screen is the emulator's again, and when the emulator refuses the mode,
 *    the card's screen stays and so does mode 42h in the BIOS data that AH = 0Fh reads;
 *  - a byte written to the plane-select port (I/O base + 0Eh) selects the plane;
 *  - while the card's screen is shown, B800:0000-7FFF is the window onto the selected plane,
 *    text output through DOS or the BIOS leaves the planes alone, and the screen is drawn from
 *    the planes through the emulator's renderer whenever they have changed, so that
 *    screenshots and the scalers work as for any mode.
 */
#include "sigma400_device.h"

#include <stdio.h>
#include <string.h>

#include <sigma400/sigma400.h>

namespace sigma400_device {

namespace {

enum {
    kWidth = SIGMA400_SCREEN_WIDTH,
    kHeight = SIGMA400_SCREEN_HEIGHT,
    kPorts = 0x10,                              /* the card decodes 16 ports from its I/O base */
    kFirstCardPort = 0x100,                     /* the ports below are the machine's own */
    kVesaSetMode = 0x4F02,                      /* AX of the VESA mode set */
    kVesaDone = 0x004F,                         /* the AX it leaves when it took */
    kKeepAliveFrames = SIGMA400_CARD_REFRESH_HZ /* a frame at least once a second */
};

sigma400_card* card; /* NULL while the card is off */
bool shown;          /* the card's screen is on the emulator's screen */
bool windowMapped;   /* B800h is the card's window */
bool changed;        /* the planes changed since the last frame drawn */
int framesSkipped;
uint16_t modeSetAx; /* a mode set left to the emulator while shown; 0: none */
uint32_t colours[16];
uint8_t indices[kWidth * kHeight];
uint32_t line[kWidth];

void Log(const char* format, const char* a, const char* b = "") {
    char text[256];
    snprintf(text, sizeof text, format, a, b);
    sigma400_emulator::Log(text);
}

/* A failure of the card model is a fault in this device, never a program's doing: say it. */
void Check(sigma400_status status, const char* what) {
    if (status != SIGMA400_OK) Log("SIGMA400: %s: %s", what, sigma400_last_error());
}

/* The I/O base a setting names, or -1 with the reason in `why`. */
int ParseIoBase(const char* text, const char** why) {
    if (!text || !*text) {
        *why = "is empty";
        return -1;
    }
    long base = 0;
    for (const char* c = text; *c; ++c) {
        const char d = *c;
        const int digit = d >= '0' && d <= '9'   ? d - '0'
                          : d >= 'a' && d <= 'f' ? d - 'a' + 10
                          : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            *why = "is not a hex port number";
            return -1;
        }
        base = base * 16 + digit;
        if (base > 0xFFFF) {
            *why = "is past the 64K ports";
            return -1;
        }
    }
    if (base < kFirstCardPort) {
        *why =
            "puts the card's ports among the machine's own (DMA, interrupt and timer "
            "controllers below 100h)";
        return -1;
    }
    if (base + kPorts - 1 > 0xFFFF) {
        *why = "leaves the card's ports outside the 64K ports";
        return -1;
    }
    return (int)base;
}

void Show(void) {
    shown = true;
    windowMapped = true;
    changed = true;
    /* 640 x 400 on a 4:3 screen: each pixel 1.2 times as high as wide. */
    sigma400_emulator::TakeScreen(kWidth, kHeight, SIGMA400_CARD_REFRESH_HZ, 1.2);
    sigma400_emulator::RemapWindow();
    sigma400_emulator::StartFrames(1000.0 / SIGMA400_CARD_REFRESH_HZ);
}

void GiveBack(void) {
    shown = false;
    windowMapped = false;
    sigma400_emulator::StopFrames();
    sigma400_emulator::RemapWindow(); /* B800h is the emulator's video memory again */
    sigma400_emulator::GiveScreenBack();
}

}  // namespace

const char* const kSection = "sigma400";
const char* const kOnSetting = "sigma400";
const char* const kOnHelp =
    "Enable the SIGMA 400 graphics card (640x400, 16 colours, video mode 42h).";
const char* const kIoBaseSetting = "iobase";
const char* const kIoBaseHelp =
    "The I/O base of the SIGMA 400 in hex, 100 to FFF0; its 16 ports end with the "
    "plane-select port at iobase+0Eh.";
const char* IoBaseDefault(void) {
    static char text[8];
    if (!*text) snprintf(text, sizeof text, "%x", (unsigned)sigma400_card_default_io_base());
    return text;
}

void Start(bool on, const char* ioBase) {
    Stop();
    if (!on) return;
    const char* why = "";
    const int base = ParseIoBase(ioBase, &why);
    if (base < 0) {
        Log("SIGMA400: iobase=%s %s; the card is off", ioBase ? ioBase : "", why);
        return;
    }
    if (sigma400_card_create((uint16_t)base, &card) != SIGMA400_OK) {
        Log("SIGMA400: %s; the card is off", sigma400_last_error());
        card = 0;
        return;
    }
    uint8_t rgba[64];
    Check(sigma400_palette_rgba(rgba), "palette");
    for (int v = 0; v < 16; ++v)
        colours[v] =
            ((uint32_t)rgba[4 * v] << 16) | ((uint32_t)rgba[4 * v + 1] << 8) | rgba[4 * v + 2];
    sigma400_emulator::InstallPlaneSelect((uint16_t)(base + SIGMA400_PLANE_SELECT_OFFSET));
}

void Stop(void) {
    if (!card) return;
    if (shown) GiveBack();
    sigma400_emulator::RemovePlaneSelect();
    Check(sigma400_card_destroy(card), "destroy");
    card = 0;
    modeSetAx = 0;
}

bool Int10(void) {
    if (!card) return false;
    const uint16_t ax = sigma400_emulator::AX();
    modeSetAx = 0;
    if (ax == 0x8F00) {
        uint16_t answer = 0;
        if (sigma400_card_query(card, ax, &answer) != SIGMA400_OK) return false;
        sigma400_emulator::SetAX(answer);
        return true;
    }
    const bool modeSet = (ax >> 8) == 0x00;
    if (!modeSet && ax != kVesaSetMode) return false;
    if (modeSet && ((ax & 0x7F) == SIGMA400_CARD_MODE)) {
        int nowShown = 0;
        Check(sigma400_card_set_mode(card, (uint8_t)ax, &nowShown), "mode");
        if (!shown) Show();
        changed = true; /* mode 42h cleared the planes */
        /* As the card's BIOS leaves them for int 10h AH = 0Fh: mode 42h, page 0. */
        sigma400_emulator::SetBiosMode(SIGMA400_CARD_MODE);
        return true;
    }
    if (!shown) return false; /* the emulator's own mode, as without the card */
    /* The emulator makes this mode set; the planes are out of its reach meanwhile. Whether it
     * took is seen when the handler is done. */
    modeSetAx = ax;
    windowMapped = false;
    sigma400_emulator::RemapWindow();
    return false;
}

void Int10Done(void) {
    if (!card || !modeSetAx) return;
    const uint16_t ax = modeSetAx;
    modeSetAx = 0;
    const bool took = ax == kVesaSetMode ? sigma400_emulator::AX() == kVesaDone
                                         : sigma400_emulator::BiosMode() != SIGMA400_CARD_MODE;
    if (took) {
        /* Not the card's mode: the card model gives its screen back, planes kept. */
        Check(sigma400_card_set_mode(card, 0x03, 0), "mode");
        GiveBack();
        return;
    }
    windowMapped = true;
    sigma400_emulator::RemapWindow();
    sigma400_emulator::SetBiosMode(SIGMA400_CARD_MODE);
}

bool HoldsText(void) {
    return shown;
}

bool WindowMapped(void) {
    return card && windowMapped;
}

bool Shown(void) {
    return shown;
}

uint8_t ReadByte(uint32_t offset) {
    uint8_t value = 0xFF;
    Check(sigma400_card_read_byte(card, (uint16_t)(offset & (SIGMA400_PLANE_BYTES - 1)), &value),
          "window read");
    return value;
}

void WriteByte(uint32_t offset, uint8_t value) {
    Check(sigma400_card_write_byte(card, (uint16_t)(offset & (SIGMA400_PLANE_BYTES - 1)), value),
          "window write");
    changed = true;
}

void SelectPlane(uint8_t value) {
    Check(sigma400_card_select_plane(card, value), "plane select");
}

void Frame(void) {
    /* Unchanged planes are not drawn again, but for a screenshot, a renderer set up anew, and
     * once a second, so that a window the emulator has set up again never stays blank. */
    if (!changed && !sigma400_emulator::WantsFrame() && ++framesSkipped < kKeepAliveFrames) return;
    if (!sigma400_emulator::BeginFrame()) return;
    framesSkipped = 0;
    changed = false;
    Check(sigma400_card_screen_indices(card, indices, sizeof indices), "screen");
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* row = indices + y * kWidth;
        for (int x = 0; x < kWidth; ++x) line[x] = colours[row[x]];
        sigma400_emulator::DrawLine(line);
    }
    sigma400_emulator::EndFrame();
}

}  // namespace sigma400_device

/* The hooks in the emulators' own code that need nothing of the emulator (each adapter has
 * the rest): int 10h first and last in its handler, the BIOS's character and scroll routines,
 * and DOSBox 0.74-3's VGA drawing. */
bool SIGMA400_Int10(void) {
    return sigma400_device::Int10();
}

void SIGMA400_Int10Done(void) {
    sigma400_device::Int10Done();
}

bool SIGMA400_HoldsText(void) {
    return sigma400_device::HoldsText();
}

bool SIGMA400_Shown(void) {
    return sigma400_device::Shown();
}
