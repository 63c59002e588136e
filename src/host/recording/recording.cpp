/*
 * Turns a recording's bytes into records, writes the records as a script, and compares a replay
 * with what was recorded. ReadRecording tells a file that stops inside a record, which keeps its
 * whole records and gains a warning, from contents that break the format, which refuse the
 * recording altogether. RecordingScript writes one line for each record, and RecordingCheck relies
 * on that by taking a call's line number as its record number. After compares the out fields and
 * Returned the result; both add to the same count and messages.
 */
#include "host/recording/recording.h"

#include <cstring>

namespace sigma400::host {

namespace {

// Reads a recording's little-endian fields from a position on; each read says whether the
// bytes were there.
class Cursor {
  public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t At() const { return at_; }
    // The subtraction is unsigned, so at_ must not pass the end. The reads keep to that by
    // checking here before they advance; Seek does not check, so its caller must.
    bool Left(size_t n) const { return bytes_.size() - at_ >= n; }
    bool Byte(uint8_t* v) {
        if (!Left(1)) return false;
        *v = bytes_[at_++];
        return true;
    }
    // Low byte first: the bytes 34 12 give 1234h. A failed read leaves the position where it was.
    bool Word(uint16_t* v) {
        if (!Left(2)) return false;
        *v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool Dword(uint32_t* v) {
        uint16_t low = 0, high = 0;
        // All four bytes are checked at once, so neither Word below can fail and a short field is
        // not half consumed.
        if (!Left(4)) return false;
        Word(&low);
        Word(&high);
        *v = uint32_t{high} << 16 | low;
        return true;
    }
    bool Bytes(size_t n, std::vector<uint8_t>* v) {
        if (!Left(n)) return false;
        v->assign(bytes_.begin() + static_cast<ptrdiff_t>(at_),
                  bytes_.begin() + static_cast<ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }
    void Seek(uint64_t at) { at_ = at; }

  private:
    std::span<const uint8_t> bytes_;
    uint64_t at_ = 0;
};

// The first word of each argument in push order, by the slot's argument index.
std::vector<int> ArgWordsOf(const SlotInfo& slot) {
    // A running sum of the argument sizes: arguments of 1, 2 and 1 words start at words 0, 1 and
    // 3.
    std::vector<int> at;
    int word = 0;
    for (int a = 0; a < slot.argCount; ++a) {
        at.push_back(word);
        word += ArgWords(slot.args[a].kind);
    }
    return at;
}

// Gives -1 for a word that starts no argument, such as the second word of a far pointer. The
// callers compare the result with an argument index of 0 or more, so -1 fails their check.
int ArgAtWord(const SlotInfo& slot, int word) {
    const std::vector<int> at = ArgWordsOf(slot);
    for (int a = 0; a < slot.argCount; ++a) {
        if (at[a] == word) return a;
    }
    return -1;
}

// An out pointer is left out because what it points to is filled in by the call; its bytes are
// recorded with the result instead.
bool IsData(ArgKind kind) {
    return IsFarPointer(kind) && !IsOutPointer(kind);
}

// The difference matters to ReadRecording: Cut ends the reading but keeps the records before it,
// while Wrong refuses the recording.
enum class Step { Whole, Cut, Wrong };

// One record from the cursor on: Whole, Cut (the file ends inside it) or Wrong (`why`).
Step ReadRecord(Cursor& in, Record* r, std::string* why) {
    // Each field is checked against the slot's own description before anything that depends on it
    // is read, so a bad count cannot set the size of what follows.
    uint8_t mark = 0, slot = 0, count = 0, copies = 0;
    if (!in.Byte(&mark)) return Step::Cut;
    if (mark != kCallMark) {
        *why = "expected a record's mark 'R' (52h), found " + std::to_string(mark);
        return Step::Wrong;
    }
    if (!in.Byte(&slot) || !in.Byte(&count) || !in.Byte(&copies)) return Step::Cut;
    // Must come before kSlots is indexed.
    if (slot >= kSlotCount) {
        *why = "there is no slot " + std::to_string(slot) + " (the slots are 0 to " +
               std::to_string(kSlotCount - 1) + ")";
        return Step::Wrong;
    }
    r->slot = &kSlots[slot];
    const SlotInfo& info = *r->slot;
    if (count != info.bytes / 2) {
        *why = std::string(info.name) + " takes " + std::to_string(info.bytes / 2) +
               " argument words, the record holds " + std::to_string(count);
        return Step::Wrong;
    }
    // A record carries at most one data copy, so one index is enough; -1 means that the slot reads
    // no data, and then the count of copies must be 0.
    int dataArg = -1;
    for (int a = 0; a < info.argCount; ++a) {
        if (IsData(info.args[a].kind)) dataArg = a;
    }
    if (copies != (dataArg >= 0 ? 1 : 0)) {
        *why = std::string(info.name) + " has " + (dataArg >= 0 ? "one data argument" : "no data") +
               ", the record holds " + std::to_string(copies) + " data copies";
        return Step::Wrong;
    }
    r->words.resize(count);
    for (uint16_t& w : r->words) {
        if (!in.Word(&w)) return Step::Cut;
    }
    if (copies == 1) {
        uint8_t word = 0, flags = 0;
        uint16_t length = 0;
        RecordedCopy copy;
        if (!in.Byte(&word) || !in.Byte(&flags) || !in.Word(&length) || !in.Dword(&copy.wanted))
            return Step::Cut;
        copy.arg = ArgAtWord(info, word);
        if (copy.arg != dataArg) {
            *why = "the data copy names argument word " + std::to_string(word) + ", not " +
                   info.args[dataArg].name + "'s";
            return Step::Wrong;
        }
        // Length, wanted size and flag must tell the same story. With 100 bytes wanted and 60 held
        // the cut flag must be set; with 60 and 60 it must be clear; more held than wanted is
        // wrong either way, as is any other flag bit.
        copy.cut = (flags & kCopyCut) != 0;
        if ((flags & ~kCopyCut) != 0 || copy.cut != (length < copy.wanted) ||
            length > copy.wanted) {
            *why = "the data copy's flags (" + std::to_string(flags) + "), length (" +
                   std::to_string(length) + ") and the bytes the slot reads (" +
                   std::to_string(copy.wanted) + ") disagree";
            return Step::Wrong;
        }
        if (!in.Bytes(length, &copy.bytes)) return Step::Cut;
        r->copy = std::move(copy);
    }
    uint8_t outCount = 0;
    if (!in.Byte(&mark)) return Step::Cut;
    if (mark != kResultMark) {
        *why = "expected the result's mark 'A' (41h), found " + std::to_string(mark);
        return Step::Wrong;
    }
    if (!in.Word(&r->ax) || !in.Word(&r->dx) || !in.Word(&r->flags) || !in.Byte(&outCount))
        return Step::Cut;
    // The out fields must come in argument order, one for each out pointer, so the loop below can
    // pair them off without searching.
    std::vector<int> outArgs;
    for (int a = 0; a < info.argCount; ++a) {
        if (IsOutPointer(info.args[a].kind)) outArgs.push_back(a);
    }
    if (outCount != outArgs.size()) {
        *why = std::string(info.name) + " has " + std::to_string(outArgs.size()) +
               " out fields, the record holds " + std::to_string(outCount);
        return Step::Wrong;
    }
    for (const int expected : outArgs) {
        uint8_t word = 0, length = 0;
        RecordedOut out;
        if (!in.Byte(&word) || !in.Byte(&length)) return Step::Cut;
        out.arg = ArgAtWord(info, word);
        // The length is fixed by the argument's kind and checked here, so the comparison in After
        // can rely on the size of the stored bytes.
        if (out.arg != expected || length != OutBytes(info.args[expected].kind)) {
            *why = "the out field at argument word " + std::to_string(word) + " of " +
                   std::to_string(length) + " bytes is not " + info.args[expected].name;
            return Step::Wrong;
        }
        if (!in.Bytes(length, &out.bytes)) return Step::Cut;
        r->outs.push_back(std::move(out));
    }
    return Step::Whole;
}

// The words passed in bring their own leading space.
std::string Plural(uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
}

// A copy as the script's literal that gives the same bytes: text where it is plain, a point
// list for whole pairs, hex bytes otherwise.
std::string LiteralOf(ArgKind kind, const RecordedCopy& copy) {
    const std::vector<uint8_t>& b = copy.bytes;
    // Printable ASCII without the quote and the backslash. Control bytes fail too, so a text
    // literal cannot break the script's line; such data falls through to hex.
    const auto plain = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (b[i] < 0x20 || b[i] > 0x7E || b[i] == '"' || b[i] == '\\') return false;
        }
        return true;
    };
    // The count byte must agree with the bytes held: 03 41 42 43 becomes "ABC". A copy cut short
    // of its count fails this test and is written as hex, which keeps the count as it was.
    if (kind == ArgKind::TextCounted && !b.empty() && b[0] + size_t{1} == b.size() &&
        plain(1, b.size()))
        return "\"" + std::string(b.begin() + 1, b.end()) + "\"";
    // Only the last byte may be zero, since plain refuses a zero within the text: 41 42 00 becomes
    // "AB".
    if (kind == ArgKind::TextZero && !b.empty() && b.back() == 0 && plain(0, b.size() - 1))
        return "\"" + std::string(b.begin(), b.end() - 1) + "\"";
    // Two signed words to a point, low byte first: FF FF 05 00 becomes [-1,5]. An empty list, or
    // one cut inside a point, goes on to hex.
    if (kind == ArgKind::Points && !b.empty() && b.size() % 4 == 0) {
        std::string s = "[";
        for (size_t i = 0; i < b.size(); i += 4) {
            const auto word = [&](size_t at) {
                return std::to_string(static_cast<int16_t>(b[at] | b[at + 1] << 8));
            };
            s += (i ? " " : "") + word(i) + "," + word(i + 2);
        }
        return s + "]";
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string s = "<";
    for (size_t i = 0; i < b.size(); ++i) {
        // A space after every 32 bytes breaks up long runs; an empty copy comes out as "<>".
        if (i > 0 && i % 32 == 0) s += ' ';
        s += kHex[b[i] >> 4];
        s += kHex[b[i] & 15];
    }
    return s + ">";
}

}  // namespace

bool LooksLikeRecording(std::span<const uint8_t> bytes) {
    return bytes.size() >= sizeof kRecordingTag &&
           std::memcmp(bytes.data(), kRecordingTag, sizeof kRecordingTag) == 0;
}

std::optional<Recording> ReadRecording(std::span<const uint8_t> bytes, RecordingError* error) {
    Cursor in(bytes);
    Recording rec;
    uint16_t headerBytes = 0;
    // Record 0 stands for the header, which is why the records are numbered from 1.
    const auto wrong = [&](uint64_t record, uint64_t at, std::string message) {
        *error = RecordingError{record, at, std::move(message)};
        return std::nullopt;
    };
    if (!LooksLikeRecording(bytes))
        return wrong(0, 0, "this is no recording: it does not begin with \"S4RC\"");
    // The fixed offsets in the messages below follow from this layout: version at byte 4, header
    // size at 6, host magic at 8, flags at 10 and the record count at 12.
    in.Seek(sizeof kRecordingTag);
    if (!in.Word(&rec.version)) return wrong(0, in.At(), "the recording ends inside its header");
    // Tested before the header size is read, so that a newer recording is reported as newer even
    // if its header has another length or ends early.
    if (rec.version > kRecordingVersion) {
        return wrong(0, 4,
                     "the recording is of version " + std::to_string(rec.version) +
                         ", newer than this sigma400 reads (" + std::to_string(kRecordingVersion) +
                         ")");
    }
    if (!in.Word(&headerBytes)) return wrong(0, in.At(), "the recording ends inside its header");
    if (rec.version == 0 || headerBytes != kRecordingHeaderBytes) {
        return wrong(0, rec.version == 0 ? 4 : 6,
                     "the header gives version " + std::to_string(rec.version) + " and " +
                         std::to_string(headerBytes) + " header bytes; version 1 has " +
                         std::to_string(kRecordingHeaderBytes));
    }
    if (!in.Word(&rec.hostMagic) || !in.Word(&rec.flags) || !in.Dword(&rec.counted))
        return wrong(0, in.At(), "the recording ends inside its header");
    // An unknown flag refuses the recording, since its meaning for the records cannot be known
    // here.
    if ((rec.flags & ~kRecordingCut) != 0)
        return wrong(0, 10,
                     "the header's flags hold " + std::to_string(rec.flags) +
                         ", of which only bit 0 (cut) is known");
    bool truncated = false;
    uint64_t truncatedAt = 0;
    // Ending with no byte left is a proper end, at a record's boundary; a single further byte
    // starts another record, which must then be complete.
    while (in.Left(1)) {
        Record r;
        r.number = rec.records.size() + 1;
        r.offset = in.At();
        std::string why;
        const Step step = ReadRecord(in, &r, &why);
        // The offset reported is where the record starts, not where the bad field lies.
        if (step == Step::Wrong) return wrong(r.number, r.offset, why);
        if (step == Step::Cut) {
            truncated = true;
            truncatedAt = r.offset;
            break;
        }
        rec.records.push_back(std::move(r));
    }
    const uint64_t whole = rec.records.size();
    if ((rec.flags & kRecordingCut) != 0) {
        rec.warnings.push_back("the recorder could not write after record " +
                               std::to_string(rec.counted) +
                               " (a full disk or a write error): the calls after it were made "
                               "but are not in the recording");
    }
    // Only one of these two is given: a file that ends inside a record mostly falls short of the
    // count as well, and the first message already says where it stops. With 7 whole records and a
    // count of 10, the second says that 7 of the 10 are there.
    if (truncated) {
        rec.warnings.push_back(
            "the recording ends inside record " + std::to_string(whole + 1) + " (at byte " +
            std::to_string(truncatedAt) + "): it is cut there, and its " +
            Plural(whole, " whole record is", " whole records are") + " replayed");
    } else if (whole < rec.counted) {
        rec.warnings.push_back("the recording holds " + Plural(whole, " record", " records") +
                               " of the " + std::to_string(rec.counted) +
                               " its header counts: it is cut after record " +
                               std::to_string(whole));
    }
    // More records than the header counts is no error: with a count of 10 and 12 whole records,
    // the last 2 are reported and still replayed. Nothing is said when the cut flag is set, as
    // that warning has already been given.
    if (!truncated && whole > rec.counted && (rec.flags & kRecordingCut) == 0) {
        rec.warnings.push_back("the last " +
                               Plural(whole - rec.counted, " record was", " records were") +
                               " written when the buffer filled, after the last CloseDisplay "
                               "or ReleaseBuffers: the program may have ended without them");
    }
    return rec;
}

std::string FormatRecordingError(const RecordingError& error) {
    return (error.record == 0 ? std::string("the header")
                              : "record " + std::to_string(error.record)) +
           " at byte " + std::to_string(error.offset) + ": " + error.message;
}

// Record n must land on line n, because RecordingCheck finds the record by the call's line. A
// heading, a blank line or a skipped record would shift every later comparison.
std::string RecordingScript(const Recording& recording) {
    std::string s;
    for (const Record& r : recording.records) {
        const SlotInfo& slot = *r.slot;
        s += slot.name;
        const std::vector<int> at = ArgWordsOf(slot);
        for (int a = 0; a < slot.argCount; ++a) {
            const ArgKind kind = slot.args[a].kind;
            // The script line leaves out pointers away, so its arguments can be fewer than the
            // slot's.
            if (IsOutPointer(kind)) continue;
            s += ' ';
            if (IsData(kind)) {
                // The copy is present here: ReadRecord refuses a record whose slot has a data
                // argument but which holds no copy.
                s += LiteralOf(kind, *r.copy);
            } else if (kind == ArgKind::SignedWord) {
                // The same stored word reads differently by kind: FFFFh is written as -1 for a
                // signed argument and as 65535 otherwise.
                s += std::to_string(static_cast<int16_t>(r.words[at[a]]));
            } else {
                s += std::to_string(r.words[at[a]]);
            }
        }
        s += "  # record " + std::to_string(r.number);
        if (r.copy && r.copy->cut) {
            s += ": " + std::string(slot.args[r.copy->arg].name) + " reads " +
                 std::to_string(r.copy->wanted) + " bytes, of which the recording holds " +
                 std::to_string(r.copy->bytes.size()) + " (past its segment's end)";
        }
        s += '\n';
    }
    return s;
}

bool DiffersByNature(const ArgInfo& arg) {
    // A segment DOS chose: where the ScratchBuffer landed in this machine's memory.
    return std::strcmp(arg.name, "scratchSegmentOut") == 0;
}

// Lines count from 1 and records are stored from 0. A line beyond the records, or one that calls
// another slot than its record, gives null, and the callers then compare nothing.
const Record* RecordingCheck::RecordOf(const ScriptCall& call) const {
    if (call.line < 1 || static_cast<size_t>(call.line) > recording_.records.size()) return nullptr;
    const Record& r = recording_.records[static_cast<size_t>(call.line) - 1];
    return r.slot == call.slot ? &r : nullptr;
}

void RecordingCheck::Differ(const ScriptCall& call, const char* field, unsigned recorded,
                            unsigned replayed) {
    ++differences_;
    messages_ << "[recording] line " << call.line << ' ' << call.slot->name << ' ' << field
              << ": recorded " << recorded << ", replayed " << replayed << '\n';
}

void RecordingCheck::After(const ScriptCall& call, const DriverState&, const CallOuts& outs) {
    const Record* r = RecordOf(call);
    if (!r) return;
    for (const RecordedOut& out : r->outs) {
        const ArgInfo& arg = call.slot->args[out.arg];
        // Skipped because its value depends on the memory layout of the machine, so a faithful
        // replay may still give another.
        if (DiffersByNature(arg)) continue;
        // The runner reports the byte, or the first word, an out field holds.
        const unsigned recorded =
            out.bytes.size() == 1 ? out.bytes[0] : unsigned(out.bytes[0] | out.bytes[1] << 8);
        if (recorded != outs.value[out.arg]) Differ(call, arg.name, recorded, outs.value[out.arg]);
    }
}

void RecordingCheck::Returned(const ScriptCall& call, const SlotResult& result) {
    const Record* r = RecordOf(call);
    if (!r) return;
    switch (call.slot->result) {
        case ResultKind::Byte:
            // A byte result is in AL, so AH is masked off: a recorded AX of 1205h agrees with a
            // replayed 5.
            if ((r->ax & 0xFF) != result.value) Differ(call, "result", r->ax & 0xFF, result.value);
            break;
        case ResultKind::Word:
            if (r->ax != result.value) Differ(call, "result", r->ax, result.value);
            break;
        case ResultKind::Far:
            // The offset only: the segment (DX) is where DOS put the buffer.
            if (r->ax != result.pointer.offset)
                Differ(call, "result offset", r->ax, result.pointer.offset);
            break;
        // A slot without a result leaves nothing meaningful in AX, so the recorded registers are
        // not compared.
        case ResultKind::None:
            break;
    }
}

}  // namespace sigma400::host
