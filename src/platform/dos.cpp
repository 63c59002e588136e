// Memory control blocks as DOS keeps them: one paragraph before each block, holding 'M'
// (more follow) or 'Z' (the last), the owner's PSP (0 when free) and the size in paragraphs.
#include "platform/dos.h"

namespace sigma400 {

namespace {
constexpr char kMore = 'M';
constexpr char kLast = 'Z';
}  // namespace

Dos::Dos(HostMemory& memory, uint16_t first, uint16_t top)
    : memory_(memory), first_(first), top_(top) {
    // The arena begins as one free block that is also the last; its size leaves out the control
    // block's own paragraph, so first 1000h and top A000h give 8FFFh.
    WriteBlock(first_, kLast, 0, static_cast<uint16_t>(top_ - first_ - 1));
}

Dos::Block Dos::ReadBlock(uint16_t mcb) const {
    const FarPtr p{mcb, 0};
    return Block{mcb, static_cast<char>(memory_.ReadByte(p)), memory_.ReadWord(Advance(p, 1)),
                 memory_.ReadWord(Advance(p, 3))};
}

void Dos::WriteBlock(uint16_t mcb, char kind, uint16_t owner, uint16_t size) {
    const FarPtr p{mcb, 0};
    memory_.WriteByte(p, static_cast<uint8_t>(kind));
    memory_.WriteWord(Advance(p, 1), owner);
    memory_.WriteWord(Advance(p, 3), size);
}

// The last block must end exactly at top, and a chain that reaches top without a 'Z' counts as
// damaged. Each step moves on by at least one paragraph, so the walk ends even on garbage.
bool Dos::ChainIntact() const {
    uint32_t mcb = first_;
    while (mcb < top_) {
        const Block b = ReadBlock(static_cast<uint16_t>(mcb));
        if (b.kind != kMore && b.kind != kLast) return false;
        // Summed in 32 bits, so a damaged size runs past top instead of wrapping round to a low
        // paragraph.
        const uint32_t next = mcb + 1 + b.size;
        if (next > top_) return false;
        if (b.kind == kLast) return next == top_;
        mcb = next;
    }
    return false;
}

// Has no bounds test of its own: callers run ChainIntact first, which ensures that every 'M' block
// has a successor below top.
void Dos::Coalesce() {
    uint32_t mcb = first_;
    while (mcb < top_) {
        Block b = ReadBlock(static_cast<uint16_t>(mcb));
        if (b.kind == kLast) return;
        const uint16_t nextMcb = static_cast<uint16_t>(mcb + 1 + b.size);
        const Block next = ReadBlock(nextMcb);
        if (b.owner == 0 && next.owner == 0) {
            // The swallowed control block becomes usable space, so free blocks of 4 and 5
            // paragraphs join into 10. Taking the kind of the second block keeps the end mark when
            // that one was the last.
            WriteBlock(b.mcb, next.kind, 0, static_cast<uint16_t>(b.size + 1 + next.size));
            continue;  // look at the same block again: it may swallow the next one too
        }
        mcb = nextMcb;
    }
}

uint16_t Dos::LargestFree() {
    if (!ChainIntact()) return 0;
    // Joining rewrites control blocks in memory, so this query is not const.
    Coalesce();
    uint16_t largest = 0;
    for (uint32_t mcb = first_; mcb < top_;) {
        const Block b = ReadBlock(static_cast<uint16_t>(mcb));
        if (b.owner == 0 && b.size > largest) largest = b.size;
        if (b.kind == kLast) break;
        mcb += 1u + b.size;
    }
    return largest;
}

DosResult Dos::Allocate(uint16_t paragraphs) {
    DosResult r;
    if (!ChainIntact()) {
        r.error = DosError::ArenaTrashed;
        return r;
    }
    Coalesce();
    uint16_t largest = 0;
    for (uint32_t mcb = first_; mcb < top_;) {
        const Block b = ReadBlock(static_cast<uint16_t>(mcb));
        if (b.owner == 0) {
            if (b.size >= paragraphs) {  // first fit
                if (b.size > paragraphs) {
                    // The rest needs a paragraph for its own control block: 40 taken from 100
                    // leaves 59 free, headed at mcb + 41. It inherits the kind, since it now
                    // stands where the old block ended. A surplus of one paragraph leaves a free
                    // block of size 0.
                    WriteBlock(static_cast<uint16_t>(mcb + 1 + paragraphs), b.kind, 0,
                               static_cast<uint16_t>(b.size - paragraphs - 1));
                    WriteBlock(b.mcb, kMore, kOwner, paragraphs);
                } else {
                    WriteBlock(b.mcb, b.kind, kOwner, paragraphs);
                }
                r.ok = true;
                r.segment = static_cast<uint16_t>(mcb + 1);
                return r;
            }
            if (b.size > largest) largest = b.size;
        }
        if (b.kind == kLast) break;
        mcb += 1u + b.size;
    }
    r.error = DosError::InsufficientMemory;
    r.largest = largest;
    return r;
}

// Only clears the owner; neighbouring free blocks stay separate until Allocate or LargestFree
// joins them. The segment must be the paragraph right after a control block, as Allocate returned
// it.
DosResult Dos::Free(uint16_t segment) {
    DosResult r;
    if (!ChainIntact()) {
        r.error = DosError::ArenaTrashed;
        return r;
    }
    for (uint32_t mcb = first_; mcb < top_;) {
        const Block b = ReadBlock(static_cast<uint16_t>(mcb));
        if (mcb + 1 == segment) {
            WriteBlock(b.mcb, b.kind, 0, b.size);
            r.ok = true;
            return r;
        }
        if (b.kind == kLast) break;
        mcb += 1u + b.size;
    }
    r.error = DosError::InvalidBlock;
    return r;
}

DosResult Dos::Resize(uint16_t segment, uint16_t paragraphs) {
    DosResult r;
    if (!ChainIntact()) {
        r.error = DosError::ArenaTrashed;
        return r;
    }
    for (uint32_t mcb = first_; mcb < top_;) {
        Block b = ReadBlock(static_cast<uint16_t>(mcb));
        if (mcb + 1 != segment) {
            if (b.kind == kLast) break;
            mcb += 1u + b.size;
            continue;
        }
        // Take in the free blocks that follow, so that a block can grow into them.
        uint32_t available = b.size;
        char kind = b.kind;
        // Only reads, so the chain stays untouched until the outcome is known. Since available
        // also counts the swallowed control blocks, mcb + 1 + available is where the next one
        // stands.
        while (kind == kMore) {
            const Block next = ReadBlock(static_cast<uint16_t>(mcb + 1 + available));
            if (next.owner != 0) break;
            available += 1u + next.size;
            kind = next.kind;
        }
        if (paragraphs > available) {
            // Leave the chain as it was, but with the free blocks behind joined.
            WriteBlock(b.mcb, kind == kLast && available != b.size ? kMore : b.kind, b.owner,
                       b.size);
            if (available != b.size) {
                // A block of 10 followed by free blocks of 4 and 5 has 21 available, so the joined
                // free block gets 21 - 10 - 1 = 10.
                WriteBlock(static_cast<uint16_t>(mcb + 1 + b.size), kind, 0,
                           static_cast<uint16_t>(available - b.size - 1));
            }
            r.error = DosError::InsufficientMemory;
            r.largest = static_cast<uint16_t>(available);
            return r;
        }
        // Shrinking and growing both end here. With 21 available and 15 wanted, a free block of 5
        // follows; an exact fit leaves no rest, and the block takes over the kind of the last one
        // swallowed.
        if (paragraphs < available) {
            WriteBlock(static_cast<uint16_t>(mcb + 1 + paragraphs), kind, 0,
                       static_cast<uint16_t>(available - paragraphs - 1));
            kind = kMore;
        }
        WriteBlock(b.mcb, kind, b.owner, paragraphs);
        r.ok = true;
        r.segment = segment;
        return r;
    }
    r.error = DosError::InvalidBlock;
    return r;
}

void Dos::PrintString(FarPtr p) {
    // The bound ends the scan after one whole segment when no '$' is found, since the offset would
    // then start over.
    for (uint32_t i = 0; i < 0x10000; ++i) {
        const uint8_t c = memory_.ReadByte(Advance(p, static_cast<uint16_t>(i)));
        if (c == '$') return;
        // Characters beyond the capacity are dropped. No terminator is stored, so ConsoleLength
        // marks the end of the text.
        if (consoleLength_ < kConsoleCapacity) console_[consoleLength_++] = static_cast<char>(c);
    }
}

}  // namespace sigma400
