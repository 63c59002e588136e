// The engine: how a host's far call reaches the driver. The runner, the script reader and
// the outputs are the same whatever the engine; only this seam differs.
//
// - native: the driver compiled for this machine, called through Driver::FarCall;
// - x86: the 16-bit image (sigma400.drv) on an emulated x86 CPU, far-called by 16-bit host
//   code, its INT and OUT instructions served by the same machine models;
// - dosbox and dosbox-x: the same image loaded by S4RUN.COM, a DOS host program, in DOSBox
//   0.74-3 or DOSBox-X with the card (engine_dosbox.h, emulator.h): the whole run is made
//   there first and then replayed through this seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/driver.h"
#include "platform/machine.h"

namespace sigma400::host {

enum class EngineKind : uint8_t { Native, X86, Dosbox, DosboxX };

struct DosboxReplay;

// The x86 engine's own options.
struct X86Options {
    bool countInstructions = false;          // report each call's instruction count
    uint64_t instructionLimit = 1000000000;  // a call that runs longer has run away
    // Every memory access of the image is held to the end of its segment, as a 386 holds it
    // (an access past offset FFFFh is a fault).
    bool checkSegmentEnds = true;
    // The check reads the CPU's registers from the emulator's own state where the emulator
    // allows it (the build's Unicorn, on x86-64); false: through uc_reg_read, as on any other.
    bool checkFromCpuState = true;
};

// How long a call under DOSBox may take, by default, before it counts as hung: the default
// of `--time-limit`, stated here only (the docs' figure is checked against it).
inline constexpr double kDefaultTimeLimitSeconds = 60;

// The dosbox engines' own options.
struct DosboxOptions {
    std::string dosboxPath;  // the emulator's program; empty for the default
    std::string s4runPath;   // the DOS host program; empty: the default
    double timeLimitSeconds = kDefaultTimeLimitSeconds;  // a call that takes longer has hung
    bool keepMemory = false;  // S4RUN copies the first 1 MiB out at the end (--memory)
    // --record: S4RUN loads the recording driver in front of the image, and the recording it
    // makes is kept at `recordPath` (empty: no recorder).
    std::string recordPath;
    std::string recorderPath;  // the recording driver; empty: s4rec.drv beside the command
    // DOS commands run before S4RUN, after the emulator's own (`set NAME=VALUE`, a mount).
    std::vector<std::string> dosCommands;
    // What S4RUN's run gave back, which the engine hands out call by call.
    std::shared_ptr<const DosboxReplay> replay;
};

// One request for an engine: which one, the image the x86 and dosbox engines load, and each
// engine's own options (the others' are left alone).
struct EngineOptions {
    EngineKind kind = EngineKind::Native;
    std::string imagePath;  // x86 and dosbox: the image file; empty for the default
    X86Options x86;
    DosboxOptions dosbox;
};

// How much of the driver's own stack the calls took, where the engine can see that stack
// (the x86 engine: the image's, at the top of its data segment).
struct StackUse {
    uint32_t stackBytes = 0;   // the stack's size; 0 when the engine does not measure it
    uint32_t lastCall = 0;     // the bytes the last call took at its deepest
    uint32_t deepest = 0;      // the most any call took
    uint64_t deepestCall = 0;  // which far call that was: 0 is the first (LoadEntry)
};

// How a far call ended.
enum class CallStatus : uint8_t {
    Done,
    Refused,  // the target is no entry point of the driver: nothing ran
    Fault,    // the driver failed while it ran: nothing it left can be trusted
};

class Engine {
  public:
    virtual ~Engine() = default;

    // The paragraphs the image keeps once loaded: what a 0xA55A host allocates for it.
    virtual uint16_t ResidentParagraphs() const = 0;

    // Places the image into host memory at `segment`, a block the host allocated.
    virtual void Load(uint16_t segment) = 0;

    // A far call to `target` with `words` pushed in order (first argument first), the result
    // read as `kind` says (a byte result may keep the whole of AX: CallSlot keeps its byte). On a
    // status other than Done, `why` says what went wrong.
    virtual CallStatus FarCall(FarPtr target, const uint16_t* words, size_t count, ResultKind kind,
                               SlotResult* result, std::string* why) = 0;

    // The instructions the last call executed in the image, when the engine counts them.
    virtual bool CountsInstructions() const { return false; }
    virtual uint64_t LastInstructions() const { return 0; }

    // The driver's stack as the calls so far have used it.
    virtual StackUse Stack() const { return {}; }

    // The driver's state as the driver holds it now.
    virtual DriverState State() const = 0;

    // Why the card's planes at the end of the run are not known, or "" when they are (the
    // dosbox engine reads them through the card's window, which only its mode shows).
    virtual std::string PlanesUnavailable() const { return ""; }

    // The host's 1 MiB as another machine held it at the end of the run (HostMemory::kSize
    // bytes), where the engine ran the driver on one of its own: the dosbox engine's copy of
    // DOSBox's memory. Null when the machine's memory is the host's.
    virtual const uint8_t* ForeignMemory() const { return nullptr; }

    // The native driver object, for tests and tools that reach into it; null on the x86
    // engine, where the driver exists only as bytes in host memory.
    virtual Driver* NativeDriver() { return nullptr; }
};

// The image beside the running command (sigma400.drv in the executable's folder).
std::string DefaultImagePath();

// The driver compiled for this machine, over `machine` (engine_native.cpp).
std::unique_ptr<Engine> MakeNativeEngine(Machine& machine);

// An engine over `machine`, or null with `why` (for example an image that cannot be read).
std::unique_ptr<Engine> MakeEngine(const EngineOptions& options, Machine& machine,
                                   std::string* why);

}  // namespace sigma400::host
