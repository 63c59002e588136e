// Recordings: the files the recording driver S4REC.DRV writes, one record for each call a
// DOS program made through it (docs/recording.md describes the format). The reader checks a
// recording whole and hands back its records; a recording becomes a call script, one line a
// record, and on a replay each call's result and out fields are held to the recorded ones.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "frame/slot_table.h"
#include "host/run/runner.h"

namespace sigma400::host {

inline constexpr char kRecordingTag[4] = {'S', '4', 'R', 'C'};
inline constexpr uint16_t kRecordingVersion = 1;
inline constexpr uint32_t kRecordingHeaderBytes = 16;
// The header's flags.
inline constexpr uint16_t kRecordingCut = 1;  // the recorder could not write on
// A record's two parts, and a data copy's flag.
inline constexpr uint8_t kCallMark = 'R';
inline constexpr uint8_t kResultMark = 'A';
inline constexpr uint8_t kCopyCut = 1;  // the copy holds less than the slot reads

struct RecordedCopy {
    int arg = 0;          // the slot argument it belongs to
    bool cut = false;     // fewer bytes than the slot reads: past 64 KB or its segment's end
    uint32_t wanted = 0;  // the bytes the slot reads
    std::vector<uint8_t> bytes;
};

struct RecordedOut {
    int arg = 0;
    std::vector<uint8_t> bytes;
};

struct Record {
    uint64_t number = 0;  // from 1
    uint64_t offset = 0;  // of its first byte in the file
    const SlotInfo* slot = nullptr;
    std::vector<uint16_t> words;  // the argument words in push order
    std::optional<RecordedCopy> copy;
    uint16_t ax = 0, dx = 0, flags = 0;
    std::vector<RecordedOut> outs;
};

struct Recording {
    uint16_t version = 0;
    uint16_t hostMagic = 0;
    uint16_t flags = 0;
    uint32_t counted = 0;  // the whole records the recorder last counted in the header
    std::vector<Record> records;
    std::vector<std::string> warnings;  // a cut or truncated recording, worded for the user
};

struct RecordingError {
    uint64_t record = 0;  // 0: the header
    uint64_t offset = 0;
    std::string message;
};

// Whether `bytes` (the first of a file) begin as a recording does.
bool LooksLikeRecording(std::span<const uint8_t> bytes);

// The records of a whole recording, or nothing with `error` when it is malformed or from a
// newer version. A recording that ends inside a record is read up to its last whole record,
// with a warning.
std::optional<Recording> ReadRecording(std::span<const uint8_t> bytes, RecordingError* error);

// "record N at byte B: message" (or "the header at byte B: ...").
std::string FormatRecordingError(const RecordingError& error);

// The call script of a recording: one line a record, in order, its data as literals and a
// comment naming the record, so that line N is record N.
std::string RecordingScript(const Recording& recording);

// Holds each replayed call's result and out fields to the recorded ones, warning of every
// difference on `messages` ("[recording] line 412 OpenDisplay statusOut: recorded 0,
// replayed 8"). Values that differ by nature between machines (the segments DOS chose) are
// left out.
class RecordingCheck final : public CallObserver {
  public:
    RecordingCheck(const Recording& recording, std::ostream& messages)
        : recording_(recording), messages_(messages) {}
    void Before(const ScriptCall&, const DriverState&) override {}
    void After(const ScriptCall& call, const DriverState& state, const CallOuts& outs) override;
    void Returned(const ScriptCall& call, const SlotResult& result) override;
    uint64_t Differences() const { return differences_; }

  private:
    const Record* RecordOf(const ScriptCall& call) const;
    void Differ(const ScriptCall& call, const char* field, unsigned recorded, unsigned replayed);

    const Recording& recording_;
    std::ostream& messages_;
    uint64_t differences_ = 0;
};

// Whether an out field or result holds a value that differs by nature between machines.
bool DiffersByNature(const ArgInfo& arg);

}  // namespace sigma400::host
