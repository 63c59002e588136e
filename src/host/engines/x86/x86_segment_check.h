// The end of a real-mode segment as a 386 keeps it. An emulator adds the segment's base to
// any offset, but a 386 in real mode raises #GP (#SS through SS) for an access that reaches
// past offset FFFFh: a 32-bit address above it, or a word or doubleword at the last bytes of
// a segment. The x86 engine asks the checker about each instruction of the image before the
// instruction runs; the checker decodes an instruction once, the first time it runs, and
// from then on only adds the registers its memory operands name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sigma400::host {

class SegmentCheck {
  public:
    // The registers an operand may name, as numbers of the engine's CPU.
    using ReadRegister = uint32_t (*)(void* context, int reg);

    SegmentCheck();
    ~SegmentCheck();
    SegmentCheck(const SegmentCheck&) = delete;
    SegmentCheck& operator=(const SegmentCheck&) = delete;

    // Opens the decoder; false (with `why`) when it cannot.
    bool Open(std::string* why);

    // Code of `bytes` bytes from linear address `base` on is checked; the decoded forms of an
    // earlier code range are dropped.
    void Cover(uint32_t base, uint32_t bytes);

    // The instruction of `size` bytes at linear `address`, its bytes at `code`, about to run.
    // True when every access it makes stays within its segment; otherwise false, with what a
    // 386 would raise and the access named in `why`. Instructions that reach no memory or
    // only bytes through 16-bit offsets, and any access of one element that ends within its
    // segment, are answered here; a REP string operation, and the message for an access that
    // passes the end, out of line.
    // True for an instruction known to reach no memory that could pass the end.
    bool NothingToCheck(uint32_t address) const {
        const uint32_t at = address - base_;
        return at >= decoded_.size() || decoded_[at] == 0;
    }

    bool Check(uint32_t address, const uint8_t* code, uint32_t size, ReadRegister read,
               void* context, std::string* why) {
        const uint32_t at = address - base_;
        if (at >= decoded_.size()) return true;
        const int32_t d = decoded_[at];
        if (d == 0) return true;
        if (d > 0 && !accesses_[static_cast<size_t>(d - 1)].repeated) {
            // One element per operand: it passes the end or it does not.
            const Accesses& a = accesses_[static_cast<size_t>(d - 1)];
            bool passes = false;
            for (uint8_t i = 0; i < a.count; ++i) {
                const Operand& o = a.operands[i];
                uint32_t offset = static_cast<uint32_t>(o.displacement);
                if (o.base) offset += read(context, o.base);
                if (o.index) offset += read(context, o.index) * o.scale;
                if (!a.wide) offset &= 0xFFFF;
                passes |= uint64_t{offset} + o.bytes > 0x10000;
            }
            if (!passes) return true;
        }
        return CheckAccesses(address, code, size, read, context, why);
    }

  private:
    struct Operand {
        int segment = 0;  // the engine's register numbers; 0 for none
        int base = 0;
        int index = 0;
        uint8_t scale = 1;
        uint8_t bytes = 1;
        int32_t displacement = 0;
        bool destination = false;  // a string instruction's ES:DI operand
    };
    struct Accesses {
        Operand operands[2];
        uint8_t count = 0;
        bool wide = false;      // 32-bit addresses
        bool string = false;    // a string instruction, its pointers stepped by DF
        bool repeated = false;  // REP: CX (ECX) elements; REPE and REPNE check one at a time
        std::string text;       // the instruction, for the message
    };

    int Decode(uint32_t address, const uint8_t* code, uint32_t size);
    bool CheckAccesses(uint32_t address, const uint8_t* code, uint32_t size, ReadRegister read,
                       void* context, std::string* why);

    size_t handle_ = 0;
    uint32_t base_ = 0;
    std::vector<int32_t> decoded_;  // by offset: -1 not yet, 0 nothing to check, n accesses_[n-1]
    std::vector<Accesses> accesses_;
};

}  // namespace sigma400::host
