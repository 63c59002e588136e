// DOS memory services (int 21h functions 48h, 49h, 4Ah) over memory control blocks kept in
// conventional memory, and the print-string service (09h) writing into a console sink.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/far_ptr.h"
#include "platform/host_memory.h"
#include "platform/seam_types.h"

namespace sigma400 {

class Dos {
  public:
    // Conventional memory from paragraph `first` (where the first control block stands) up
    // to, not including, paragraph `top` (A000h for 640 KB).
    Dos(HostMemory& memory, uint16_t first, uint16_t top);

    DosResult Allocate(uint16_t paragraphs);                  // 48h
    DosResult Free(uint16_t segment);                         // 49h
    DosResult Resize(uint16_t segment, uint16_t paragraphs);  // 4Ah

    // 09h: copies the string at p up to, not including, the first "$" into the console.
    void PrintString(FarPtr p);

    const char* Console() const { return console_; }
    size_t ConsoleLength() const { return consoleLength_; }
    void ClearConsole() { consoleLength_ = 0; }

    uint16_t First() const { return first_; }
    uint16_t Top() const { return top_; }

    // The largest free block in paragraphs, or 0 when the chain is damaged.
    uint16_t LargestFree();

    static constexpr size_t kConsoleCapacity = 16384;

  private:
    struct Block {
        uint16_t mcb;
        char kind;
        uint16_t owner;
        uint16_t size;
    };
    Block ReadBlock(uint16_t mcb) const;
    void WriteBlock(uint16_t mcb, char kind, uint16_t owner, uint16_t size);
    // Walks the chain from the first block; false when a block is damaged or runs past top.
    bool ChainIntact() const;
    // Joins every run of free blocks into one, as DOS does while it searches.
    void Coalesce();

    HostMemory& memory_;
    uint16_t first_;
    uint16_t top_;
    // The program on whose behalf blocks are allocated (the owner word of a control block).
    static constexpr uint16_t kOwner = 0x0100;
    char console_[kConsoleCapacity] = {};
    size_t consoleLength_ = 0;
};

}  // namespace sigma400
