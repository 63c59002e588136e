/*
 * Adds up in bytes what conventional memory must hold and spells the sum out in one message, with
 * its byte figures grouped in threes so that a reader can check the addition.
 */
#include "host/run/run_messages.h"

#include "host/script/call_data.h"

namespace sigma400::host {

std::string Grouped(uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left, this one included, are a multiple of three: in
        // 1234567 before the 2 and the 5. Testing i keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string ConventionalMemoryRefusal(const MachineConfig& config, uint16_t residentParagraphs) {
    // Below the first control block: the interrupt vectors, the BIOS data and DOS itself.
    const uint64_t low = uint64_t{config.firstSegment} * 16;
    const uint64_t block = 16;  // each block's memory control block
    const uint64_t data = kRunnerDataBytes;
    const uint64_t image = uint64_t{residentParagraphs} * 16;
    // The message rounds this up to whole KB, so 24576 bytes ask for 24 KB and 24577 for 25.
    const uint64_t total = low + block + data + block + image;
    const uint64_t have = uint64_t{config.conventionalKb} * 1024;
    return "conventional memory of " + std::to_string(config.conventionalKb) + " KB (" +
           Grouped(have) +
           " bytes) cannot hold the low memory kept for the interrupt "
           "vectors, the BIOS and DOS (" +
           Grouped(low) + " bytes), the runner's data (" + Grouped(data) +
           " bytes) and the driver image (" + Grouped(image) + " bytes), with a " +
           std::to_string(block) +
           "-byte memory control block before each of the two: " + Grouped(low) + " + " +
           Grouped(block) + " + " + Grouped(data) + " + " + Grouped(block) + " + " +
           Grouped(image) + " = " + Grouped(total) + " bytes; it takes at least " +
           std::to_string((total + 1023) / 1024) + " KB";
}

}  // namespace sigma400::host
