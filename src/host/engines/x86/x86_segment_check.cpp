#include "host/engines/x86/x86_segment_check.h"

#include <capstone/capstone.h>
#include <dlfcn.h>
#include <unicorn/unicorn.h>

namespace sigma400::host {

namespace {

// Capstone, opened when a check is first made rather than linked: its tables take 6 MB of
// address space, which a run on the native engine has no use for.
struct Capstone {
    decltype(&cs_open) open = nullptr;
    decltype(&cs_option) option = nullptr;
    decltype(&cs_disasm) disasm = nullptr;
    decltype(&cs_free) free = nullptr;
    decltype(&cs_close) close = nullptr;
    std::string why;  // why it could not be opened

    Capstone() {
        void* lib = dlopen("libcapstone.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            why = dlerror();
            return;
        }
        open = reinterpret_cast<decltype(open)>(dlsym(lib, "cs_open"));
        option = reinterpret_cast<decltype(option)>(dlsym(lib, "cs_option"));
        disasm = reinterpret_cast<decltype(disasm)>(dlsym(lib, "cs_disasm"));
        free = reinterpret_cast<decltype(free)>(dlsym(lib, "cs_free"));
        close = reinterpret_cast<decltype(close)>(dlsym(lib, "cs_close"));
        if (!open || !option || !disasm || !free || !close) {
            why = "libcapstone.so.4 lacks the functions the check calls";
            open = nullptr;
        }
    }
};

const Capstone& Lib() {
    static const Capstone lib;
    return lib;
}

// The disassembler's register as the CPU's, 0 for none (and for the disassembler's "no index
// register" form).
int CpuRegister(unsigned r) {
    switch (r) {
        case X86_REG_AX:
            return UC_X86_REG_AX;
        case X86_REG_BX:
            return UC_X86_REG_BX;
        case X86_REG_CX:
            return UC_X86_REG_CX;
        case X86_REG_DX:
            return UC_X86_REG_DX;
        case X86_REG_SI:
            return UC_X86_REG_SI;
        case X86_REG_DI:
            return UC_X86_REG_DI;
        case X86_REG_BP:
            return UC_X86_REG_BP;
        case X86_REG_SP:
            return UC_X86_REG_SP;
        case X86_REG_EAX:
            return UC_X86_REG_EAX;
        case X86_REG_EBX:
            return UC_X86_REG_EBX;
        case X86_REG_ECX:
            return UC_X86_REG_ECX;
        case X86_REG_EDX:
            return UC_X86_REG_EDX;
        case X86_REG_ESI:
            return UC_X86_REG_ESI;
        case X86_REG_EDI:
            return UC_X86_REG_EDI;
        case X86_REG_EBP:
            return UC_X86_REG_EBP;
        case X86_REG_ESP:
            return UC_X86_REG_ESP;
        case X86_REG_CS:
            return UC_X86_REG_CS;
        case X86_REG_DS:
            return UC_X86_REG_DS;
        case X86_REG_ES:
            return UC_X86_REG_ES;
        case X86_REG_FS:
            return UC_X86_REG_FS;
        case X86_REG_GS:
            return UC_X86_REG_GS;
        case X86_REG_SS:
            return UC_X86_REG_SS;
        default:
            return 0;
    }
}

// The register's slot among the eight general registers (EAX first, as the CPU numbers them),
// or SegmentCheck::kNoRegister.
uint8_t GeneralSlot(int cpuRegister) {
    static constexpr int kWords[] = {UC_X86_REG_AX, UC_X86_REG_CX, UC_X86_REG_DX, UC_X86_REG_BX,
                                     UC_X86_REG_SP, UC_X86_REG_BP, UC_X86_REG_SI, UC_X86_REG_DI};
    static constexpr int kWhole[] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                                     UC_X86_REG_EBX, UC_X86_REG_ESP, UC_X86_REG_EBP,
                                     UC_X86_REG_ESI, UC_X86_REG_EDI};
    for (uint8_t i = 0; i < 8; ++i)
        if (cpuRegister == kWords[i] || cpuRegister == kWhole[i]) return i;
    return SegmentCheck::kNoRegister;
}

const char* SegmentName(int reg) {
    switch (reg) {
        case UC_X86_REG_CS:
            return "CS";
        case UC_X86_REG_ES:
            return "ES";
        case UC_X86_REG_FS:
            return "FS";
        case UC_X86_REG_GS:
            return "GS";
        case UC_X86_REG_SS:
            return "SS";
        default:
            return "DS";
    }
}

bool IsString(unsigned id) {
    switch (id) {
        case X86_INS_MOVSB:
        case X86_INS_MOVSW:
        case X86_INS_MOVSD:
        case X86_INS_STOSB:
        case X86_INS_STOSW:
        case X86_INS_STOSD:
        case X86_INS_LODSB:
        case X86_INS_LODSW:
        case X86_INS_LODSD:
        case X86_INS_CMPSB:
        case X86_INS_CMPSW:
        case X86_INS_CMPSD:
        case X86_INS_SCASB:
        case X86_INS_SCASW:
        case X86_INS_SCASD:
        case X86_INS_INSB:
        case X86_INS_INSW:
        case X86_INS_INSD:
        case X86_INS_OUTSB:
        case X86_INS_OUTSW:
        case X86_INS_OUTSD:
            return true;
        default:
            return false;
    }
}

std::string Hex(uint32_t v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
    return s + "h";
}

}  // namespace

