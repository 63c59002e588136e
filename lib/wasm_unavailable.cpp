// The parts of the library that its WebAssembly build (web/CMakeLists.txt) leaves out, each with
// the reason it gives when asked for. The module has no libpng: the page writes its PNG in
// JavaScript (page/codec.js) from the pixel values and the palette. Nor has it libunicorn: the page
// runs the native engine. Nor can it start DOSBox.
#include "host/engines/dosbox/engine_dosbox.h"
#include "host/engines/x86/engine_x86.h"
#include "host/outputs/png_writer.h"

namespace sigma400::host {

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>&, int, std::string* why,
                               const ScreenArea&) {
    *why = "this build of the library has no PNG writer";
    return {};
}

std::unique_ptr<Engine> MakeX86Engine(const EngineOptions&, Machine&, std::string* why) {
    *why = "this build of the library has no x86 engine";
    return nullptr;
}

std::string DefaultEmulatorPath(const Emulator&) {
    return "";
}

std::string DefaultS4runPath() {
    return "";
}

std::string DefaultRecorderPath() {
    return "";
}

DosboxFolder::~DosboxFolder() = default;

bool DosboxFolder::Make(std::string* why) {
    *why = "this build of the library has no dosbox engine";
    return false;
}

bool RunDosboxJobs(const DosboxSetup&, const std::vector<DosboxJob*>&, std::string* why) {
    *why = "this build of the library has no dosbox engine";
    return false;
}

}  // namespace sigma400::host
