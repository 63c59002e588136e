// The call file that S4RUN.COM, the DOS host program, replays through the driver image, and
// the files it leaves behind. docs/call-file.md describes every byte.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/driver.h"
#include "host/script/script.h"

namespace sigma400::host {

inline constexpr char kCallFileTag[4] = {'S', '4', 'C', 'F'};
inline constexpr uint16_t kCallFileVersion = 2;
// The header's flags.
inline constexpr uint16_t kCallFileWantsScratch = 1;  // write SCRATCH.BIN
inline constexpr uint16_t kCallFileWantsStates = 2;   // the DriverState after every call
inline constexpr uint16_t kCallFileWantsMemory = 4;   // write MEMORY.BIN, the first 1 MiB
inline constexpr size_t kCallFileHeaderBytes = 20;
// The header's paragraphs to leave free after LoadEntry when nothing is to be held back.
inline constexpr uint16_t kCallFileNoHold = 0xFFFF;
inline constexpr size_t kCallRecordFixedBytes = 12;
// The LoadEntry record at the start of RESULTS.BIN: AX, the HandshakeRecord's ten bytes, and
// how many bytes the console held when LoadEntry had returned.
inline constexpr size_t kLoadRecordBytes = 16;
inline constexpr size_t kEndRecordBytes = 12;

// Writes the call file one call at a time onto a stream, so that a script of any length
// takes no more memory than its longest call.
class CallFileWriter {
  public:
    // The header goes out at once. `flags`: kCallFileWantsScratch, kCallFileWantsStates,
    // kCallFileWantsMemory; `freeParagraphs`: what S4RUN leaves free after LoadEntry.
    CallFileWriter(std::ostream& out, uint16_t hostMagic, uint16_t flags,
                   uint16_t freeParagraphs = kCallFileNoHold);
    // Appends `call`, which must be Runnable, laid out as the runner lays it out.
    void Add(const ScriptCall& call);
    uint32_t Calls() const { return calls_; }
    // Sets the header's count to the calls added; the stream must be seekable. False when a
    // write failed.
    bool Finish();

  private:
    std::ostream& out_;
    std::vector<uint8_t> record_;
    uint32_t calls_ = 0;
};

// What S4RUN handed back for one call: AX, DX, the bytes of each out field in argument
// order, and the DriverState's bytes after the call when the call file asked for them.
struct ReplayedCall {
    uint16_t ax = 0;
    uint16_t dx = 0;
    std::vector<uint8_t> outs;
    std::vector<uint8_t> state;
    // Each out field, from the call file: which argument word holds its segment, and its size.
    struct OutField {
        size_t word = 0;
        size_t bytes = 0;
    };
    std::vector<OutField> outFields;
};

struct ReplayedLoad {
    uint16_t ax = 0;
    uint8_t handshake[10] = {};
    uint32_t consoleBytes = 0;   // what the console held once LoadEntry had returned
    std::vector<uint8_t> state;  // the DriverState after LoadEntry, when asked for
};

// How S4RUN's run ended (END.BIN).
enum class ReplayStatus : uint16_t {
    Done = 0,
    Fault = 1,       // detail: the interrupt vector the driver raised
    Convention = 2,  // detail: the registers that came back wrong (kConventionRegisters)
    CallFile = 3,    // detail: what S4RUN found wrong in the call file
    Load = 4,        // detail: what went wrong loading the image
    Write = 5,       // an output file could not be written
};

struct ReplayEnd {
    ReplayStatus status = ReplayStatus::Done;
    uint16_t detail = 0;
    uint32_t call = 0;  // the call S4RUN was at: 0xFFFFFFFF for LoadEntry
    uint8_t videoMode = 0;
    uint8_t videoPage = 0;
    bool planesWritten = false;
};

inline constexpr uint32_t kLoadEntryIndex = 0xFFFFFFFFu;

// The registers the DOS hosts (S4RUN, the test's HOST.COM) hold to the calling convention
// around every far call, by their bit in the mask both report (dos/convention.inc; the
// assembly's names come from here through dos/dos_facts_gen).
struct ConventionRegister {
    const char* name;    // in messages
    const char* symbol;  // the mask bit's name in the assembly
};
inline constexpr ConventionRegister kConventionRegisters[] = {
    {"SP", "RM_SP"},
    {"DS", "RM_DS"},
    {"ES", "RM_ES"},
    {"SS", "RM_SS"},
    {"EBP", "RM_BP"},
    {"ESI", "RM_SI"},
    {"EDI", "RM_DI"},
    {"FS", "RM_FS"},
    {"GS", "RM_GS"},
    {"the high half of EBX", "RM_EBX"},
    {"the direction flag set", "RM_DF"},
};

// Reads RESULTS.BIN a record at a time, in step with CALLS.BIN, whose records say how
// long each result record is: the LoadEntry record first, then one per call. `stateBytes` is
// the DriverState's size when the call file asked for the state after every call (each
// record then ends in it), else 0.
class ReplayReader {
  public:
    ReplayReader(std::istream& calls, std::istream& results, size_t stateBytes)
        : calls_(calls), results_(results), stateBytes_(stateBytes) {}
    // The call file's header; false when it is not one.
    bool Start();
    uint32_t Calls() const { return count_; }
    uint16_t Flags() const { return flags_; }
    // The LoadEntry record; false when RESULTS.BIN is too short for it.
    bool Load(ReplayedLoad* load);
    // The next call's record; false when RESULTS.BIN holds no whole record for it (or the
    // call file no record: every call has been read).
    bool Next(ReplayedCall* call);
    uint32_t Read() const { return read_; }  // the call records read so far

  private:
    std::istream& calls_;
    std::istream& results_;
    size_t stateBytes_;
    uint32_t count_ = 0;
    uint16_t flags_ = 0;
    uint32_t read_ = 0;
    std::vector<uint8_t> bytes_;
};

std::optional<ReplayEnd> ReadReplayEnd(const std::vector<uint8_t>& bytes);

// Why a run ended as `end` says, in words (for a status other than Done).
std::string DescribeReplayEnd(const ReplayEnd& end);

}  // namespace sigma400::host
