/*
 *  The SIGMA 400 graphics card (640 x 400, 16 colours in four bit planes) as a DOSBox device.
 *
 *  The card itself is libsigma400's card model; this file wires it to DOSBox:
 *  - the [sigma400] config section turns the card on and sets its I/O base;
 *  - int 10h AX = 8F00h, the card's BIOS extension, answers the I/O base in AX;
 *  - int 10h AH = 00h with mode 42h shows the card's screen; any other mode gives the screen
 *    back to DOSBox's own video, which then sets that mode as it always does;
 *  - a byte written to the plane-select port (I/O base + 0Eh) selects the plane;
 *  - while the card's screen is shown, B800:0000-7FFF is the window onto the selected plane,
 *    and the screen is drawn from the card's planes through DOSBox's renderer, so that
 *    screenshots and the scalers work as for any mode.
 *  With the card off (the default, and any config without the section) nothing here is
 *  installed and every hook below passes straight through.
 *
 *  The hooks this file offers to DOSBox's own code:
 *  - SIGMA400_Int10, first thing in the int 10h handler: true when the card served the call;
 *  - SIGMA400_MapWindow, at the end of VGA_SetupHandlers: the window over the VGA's pages;
 *  - SIGMA400_Shown, in the VGA's drawing: while true the VGA neither draws nor resizes the
 *    screen.
 */

#include <string.h>

// DOSBox's headers in its own order: int10.h needs the types that dosbox.h and mem.h declare.
// clang-format off
#include "dosbox.h"
#include "inout.h"
#include "mem.h"
#include "paging.h"
#include "pic.h"
#include "regs.h"
#include "render.h"
#include "setup.h"
#include "vga.h"
#include "../ints/int10.h"
// clang-format on

#include <sigma400/sigma400.h>

namespace {

enum {
    kWidth = SIGMA400_SCREEN_WIDTH,
    kHeight = SIGMA400_SCREEN_HEIGHT,
    kWindowPage = SIGMA400_WINDOW_SEGMENT >> 8, /* 4 KB pages B8h to BFh */
    kWindowPages = SIGMA400_PLANE_BYTES >> 12
};

sigma400_card* card; /* NULL while the card is off */
bool shown;          /* the card's screen is on DOSBox's screen */
Bit32u colours[16];  /* the card's palette as the renderer's 32-bit pixels */
Bit8u indices[kWidth * kHeight];
Bit32u line[kWidth];

/* A failure of the card model is a fault in this device, never a program's doing: say it. */
void Check(sigma400_status status, const char* what) {
    if (status != SIGMA400_OK) LOG_MSG("SIGMA400: %s: %s", what, sigma400_last_error());
}

Bit16u WindowOffset(PhysPt address) {
    return (Bit16u)((PAGING_GetPhysicalAddress(address) - (kWindowPage << 12)) &
                    (SIGMA400_PLANE_BYTES - 1));
}

/* B800:0000-7FFF while the card's screen is shown. DOSBox splits an access that crosses a
 * 4 KB page into bytes, so a word or a double word here always lies inside the window. */
class WindowHandler : public PageHandler {
  public:
    WindowHandler() { flags = PFLAG_NOCODE; }
    Bitu readb(PhysPt address) {
        Bit8u value = 0xFF;
        Check(sigma400_card_read_byte(card, WindowOffset(address), &value), "window read");
        return value;
    }
    Bitu readw(PhysPt address) {
        Bit16u value = 0xFFFF;
        Check(sigma400_card_read_word(card, WindowOffset(address), &value), "window read");
        return value;
    }
    Bitu readd(PhysPt address) { return readw(address) | (readw(address + 2) << 16); }
    void writeb(PhysPt address, Bitu value) {
        Check(sigma400_card_write_byte(card, WindowOffset(address), (Bit8u)value), "window write");
    }
    void writew(PhysPt address, Bitu value) {
        Check(sigma400_card_write_word(card, WindowOffset(address), (Bit16u)value), "window write");
    }
    void writed(PhysPt address, Bitu value) {
        writew(address, value & 0xFFFF);
        writew(address + 2, (value >> 16) & 0xFFFF);
    }
};

WindowHandler window;

void WritePlaneSelect(Bitu /*port*/, Bitu value, Bitu /*iolen*/) {
    Check(sigma400_card_select_plane(card, (Bit8u)value), "plane select");
}

/* One frame of the card's screen, SIGMA400_CARD_REFRESH_HZ times a second while shown. */
void DrawFrame(Bitu /*val*/) {
    PIC_AddEvent(DrawFrame, 1000.0f / SIGMA400_CARD_REFRESH_HZ);
    if (!RENDER_StartUpdate()) return;
    Check(sigma400_card_screen_indices(card, indices, sizeof indices), "screen");
    for (int y = 0; y < kHeight; ++y) {
        const Bit8u* row = indices + y * kWidth;
        for (int x = 0; x < kWidth; ++x) line[x] = colours[row[x]];
        RENDER_DrawLine(line);
    }
    RENDER_EndUpdate(false);
}

void Show(void) {
    shown = true;
    VGA_KillDrawing();   /* a VGA frame half drawn is dropped */
    VGA_SetupHandlers(); /* which ends in SIGMA400_MapWindow */
    /* 640 x 400 on a 4:3 screen: each pixel 1.2 times as high as wide. */
    RENDER_SetSize(kWidth, kHeight, 32, SIGMA400_CARD_REFRESH_HZ, 1.2, false, false);
    PIC_AddEvent(DrawFrame, 1000.0f / SIGMA400_CARD_REFRESH_HZ);
}

void GiveBack(void) {
    shown = false;
    PIC_RemoveEvents(DrawFrame);
    VGA_SetupHandlers(); /* B800h is the VGA's again */
    /* The renderer stops (a size of 0 halts it), so that the VGA's first frame, if it has
     * never drawn one, does not start on a screen it has not set up; then a width the VGA
     * never has makes it set its own size on the renderer again. */
    RENDER_SetSize(0, 0, 32, SIGMA400_CARD_REFRESH_HZ, 1.0, false, false);
    vga.draw.width = 0;
    VGA_SetupDrawing(0);
}

class SIGMA400 : public Module_base {
  private:
    IO_WriteHandleObject planeSelect;