// The whole registers: a 16-bit address's sum is taken to 16 bits, so the high halves drop out.
const int SegmentCheck::kGeneral[8] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX,
                                       UC_X86_REG_EBX, UC_X86_REG_ESP, UC_X86_REG_EBP,
                                       UC_X86_REG_ESI, UC_X86_REG_EDI};

SegmentCheck::SegmentCheck() = default;

SegmentCheck::~SegmentCheck() {
    if (handle_ != 0) {
        csh h = handle_;
        Lib().close(&h);
    }
}

bool SegmentCheck::Open(std::string* why) {
    const Capstone& lib = Lib();
    csh h = 0;
    if (!lib.open) {
        *why = "the segment-end check needs Capstone: " + lib.why;
        return false;
    }
    if (lib.open(CS_ARCH_X86, CS_MODE_16, &h) != CS_ERR_OK) {
        *why = "the segment-end check cannot set up Capstone's 16-bit x86 decoder";
        return false;
    }
    lib.option(h, CS_OPT_DETAIL, CS_OPT_ON);
    handle_ = h;
    return true;
}

void SegmentCheck::Cover(uint32_t base, uint32_t bytes) {
    base_ = base;
    decoded_.assign(bytes, -1);
    fast_ = std::make_unique<Fast[]>(bytes);
    fastCount_ = bytes;
    accesses_.clear();
}

int SegmentCheck::Decode(uint32_t address, const uint8_t* code, uint32_t size) {
    cs_insn* insn = nullptr;
    if (Lib().disasm(handle_, code, size, address - base_, 1, &insn) != 1) return 0;
    const cs_x86& x = insn->detail->x86;
    Accesses a;
    a.wide = x.addr_size == 4;
    a.string = IsString(insn->id);
    a.repeated = a.string && x.prefix[0] == X86_PREFIX_REP && insn->id != X86_INS_CMPSB &&
                 insn->id != X86_INS_CMPSW && insn->id != X86_INS_CMPSD &&
                 insn->id != X86_INS_SCASB && insn->id != X86_INS_SCASW &&
                 insn->id != X86_INS_SCASD;
    // LEA forms an address and touches no memory.
    if (insn->id != X86_INS_LEA && insn->id != X86_INS_NOP) {
        for (uint8_t i = 0; i < x.op_count && a.count < 2; ++i) {
            const cs_x86_op& op = x.operands[i];
            if (op.type != X86_OP_MEM) continue;
            Operand& o = a.operands[a.count++];
            o.base = CpuRegister(op.mem.base);
            o.index = CpuRegister(op.mem.index);
            o.gprBase = GeneralSlot(o.base);
            o.gprIndex = GeneralSlot(o.index);
            o.scale = static_cast<uint8_t>(op.mem.scale > 0 ? op.mem.scale : 1);
            o.displacement = static_cast<int32_t>(op.mem.disp);
            o.bytes = op.size > 0 ? op.size : 1;
            o.destination = a.string && (o.base == UC_X86_REG_DI || o.base == UC_X86_REG_EDI);
            o.segment = CpuRegister(op.mem.segment);
            if (o.segment == 0) {
                const bool stack = o.base == UC_X86_REG_BP || o.base == UC_X86_REG_EBP ||
                                   o.base == UC_X86_REG_SP || o.base == UC_X86_REG_ESP;
                o.segment = o.destination ? UC_X86_REG_ES : stack ? UC_X86_REG_SS : UC_X86_REG_DS;
            }
        }
    }
    // A byte through a 16-bit address cannot pass the end: the offset wraps.
    bool mayPass = false;
    for (uint8_t i = 0; i < a.count; ++i) mayPass |= a.wide || a.operands[i].bytes > 1;
    int result = 0;
    if (mayPass) {
        a.text = std::string(insn->mnemonic) + " " + insn->op_str;
        accesses_.push_back(std::move(a));
        result = static_cast<int>(accesses_.size());
    }
    Lib().free(insn, 1);
    return result;
}

