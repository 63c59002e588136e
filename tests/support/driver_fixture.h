// A machine with the driver image loaded the way a host loads it, and helpers to place host
// data and read pixels back from the card.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/tables.h"
#include "frame/driver.h"
#include "frame/handshake.h"
#include "frame/image.h"
#include "platform/machine.h"

namespace sigma400::test {

using Pixel = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Pixel>;

class Host {
  public:
    explicit Host(const MachineConfig& config = {}) : machine(std::make_unique<Machine>(config)) {
        DosResult data = machine->dos.Allocate(kDataParagraphs);
        dataSegment = data.segment;
        DosResult image = machine->dos.Allocate(kResidentParagraphs);
        imageSegment = image.segment;
        WriteDriverImage(machine->memory, imageSegment);
        driver = std::make_unique<Driver>(*machine, imageSegment);
    }

    Machine& m() { return *machine; }
    Driver& d() { return *driver; }
    DriverState& s() { return driver->State(); }

    // Host data: a bump allocator over the host's own block.
    FarPtr Place(const std::vector<uint8_t>& bytes) {
        FarPtr p{dataSegment, next};
        for (size_t i = 0; i < bytes.size(); ++i)
            machine->memory.WriteByte(Advance(p, static_cast<uint16_t>(i)), bytes[i]);
        next = static_cast<uint16_t>(next + bytes.size() + 1);
        if (next >= kDataParagraphs * 16u - 256) next = 0x100;  // wrap well below the end
        return p;
    }
    FarPtr PlaceCounted(const std::string& text) {
        std::vector<uint8_t> b{static_cast<uint8_t>(text.size())};
        b.insert(b.end(), text.begin(), text.end());
        return Place(b);
    }
    FarPtr PlaceZero(const std::string& text) {
        std::vector<uint8_t> b(text.begin(), text.end());
        b.push_back(0);
        return Place(b);
    }
    FarPtr PlacePoints(std::initializer_list<std::pair<int, int>> points) {
        std::vector<uint8_t> b;
        for (auto [x, y] : points) {
            for (int v : {x, y}) {
                b.push_back(static_cast<uint8_t>(v));
                b.push_back(static_cast<uint8_t>(static_cast<unsigned>(v) >> 8));
            }
        }
        return Place(b);
    }
    // Out pointers: fixed places at the start of the host block.
    FarPtr Out(int k) const { return FarPtr{dataSegment, static_cast<uint16_t>(16 * k)}; }
    uint8_t OutByte(int k) const { return machine->memory.ReadByte(Out(k)); }
    uint16_t OutWord(int k) const { return machine->memory.ReadWord(Out(k)); }

    // The handshake a host with `magic` makes; returns LoadEntry's result.
    uint16_t Load(uint16_t magic = kQuietHostMagic) {
        FarPtr hs = Out(8);
        machine->memory.WriteWord(Advance(hs, 6), magic);
        machine->memory.WriteWord(Advance(hs, 8), 0xEEEE);
        uint16_t words[2] = {hs.segment, hs.offset};
        SlotResult r;
        driver->FarCall(FarPtr{imageSegment, 0}, words, 2, &r);
        return r.value;
    }

    // The usual start: display open (maxZoom as given), window on the whole screen.
    void Open(uint16_t maxZoom = 16) {
        driver->OpenDisplay(Out(0), maxZoom, Out(1));
        driver->SetWindow(0, 0, 639, 399);
        driver->SetOrigin(0, 0);
    }

    int PixelAt(int x, int y) const {
        const uint16_t off = Driver::PixelAddress(x, y);
        int c = 0;
        for (int p = 0; p < 4; ++p) {
            if (machine->card.Plane(p)[off] & kBitMaskTable[x & 7]) c |= 1 << p;
        }
        return c;
    }
    // Every pixel whose colour is not 0.
    PixelSet Lit() const {
        PixelSet out;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 640; ++x) {
                if (PixelAt(x, y) != 0) out.insert({x, y});
            }
        }
        return out;
    }
    // All four planes, for comparing whole pictures.
    std::vector<uint8_t> Planes() const {
        std::vector<uint8_t> out;
        for (int p = 0; p < 4; ++p)
            out.insert(out.end(), machine->card.Plane(p),
                       machine->card.Plane(p) + Card::kPlaneBytes);
        return out;
    }

    std::unique_ptr<Machine> machine;
    std::unique_ptr<Driver> driver;
    uint16_t dataSegment = 0;
    uint16_t imageSegment = 0;
    uint16_t next = 0x100;

    static constexpr uint16_t kDataParagraphs = 256;  // 4 KB of host data
};

inline PixelSet Pixels(std::initializer_list<Pixel> list) {
    return PixelSet(list);
}

}  // namespace sigma400::test
