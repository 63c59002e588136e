/*
 *  The SIGMA 400 graphics card (640 x 400, 16 colours in four bit planes) as a device of a
 *  DOSBox emulator, written once for every emulator it is built into.
 *
 *  sigma400_device.cpp holds the card's behaviour over libsigma400's card model: its settings,
 *  its int 10h answers, its port, its window and its screen. It includes none of an emulator's
 *  headers. What it needs of the emulator is the short list in namespace sigma400_emulator,
 *  which each emulator's adapter (dosbox/0.74-3/adapter.cpp, dosbox/x/adapter.cpp) provides
 *  over that emulator's own calls; the adapter also offers the hooks that the emulator's
 *  patched code calls, and passes them to namespace sigma400_device.
 */
#ifndef SIGMA400_DEVICE_H
#define SIGMA400_DEVICE_H

#include <stdint.h>

namespace sigma400_device {

/* The [sigma400] section: the same names, defaults and meaning in every emulator. */
extern const char* const kSection;
extern const char* const kOnSetting;
extern const char* const kOnHelp;
extern const char* const kIoBaseSetting;
extern const char* const kIoBaseHelp;
const char* IoBaseDefault(void); /* the card model's own I/O base, in hex */

/* The card from the section's values; with `on` false, or an iobase that is no place for the
 * card, the card stays off and every hook below passes straight through. */
void Start(bool on, const char* ioBase);
void Stop(void);

/* int 10h, first thing in the emulator's handler: true when the card served the call. */
bool Int10(void);
/* int 10h, last thing in the handler, for a mode set that the card let the emulator make. */
void Int10Done(void);
/* True while the card's screen is shown: the BIOS's text output then leaves the planes alone
 * (the emulator's routines that write characters and scroll return at once). */
bool HoldsText(void);
/* True while B800:0000-7FFF is the card's window (the emulator's page setup maps it). */
bool WindowMapped(void);
/* True while the card's screen is on the emulator's screen. */
bool Shown(void);

/* The window, at an offset into the selected plane: the emulator's memory handler gives
 * every access a byte at a time, so that words and double words cannot differ from bytes. */
uint8_t ReadByte(uint32_t offset);
void WriteByte(uint32_t offset, uint8_t value);
/* A byte written to the plane-select port. */
void SelectPlane(uint8_t value);
/* A frame of the card's screen, SIGMA400_CARD_REFRESH_HZ times a second while shown. */
void Frame(void);

}  // namespace sigma400_device

/* What the device asks of the emulator: each emulator's adapter provides these. */
namespace sigma400_emulator {

void Log(const char* text);
void InstallPlaneSelect(uint16_t port); /* its writes reach sigma400_device::SelectPlane */
void RemovePlaneSelect(void);
/* The emulator sets up its memory pages again, ending in the window hook. */
void RemapWindow(void);
/* The emulator's own video stops drawing and sizing the screen, and the card's size is set. */
void TakeScreen(int width, int height, double hz, double ratio);
/* The emulator's own video draws and sizes the screen again. */
void GiveScreenBack(void);
/* sigma400_device::Frame every `milliseconds`, until StopFrames. */
void StartFrames(double milliseconds);
void StopFrames(void);
/* A frame: false when the renderer takes none now; one line of pixels (0x00RRGGBB) each. */
bool BeginFrame(void);
void DrawLine(const uint32_t* pixels);
void EndFrame(void);
/* True when the renderer waits for a frame (a screenshot asked for, the window set up anew). */
bool WantsFrame(void);
/* The registers and the BIOS data the card's answers use. */
uint16_t AX(void);
void SetAX(uint16_t ax);
uint8_t BiosMode(void);
void SetBiosMode(uint8_t mode); /* with page 0 */

}  // namespace sigma400_emulator

/* The hooks that the emulators' patched code calls, defined in sigma400_device.cpp (those
 * that need nothing of the emulator) or in the adapter. */
bool SIGMA400_Int10(void);
void SIGMA400_Int10Done(void);
bool SIGMA400_HoldsText(void);
bool SIGMA400_Shown(void);
void SIGMA400_MapWindow(void);

#endif
