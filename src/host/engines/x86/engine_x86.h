// The x86 engine's parts: the image file as read and checked, and the engine itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/engines/engine.h"
#include "platform/realmode/image_layout.h"

namespace sigma400::host {

// An image file that holds a layout record which agrees with the file.
struct DriverImage {
    std::vector<uint8_t> bytes;
    ImageLayout layout{};
};

// The largest image a loader accepts: a code and a data segment of 64 KB each.
inline constexpr uint32_t kMaxImageBytes = 0x20000;

// Finds the layout record (at the start of a paragraph, the one it names as the data
// segment) and checks it against the file and this command's DriverState; null with `why`.
std::optional<DriverImage> ReadDriverImage(const std::vector<uint8_t>& bytes, std::string* why);

// The image file at `path` (a regular file only) read and checked, or null with the reason in
// the words every engine that loads an image gives; `isDefault` when the path is the build's
// own image beside the command, whose message then says how to make it.
std::optional<DriverImage> ReadImageFile(const std::string& path, bool isDefault, std::string* why);

// The emulator the x86 engine runs on, as the library linked says: "Unicorn 2.1.1".
std::string X86EmulatorVersion();

// Null with `why` when the image cannot be read or loaded, or the emulator linked is not one
// the engine can run correctly on.
std::unique_ptr<Engine> MakeX86Engine(const EngineOptions& options, Machine& machine,
                                      std::string* why);

}  // namespace sigma400::host
