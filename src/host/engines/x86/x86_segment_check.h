// The end of a real-mode segment as a 386 keeps it. An emulator adds the segment's base to
// any offset, but a 386 in real mode raises #GP (#SS through SS) for an access that reaches
// past offset FFFFh: a 32-bit address above it, or a word or doubleword at the last bytes of
// a segment. The x86 engine asks the checker about each instruction of the image before the
// instruction runs; the checker decodes an instruction once, the first time it runs, and
// from then on only adds the registers its memory operands name.
#pragma once

#include <cstdint>
#include <memory>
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
    // segment, are answered here from one record of the instruction's; two operands, a REP
    // string operation, an instruction not decoded yet, and the message for an access that passes
    // the end, out of line. `gprs`, when not null, holds the CPU's eight general registers (EAX,
    // ECX, EDX, EBX, ESP, EBP, ESI, EDI, each in the low half of 64 bits, and a ninth word of 0),
    // which are then read from there rather than through `read`.
    bool Check(uint32_t address, const uint8_t* code, uint32_t size, const uint64_t* gprs,
               ReadRegister read, void* context, std::string* why) {
        const uint32_t at = address - base_;
        if (at >= fastCount_) return true;
        const Fast& f = fast_[at];
        if (f.kind == Fast::kNothing) return true;
        if (f.kind != Fast::kElsewhere) {
            uint32_t offset = static_cast<uint32_t>(f.displacement);
            if (gprs) {
                offset += static_cast<uint32_t>(gprs[f.base]) +
                          static_cast<uint32_t>(gprs[f.index]) * f.scale;
            } else {
                offset += (f.base != kNoRegister ? read(context, kGeneral[f.base]) : 0) +
                          (f.index != kNoRegister ? read(context, kGeneral[f.index]) : 0) * f.scale;
            }
            if (f.kind == Fast::kOne16) offset &= 0xFFFF;
            if (uint64_t{offset} + f.bytes <= 0x10000) return true;
        }
        return CheckAccesses(address, code, size, read, context, why);
    }

    // The same question answered from `gprs` alone, for the instructions the record answers:
    // true when the instruction certainly stays within its segment, false when Check must
    // be asked.
    bool Within(uint32_t address, const uint64_t* gprs) const {
        const uint32_t at = address - base_;
        if (at >= fastCount_) return true;
        const Fast& f = fast_[at];
        if (f.kind == Fast::kNothing) return true;
        uint32_t offset = static_cast<uint32_t>(f.displacement) +
                          static_cast<uint32_t>(gprs[f.base]) +
                          static_cast<uint32_t>(gprs[f.index]) * f.scale;
        if (f.kind == Fast::kOne16) offset &= 0xFFFF;
        return f.kind != Fast::kElsewhere && uint64_t{offset} + f.bytes <= 0x10000;
    }

    // The slot of `gprs` that Check reads for an operand with no base or index register.
    static constexpr uint8_t kNoRegister = 8;

  private:
    struct Operand {
        int segment = 0;  // the engine's register numbers; 0 for none
        int base = 0;
        int index = 0;
        uint8_t scale = 1;
        uint8_t bytes = 1;
        int32_t displacement = 0;
        uint8_t gprBase = kNoRegister;  // base and index as slots of Check's `gprs`
        uint8_t gprIndex = kNoRegister;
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
    // What Check needs of an instruction, by its offset: one operand's registers (as slots of
    // `gprs`), scale, displacement and size, or where to look instead.
    struct alignas(16) Fast {
        enum Kind : uint8_t {
            kNothing,    // no access that could pass the end
            kOne16,      // one element through a 16-bit address
            kOne32,      // one element through a 32-bit address
            kElsewhere,  // not decoded yet, more than one operand, or a REP string operation
        };
        int32_t displacement = 0;
        uint8_t base = kNoRegister;
        uint8_t index = kNoRegister;
        uint8_t scale = 1;
        uint8_t bytes = 1;
        Kind kind = kElsewhere;
    };
    // The CPU's numbers of the general registers, by slot.
    static const int kGeneral[8];

    std::unique_ptr<Fast[]> fast_;  // by offset, fastCount_ of them
    uint32_t fastCount_ = 0;
    std::vector<int32_t> decoded_;  // by offset: -1 not yet, 0 nothing to check, n accesses_[n-1]
    std::vector<Accesses> accesses_;
};

}  // namespace sigma400::host
