// A machine with the driver loaded and the display open, for benchmarks.
#pragma once

#include <cstdint>
#include <memory>

#include "frame/driver.h"
#include "frame/image.h"
#include "platform/machine.h"

namespace sigma400::bench {

struct BenchHost {
    explicit BenchHost(uint16_t maxZoom = 16) : machine(std::make_unique<Machine>()) {
        dataSegment = machine->dos.Allocate(256).segment;
        imageSegment = machine->dos.Allocate(kResidentParagraphs).segment;
        WriteDriverImage(machine->memory, imageSegment);
        driver = std::make_unique<Driver>(*machine, imageSegment);
        driver->OpenDisplay(FarPtr{dataSegment, 0}, maxZoom, FarPtr{dataSegment, 16});
        driver->SetWindow(0, 0, 639, 399);
        driver->SetOrigin(0, 0);
    }
    Driver& d() { return *driver; }

    std::unique_ptr<Machine> machine;
    std::unique_ptr<Driver> driver;
    uint16_t dataSegment = 0;
    uint16_t imageSegment = 0;
};

// A small deterministic generator, so that every side of a comparison gets the same inputs.
struct Lcg {
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

}  // namespace sigma400::bench
