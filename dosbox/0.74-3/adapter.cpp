/*
 *  The SIGMA 400 device's adapter for DOSBox 0.74-3: the emulator's calls that the device
 *  (dosbox/device) asks for, and the hooks of hooks.patch that need the emulator (the config
 *  section, its init, the window); the device itself defines the others. The hooks that
 *  hooks.patch puts into DOSBox's own code:
 *  - SIGMA400_Int10 first thing in the int 10h handler, SIGMA400_Int10Done last;
 *  - SIGMA400_HoldsText first thing in the BIOS routines that write characters and scroll,
 *    which DOSBox's console calls directly, not through int 10h;
 *  - SIGMA400_MapWindow at the end of VGA_SetupHandlers: the window over the VGA's pages;
 *  - SIGMA400_Shown in the VGA's drawing: while true the VGA neither draws nor resizes the
 *    screen.
 */

// DOSBox's headers in its own order: int10.h needs the types that dosbox.h and mem.h declare.
// clang-format off
#include "dosbox.h"
#include "control.h"
#include "hardware.h"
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

#include "sigma400_device.h"

void SIGMA400_Init(Section* section);

namespace {

enum {
    kWindowPage = 0xB8, /* B800:0000-7FFF: the 4 KB pages B8h to BFh */
    kWindowPages = 8
};

/* Words and double words come a byte at a time through PageHandler's own readw and the rest. */
class WindowHandler : public PageHandler {
  public:
    WindowHandler() { flags = PFLAG_NOCODE; }
    Bitu readb(PhysPt address) { return sigma400_device::ReadByte(Offset(address)); }
    void writeb(PhysPt address, Bitu value) {
        sigma400_device::WriteByte(Offset(address), (Bit8u)value);
    }

  private:
    static Bit32u Offset(PhysPt address) {
        return PAGING_GetPhysicalAddress(address) - (kWindowPage << 12);
    }
};

WindowHandler window;
IO_WriteHandleObject* planeSelect;

void WritePlaneSelect(Bitu /*port*/, Bitu value, Bitu /*iolen*/) {
    sigma400_device::SelectPlane((Bit8u)value);
}

void DrawFrame(Bitu /*val*/) {
    sigma400_device::Frame();
}

double frameMilliseconds;

void NextFrame(Bitu val) {
    PIC_AddEvent(NextFrame, (float)frameMilliseconds);
    DrawFrame(val);
}

class Device : public Module_base {
  public:
    Device(Section* configuration) : Module_base(configuration) {
        Section_prop* section = static_cast<Section_prop*>(configuration);
        const std::string base = section->Get_string(sigma400_device::kIoBaseSetting);
        sigma400_device::Start(section->Get_bool(sigma400_device::kOnSetting), base.c_str());
    }
    ~Device() { sigma400_device::Stop(); }
};

Device* device;

void ShutDown(Section* /*section*/) {
    delete device;
    device = 0;
}

}  // namespace

namespace sigma400_emulator {

void Log(const char* text) {
    LOG_MSG("%s", text);
}

void InstallPlaneSelect(uint16_t port) {
    planeSelect = new IO_WriteHandleObject;
    planeSelect->Install(port, WritePlaneSelect, IO_MB);
}

void RemovePlaneSelect(void) {
    delete planeSelect;
    planeSelect = 0;
}

void RemapWindow(void) {
    VGA_SetupHandlers(); /* which ends in SIGMA400_MapWindow */
}

void TakeScreen(int width, int height, double hz, double ratio) {
    VGA_KillDrawing(); /* a VGA frame half drawn is dropped */
    RENDER_SetSize(width, height, 32, (float)hz, ratio, false, false);
}

void GiveScreenBack(void) {
    /* The renderer stops (a size of 0 halts it), so that the VGA's first frame, if it has
     * never drawn one, does not start on a screen it has not set up; then a width the VGA
     * never has makes it set its own size on the renderer again. */
    RENDER_SetSize(0, 0, 32, 70, 1.0, false, false);
    vga.draw.width = 0;
    VGA_SetupDrawing(0);
}

void StartFrames(double milliseconds) {
    frameMilliseconds = milliseconds;
    PIC_AddEvent(NextFrame, (float)milliseconds);
}

void StopFrames(void) {
    PIC_RemoveEvents(NextFrame);
}

bool BeginFrame(void) {
    return RENDER_StartUpdate();
}

void DrawLine(const uint32_t* pixels) {
    RENDER_DrawLine(pixels);
}

void EndFrame(void) {
    RENDER_EndUpdate(false);
}

bool WantsFrame(void) {
    return (CaptureState & CAPTURE_IMAGE) != 0;
}

uint16_t AX(void) {
    return reg_ax;
}

void SetAX(uint16_t ax) {
    reg_ax = ax;
}

uint8_t BiosMode(void) {
    return real_readb(BIOSMEM_SEG, BIOSMEM_CURRENT_MODE);
}

void SetBiosMode(uint8_t mode) {
    real_writeb(BIOSMEM_SEG, BIOSMEM_CURRENT_MODE, mode);
    real_writeb(BIOSMEM_SEG, BIOSMEM_CURRENT_PAGE, 0);
}

}  // namespace sigma400_emulator

void SIGMA400_MapWindow(void) {
    if (sigma400_device::WindowMapped()) MEM_SetPageHandler(kWindowPage, kWindowPages, &window);
}

void SIGMA400_AddSection(Config* config) {
    Section_prop* section =
        config->AddSection_prop(sigma400_device::kSection, &SIGMA400_Init, true);
    Prop_bool* on =
        section->Add_bool(sigma400_device::kOnSetting, Property::Changeable::WhenIdle, false);
    on->Set_help(sigma400_device::kOnHelp);
    Prop_string* base =
        section->Add_string(sigma400_device::kIoBaseSetting, Property::Changeable::WhenIdle,
                            sigma400_device::IoBaseDefault());
    base->Set_help(sigma400_device::kIoBaseHelp);
}

void SIGMA400_Init(Section* section) {
    device = new Device(section);
    section->AddDestroyFunction(&ShutDown, true);
}