  public:
    SIGMA400(Section* configuration) : Module_base(configuration) {
        Section_prop* section = static_cast<Section_prop*>(configuration);
        if (!section->Get_bool("sigma400")) return;
        const int base = section->Get_hex("iobase");
        if (base < 0 || base + SIGMA400_PLANE_SELECT_OFFSET > 0xFFFF) {
            LOG_MSG(
                "SIGMA400: iobase %X leaves the plane-select port outside the 64K ports;"
                " the card is off",
                base);
            return;
        }
        if (sigma400_card_create((Bit16u)base, &card) != SIGMA400_OK) {
            LOG_MSG("SIGMA400: %s; the card is off", sigma400_last_error());
            card = 0;
            return;
        }
        Bit8u rgba[64];
        Check(sigma400_palette_rgba(rgba), "palette");
        for (int v = 0; v < 16; ++v)
            colours[v] = (rgba[4 * v] << 16) | (rgba[4 * v + 1] << 8) | rgba[4 * v + 2];
        planeSelect.Install(base + SIGMA400_PLANE_SELECT_OFFSET, WritePlaneSelect, IO_MB);
    }
    ~SIGMA400() {
        if (!card) return;
        if (shown) GiveBack();
        Check(sigma400_card_destroy(card), "destroy");
        card = 0;
    }
};

SIGMA400* device;

void SIGMA400_ShutDown(Section* /*section*/) {
    delete device;
    device = 0;
}

}  // namespace

bool SIGMA400_Int10(void) {
    if (!card) return false;
    if (reg_ax == 0x8F00) {
        Bit16u answer = 0;
        if (sigma400_card_query(card, reg_ax, &answer) != SIGMA400_OK) return false;
        reg_ax = answer;
        return true;
    }
    if (reg_ah != 0x00) return false;
    int nowShown = 0;
    Check(sigma400_card_set_mode(card, reg_al, &nowShown), "mode");
    if (!nowShown) {
        if (shown) GiveBack();
        return false; /* DOSBox sets the mode itself */
    }
    if (!shown) Show();
    /* As the card's BIOS leaves them for int 10h AH = 0Fh: mode 42h, page 0. */
    real_writeb(BIOSMEM_SEG, BIOSMEM_CURRENT_MODE, SIGMA400_CARD_MODE);
    real_writeb(BIOSMEM_SEG, BIOSMEM_CURRENT_PAGE, 0);
    return true;
}

void SIGMA400_MapWindow(void) {
    if (shown) MEM_SetPageHandler(kWindowPage, kWindowPages, &window);
}

bool SIGMA400_Shown(void) {
    return shown;
}

void SIGMA400_Init(Section* section) {
    device = new SIGMA400(section);
    section->AddDestroyFunction(&SIGMA400_ShutDown, true);
}
