// Reading the image file: its layout record, and the checks a loader makes before it trusts
// the figures in it.
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "host/engines/x86/engine_x86.h"
#include "host/files/read_file.h"

namespace sigma400::host {

// Follows the running executable, not the working directory. When the link cannot be read, the
// bare name is returned, which is looked up in the current directory.
std::string DefaultImagePath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "sigma400.drv";
    return (self.parent_path() / "sigma400.drv").string();
}

std::optional<DriverImage> ReadDriverImage(const std::vector<uint8_t>& bytes, std::string* why) {
    if (bytes.size() > kMaxImageBytes) {
        *why = "it holds " + std::to_string(bytes.size()) + " bytes, more than a code and a " +
               "data segment (" + std::to_string(kMaxImageBytes) + ")";
        return std::nullopt;
    }
    // The record starts on a 16-byte paragraph. The bound keeps a whole ImageLayout inside the
    // file, so the copy below cannot read past its end; a file too short for one skips the loop.
    for (size_t at = 16; at + sizeof(ImageLayout) <= bytes.size(); at += 16) {
        if (std::memcmp(bytes.data() + at, kImageLayoutTag, sizeof(kImageLayoutTag)) != 0) continue;
        DriverImage image;
        std::memcpy(&image.layout, bytes.data() + at, sizeof(ImageLayout));
        const ImageLayout& l = image.layout;
        // A tag at byte 4656 counts only if its record gives dataParagraph 291 (4656 / 16). From
        // here on a mismatch ends the search instead of moving on to the next tag.
        if (l.dataParagraph != at / 16) continue;  // a tag in the code or data, not the record
        if (l.version != kImageLayoutVersion) {
            *why = "its layout record has version " + std::to_string(l.version) +
                   ", this command reads version " + std::to_string(kImageLayoutVersion);
            return std::nullopt;
        }
        if (l.FileBytes() != bytes.size()) {
            *why = "its layout record gives a file of " + std::to_string(l.FileBytes()) +
                   " bytes, the file has " + std::to_string(bytes.size());
            return std::nullopt;
        }
        const uint32_t resident = uint32_t{l.residentParagraphs} * 16u;
        // 5000 paragraphs hold 80,000 bytes: a file of that size passes, one byte more is refused.
        // X86Engine::Load writes only the resident bytes, so a longer file would be cut off.
        if (resident < bytes.size()) {
            *why = "its resident size (" + std::to_string(l.residentParagraphs) +
                   " paragraphs) is smaller than the file";
            return std::nullopt;
        }
        // X86Engine::State copies the image's state byte by byte into this struct, so the sizes
        // must agree.
        if (l.driverStateBytes != sizeof(DriverState)) {
            *why = "its DriverState is " + std::to_string(l.driverStateBytes) +
                   " bytes, this command's is " + std::to_string(sizeof(DriverState));
            return std::nullopt;
        }
        image.bytes = bytes;
        return image;
    }
    *why = "it holds no image layout record (\"S4IM\" at the start of its data segment)";
    return std::nullopt;
}

std::optional<DriverImage> ReadImageFile(const std::string& path, bool isDefault,
                                         std::string* why) {
    std::string unread;
    const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, kMaxImageBytes, &unread);
    if (!bytes) {
        *why = "cannot read the driver image '" + path + "': " + unread;
        // The default image is the build's, beside the command: say how to make it.
        if (isDefault) {
            // The folder becomes the build directory: "out/sigma400.drv" gives "cmake --build
            // out", and a name without a slash gives ".".
            const size_t slash = path.rfind('/');
            *why += "; the build makes it: cmake --build " +
                    (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
                    " --target sigma400_image";
        }
        return std::nullopt;
    }
    std::string reason;
    std::optional<DriverImage> image = ReadDriverImage(*bytes, &reason);
    // `why` is written only on failure, with the path put before ReadDriverImage's reason.
    if (!image) *why = "the driver image '" + path + "' cannot be loaded: " + reason;
    return image;
}

}  // namespace sigma400::host