bool SegmentCheck::CheckAccesses(uint32_t address, const uint8_t* code, uint32_t size,
                                 ReadRegister read, void* context, std::string* why) {
    const uint32_t at = address - base_;
    if (at >= decoded_.size()) return true;
    int32_t& d = decoded_[at];
    if (d < 0) {
        d = Decode(address, code, size);
        // One element of one operand is answered by the record from now on.
        Fast& f = fast_[at];
        f.kind = Fast::kNothing;
        if (d > 0) {
            const Accesses& a = accesses_[static_cast<size_t>(d - 1)];
            const Operand& o = a.operands[0];
            f.kind = a.count != 1 || a.repeated ? Fast::kElsewhere
                     : a.wide                   ? Fast::kOne32
                                                : Fast::kOne16;
            f.displacement = o.displacement;
            f.base = o.gprBase;
            f.index = o.gprIndex;
            f.scale = o.scale;
            f.bytes = o.bytes;
        }
    }
    if (d == 0) return true;
    const Accesses& a = accesses_[static_cast<size_t>(d - 1)];
    const auto value = [&](int reg) { return reg ? read(context, reg) : 0u; };
    for (uint8_t i = 0; i < a.count; ++i) {
        const Operand& o = a.operands[i];
        uint32_t offset =
            value(o.base) + value(o.index) * o.scale + static_cast<uint32_t>(o.displacement);
        if (!a.wide) offset &= 0xFFFF;
        // REP: CX (ECX) elements from `offset` on, up or down as DF says; none when it is 0.
        const uint64_t count = !a.repeated ? 1
                               : a.wide    ? value(UC_X86_REG_ECX)
                                           : value(UC_X86_REG_CX);
        if (count == 0) continue;
        const bool down = count > 1 && (value(UC_X86_REG_EFLAGS) & 0x400) != 0;
        const uint64_t span = count * o.bytes;
        bool passes = uint64_t{offset} + o.bytes > 0x10000;
        if (count > 1 && a.wide) {
            // Down, the lowest element's offset falls below 0 and wraps to the top.
            passes |= down ? uint64_t{offset} < span - o.bytes : uint64_t{offset} + span > 0x10000;
        } else if (count > 1 && !down) {
            // A 16-bit pointer wraps, but an element may straddle the end on its way.
            passes |= (0x10000 - offset) % o.bytes != 0 && uint64_t{offset} + span > 0x10000;
        }
        if (!passes) continue;
        const bool stack = o.segment == UC_X86_REG_SS;
        *why = "an access of " + std::to_string(o.bytes) + " bytes at " + SegmentName(o.segment) +
               ":" + Hex(offset, offset > 0xFFFF ? 8 : 4) + " (segment " +
               Hex(value(o.segment), 4) + ") runs past the segment's end at FFFFh, where a 386 " +
               "raises " + (stack ? "#SS" : "#GP") + ", at " + Hex(value(UC_X86_REG_CS), 4) + ":" +
               Hex(at, 4) + " (" + a.text + ")";
        return false;
    }
    return true;
}

}  // namespace sigma400::host
