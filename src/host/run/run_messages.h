// Messages of the run that need arithmetic: what conventional memory must hold.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace sigma400::host {

// 24576 as "24,576".
std::string Grouped(uint64_t n);

// Why conventional memory of `config` cannot hold the runner's data and a driver image of
// `residentParagraphs`, with every part that must fit below its top and their sum.
std::string ConventionalMemoryRefusal(const MachineConfig& config, uint16_t residentParagraphs);

}  // namespace sigma400::host
