/*
 *  The SIGMA 400 device's adapter for DOSBox-X: the emulator's calls that the device
 *  (dosbox/device) asks for, and the hooks of hooks.patch that need the emulator (the config
 *  section, the init, the window); the device itself defines the others. The hooks that
 *  hooks.patch puts into DOSBox-X's own code:
 *  - SIGMA400_AddSection among the config sections, SIGMA400_Init beside the other cards';
 *  - SIGMA400_Int10 first thing in the int 10h handler, SIGMA400_Int10Done last;
 *  - SIGMA400_HoldsText first thing in the BIOS routines that write characters and scroll
 *    (the console reaches them through int 10h, its ANSI codes also directly);
 *  - SIGMA400_MapWindow at the end of VGA_SetupHandlers: the window over the VGA's pages.
 *  The screen is taken with VGA_SetOverride, as DOSBox-X's Voodoo card takes it: while the
 *  override is on, the VGA neither sizes nor draws frames.
 */

// clang-format off
#include "dosbox.h"
#include "control.h"
#include "hardware.h"
#include "inout.h"
#include "logging.h"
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

namespace {

enum {
    kWindowPage = 0xB8, /* B800:0000-7FFF: the 4 KB pages B8h to BFh */
    kWindowPages = 8
};

/* Words and double words come a byte at a time through PageHandler's own readw and the rest. */
class WindowHandler : public PageHandler {
  public:
    WindowHandler() : PageHandler(PFLAG_NOCODE) {}
    uint8_t readb(PhysPt address) override { return sigma400_device::ReadByte(Offset(address)); }
    void writeb(PhysPt address, uint8_t value) override {
        sigma400_device::WriteByte(Offset(address), value);
    }

  private:
    static uint32_t Offset(PhysPt address) {
        return PAGING_GetPhysicalAddress(address) - (kWindowPage << 12);
    }
};

WindowHandler window;
IO_WriteHandleObject* planeSelect;
double frameMilliseconds;

void WritePlaneSelect(Bitu /*port*/, Bitu value, Bitu /*iolen*/) {
    sigma400_device::SelectPlane((uint8_t)value);
}

void NextFrame(Bitu /*val*/) {
    PIC_AddEvent(NextFrame, frameMilliseconds);
    sigma400_device::Frame();
}

void StartFromConfig(void) {
    Section_prop* section =
        static_cast<Section_prop*>(control->GetSection(sigma400_device::kSection));
    if (!section) return;
    const std::string base = section->Get_string(sigma400_device::kIoBaseSetting);
    sigma400_device::Start(section->Get_bool(sigma400_device::kOnSetting), base.c_str());
}

void ShutDown(Section* /*section*/) {
    sigma400_device::Stop();
}

/* The machine starts anew (also at its first start): the card as the config says. */
void OnReset(Section* /*section*/) {
    if (IS_PC98_ARCH) return;
    StartFromConfig();
}

void NoInit(Section* /*section*/) {}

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

void TakeScreen(int width, int height, double hz, double /*ratio*/) {
    VGA_SetOverride(true);
    /* DOSBox-X takes the ratio of the whole screen: 640 x 400 shown on a 4:3 screen. */
    RENDER_SetSize(width, height, 32, (float)hz, 4.0 / 3.0);
}

void GiveScreenBack(void) {
    VGA_SetOverride(false); /* the VGA sets its own size again */
}

void StartFrames(double milliseconds) {
    frameMilliseconds = milliseconds;
    PIC_AddEvent(NextFrame, milliseconds);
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
    Section_prop* section = config->AddSection_prop(sigma400_device::kSection, &NoInit, true);
    Prop_bool* on =
        section->Add_bool(sigma400_device::kOnSetting, Property::Changeable::WhenIdle, false);
    on->Set_help(sigma400_device::kOnHelp);
    Prop_string* base =
        section->Add_string(sigma400_device::kIoBaseSetting, Property::Changeable::WhenIdle,
                            sigma400_device::IoBaseDefault());
    base->Set_help(sigma400_device::kIoBaseHelp);
}

void SIGMA400_Init(void) {
    AddExitFunction(AddExitFunctionFuncPair(ShutDown), true);
    AddVMEventFunction(VM_EVENT_RESET, AddVMEventFunctionFuncPair(OnReset));
}
