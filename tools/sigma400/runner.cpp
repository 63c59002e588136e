/*
 * Runs the calls of a script against the driver image inside an emulated machine and reports the
 * results as JSON lines. Run sets up the machine, takes two blocks of its memory, one for call
 * data and one for the image, and lets Host call the load entry. Only then can calls follow,
 * because Load reads the table that gives Call its targets. Each call is laid out in memory, made
 * through the driver and reported before the next one is fetched. A run that gets past its set-up
 * and reads its calls to the end, or is refused by the driver, hands the session to the caller.
 */
#include "runner.h"

#include <algorithm>

#include "call_data.h"
#include "frame/image.h"
#include "json_lines.h"
#include "run_messages.h"

namespace sigma400::cli {

namespace {

// Moves what the driver printed through DOS to `console`, with DOS line ends made plain.
bool FlushConsole(Dos& dos, std::ostream& console) {
    // The text is copied with its length before ClearConsole empties the source. Only a return
    // directly before a line feed is dropped: "A\r\nB\r" becomes "A\nB\r".
    const size_t n = dos.ConsoleLength();
    if (n == 0) return false;
    std::string text(dos.Console(), n);
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    console << plain;
    console.flush();
    dos.ClearConsole();
    return true;
}

// Plays the program that loads the driver: Load once, then Call for each script call. It keeps
// references only, so the session, the JSON writer and the console stream must outlive it.
class Host {
  public:
    Host(Session& session, JsonLines& json, std::ostream& console, bool report)
        : s_(session),
          mem_(session.machine->memory),
          json_(json),
          console_(console),
          report_(report) {}

    // Returns false (with `error`) when the driver refuses the load.
    bool Load(uint16_t hostMagic, std::string* error) {
        const FarPtr hs{s_.dataSegment, kHandshakeOffset};
        // The fill comes before hostMagic is stored, or it would overwrite it. Fields the driver
        // leaves alone keep the fill value and are reported that way.
        for (uint16_t i = 0; i < 10; ++i) mem_.WriteByte(Advance(hs, i), kOutFill);
        mem_.WriteWord(Advance(hs, 6), hostMagic);
        const uint16_t words[2] = {hs.segment, hs.offset};
        SlotResult r;
        if (!s_.driver->FarCall(FarPtr{s_.imageSegment, 0}, words, 2, &r)) {
            *error = "the driver image refused the call of its load entry";
            return false;
        }
        const bool printed = Console();
        // The record holds the offset at byte 2 and the segment at byte 4, the usual order of a
        // far pointer in memory, while FarPtr takes the segment first.
        table_ = FarPtr{mem_.ReadWord(Advance(hs, 4)), mem_.ReadWord(Advance(hs, 2))};
        // A host copies the table once, right after the load.
        for (int n = 0; n < kSlotCount; ++n)
            entries_[n] = mem_.ReadWord(Advance(table_, static_cast<uint16_t>(2 * n)));
        if (report_) {
            json_.Begin();
            // The load belongs to no line of the script, hence 0.
            json_.Int("line", 0);
            json_.Text("slot", "LoadEntry");
            json_.Int("result", r.value);
            json_.Int("interfaceCode", mem_.ReadWord(hs));
            json_.Pointer("entryTable", table_);
            json_.Int("colourCount", mem_.ReadWord(Advance(hs, 8)));
            json_.Bool("signOnPrinted", printed);
            json_.End();
        }
        return true;
    }

    // Places the arguments, makes the far call and reports the result. It returns false with a
    // message only when the driver does not accept the target address. The arguments must match
    // the slot, as nothing is checked here.
    bool Call(const ScriptCall& call, std::string* error) {
        const SlotInfo& slot = *call.slot;
        const CallLayout layout = LayOutCall(slot, call.args);
        // Fresh data: whatever the previous call placed or the driver wrote is cleared.
        const uint32_t used = std::max(used_, layout.end);
        FillBytes(mem_, FarPtr{s_.dataSegment, kCallDataOffset}, used - kCallDataOffset, 0);
        used_ = layout.end;
        FillBytes(mem_, FarPtr{kLargeDataSegment, 0}, std::max(largeUsed_, layout.largeEnd), 0);
        largeUsed_ = layout.largeEnd;

        // A plain word takes one entry and a pointer two, so the arguments of a slot must fit in
        // 16 words.
        uint16_t words[16];
        size_t count = 0;
        // Counts script arguments separately from slot arguments, because a script gives no value
        // for an out pointer. With word, out byte, word, the slot index runs 0, 1, 2 and the
        // script index only 0, 1.
        size_t script = 0;
        for (int a = 0; a < slot.argCount; ++a) {
            const ArgKind kind = slot.args[a].kind;
            const FarPtr at{layout.large[a] ? kLargeDataSegment : s_.dataSegment,
                            layout.offsets[a]};
            if (IsOutPointer(kind)) {
                // Filled with a known value, so a result the driver did not write shows up as that
                // fill and not as data from an earlier call.
                FillBytes(mem_, at, static_cast<uint32_t>(OutBytes(kind)), kOutFill);
            } else {
                const ScriptArg& arg = call.args[script++];
                if (!IsFarPointer(kind)) {
                    words[count++] = arg.word;
                    continue;
                }
                PlaceBytes(mem_, at, arg.Data());
            }
            words[count++] = at.segment;  // a far pointer: segment pushed first
            words[count++] = at.offset;
        }

        SlotResult r;
        // Uses the offsets copied during Load, so a later change to the table in memory has no
        // effect on calls.
        const FarPtr target{table_.segment, entries_[slot.number]};
        if (!s_.driver->FarCall(target, words, count, &r)) {
            *error = "line " + std::to_string(call.line) + ": the EntryTable's entry for " +
                     slot.name + " (" + std::to_string(target.segment) + ":" +
                     std::to_string(target.offset) + ") is no entry point of the driver";
            return false;
        }
        // What the call printed goes out before its own JSON line.
        Console();
        if (report_) Report(call, layout, r);
        return true;
    }

  private:
    // What the driver printed, after the JSON lines before it (they may share a stream).
    bool Console() {
        if (s_.machine->dos.ConsoleLength() == 0) return false;
        // The JSON lines of earlier calls must leave first, or the printed text would overtake
        // them on a shared stream.
        json_.Flush();
        return FlushConsole(s_.machine->dos, console_);
    }

    void Report(const ScriptCall& call, const CallLayout& layout, const SlotResult& r) {
        const SlotInfo& slot = *call.slot;
        // A call with neither a result nor an out pointer gets no line, so the output can hold
        // fewer lines than the script has calls.
        if (r.kind == ResultKind::None && !HasOutPointer(slot)) return;  // nothing to report
        json_.Begin();
        json_.Int("line", call.line);
        json_.Text("slot", slot.name);
        switch (r.kind) {
            case ResultKind::None:
                break;
            case ResultKind::Byte:
                // Only the low byte counts: a value of 0x1234 is reported as 52, which is 0x34.
                json_.Int("result", r.value & 0xFF);
                break;
            case ResultKind::Word:
                json_.Int("result", r.value);
                break;
            case ResultKind::Far:
                json_.Pointer("result", r.pointer);
                break;
        }
        // The status byte first, then the words, then the descriptor.
        for (ArgKind kind : {ArgKind::OutByte, ArgKind::OutWord, ArgKind::OutDescriptor}) {
            // One pass over the arguments for each kind, so the keys come out grouped by kind and,
            // within a kind, in the order of the slot.
            for (int a = 0; a < slot.argCount; ++a) {
                if (slot.args[a].kind != kind) continue;
                // Results are read from the ordinary data segment, so an out argument must not be
                // laid out in the large one.
                const FarPtr at{s_.dataSegment, layout.offsets[a]};
                if (kind == ArgKind::OutByte) {
                    json_.Int(slot.args[a].name, mem_.ReadByte(at));
                } else if (kind == ArgKind::OutWord) {
                    json_.Int(slot.args[a].name, mem_.ReadWord(at));
                } else {
                    json_.Open(slot.args[a].name);
                    json_.Int("offset", mem_.ReadWord(at));
                    json_.Int("segment", mem_.ReadWord(Advance(at, 2)));
                    json_.Int("bytesPerRow", mem_.ReadWord(Advance(at, 4)));
                    json_.Close();
                }
            }
        }
        json_.End();
    }

    static bool HasOutPointer(const SlotInfo& slot) {
        for (int a = 0; a < slot.argCount; ++a) {
            if (IsOutPointer(slot.args[a].kind)) return true;
        }
        return false;
    }

    Session& s_;
    HostMemory& mem_;
    JsonLines& json_;
    std::ostream& console_;
    bool report_;
    // Set by Load and read by each Call; before Load they hold zeros.
    FarPtr table_{};
    uint16_t entries_[kSlotCount] = {};
    uint32_t used_ = kCallDataOffset;  // end of what the previous call placed
    uint32_t largeUsed_ = 0;           // the same in the large data segment
};

}  // namespace

namespace {

// The calls of a script in memory.
class ScriptCalls final : public CallSource {
  public:
    // Keeps a reference, and Next returns pointers into the script, so the script must outlive
    // this object.
    explicit ScriptCalls(const Script& script) : script_(script) {}
    const ScriptCall* Next(std::string*) override {
        // Null marks the end. The error string is left untouched, which tells Run that the calls
        // were read completely.
        return next_ < script_.calls.size() ? &script_.calls[next_++] : nullptr;
    }

  private:
    const Script& script_;
    size_t next_ = 0;
};

}  // namespace

RunResult Run(const Script& script, const RunOptions& options, std::ostream& json,
              std::ostream& console) {
    // The whole script is checked before the machine is built, so a bad call on its last line
    // means that none of the calls is made.
    for (const ScriptCall& call : script.calls) {
        if (!Runnable(call)) {
            RunResult result;
            result.status = 2;
            result.error = "line " + std::to_string(call.line) +
                           ": the call does not match its slot's arguments";
            return result;
        }
    }
    ScriptCalls calls(script);
    return Run(calls, options, json, console);
}

// Status 2 means the run could not be set up or its calls could not be read to the end, and status
// 1 that the driver refused a call; only the latter still returns the session. Unlike the overload
// for a Script, this one does not put the calls through Runnable, so the source must deliver calls
// that match their slots.
RunResult Run(CallSource& calls, const RunOptions& options, std::ostream& json,
              std::ostream& console) {
    RunResult result;
    if (options.conventionalKb < kMinConventionalKb ||
        options.conventionalKb > kMaxConventionalKb) {
        result.status = 2;
        result.error = "conventional memory of " + std::to_string(options.conventionalKb) +
                       " KB is outside " + std::to_string(kMinConventionalKb) + " to " +
                       std::to_string(kMaxConventionalKb) + " KB";
        return result;
    }
    // On the heap, so that ownership can move to the result while the references Host holds stay
    // valid.
    auto session = std::make_unique<Session>();
    MachineConfig config;
    config.conventionalKb = options.conventionalKb;
    session->machine = std::make_unique<Machine>(config);
    Dos& dos = session->machine->dos;

    // The data block must be taken first: the image may ask for all free memory, which would leave
    // nothing for the call data.
    const DosResult data = dos.Allocate(kRunnerDataParagraphs);
    // A 0xA55A host loads the image into a block of exactly the resident size; any other
    // gives it all free memory, as DOS does for a program, and the load entry shrinks it.
    const uint16_t imageParagraphs =
        options.hostMagic == kQuietHostMagic ? kResidentParagraphs : dos.LargestFree();
    // The image block is requested only if the data block was granted and the size is at least the
    // resident one, which matters when LargestFree chose it.
    const DosResult image = data.ok && imageParagraphs >= kResidentParagraphs
                                ? dos.Allocate(imageParagraphs)
                                : DosResult{};
    if (!data.ok || !image.ok) {
        result.status = 2;
        result.error = ConventionalMemoryRefusal(config);
        return result;
    }
    session->dataSegment = data.segment;
    session->imageSegment = image.segment;
    // The image has to be in memory before Load, whose first far call goes to offset 0 of this
    // segment.
    WriteDriverImage(session->machine->memory, image.segment);
    session->driver = std::make_unique<Driver>(*session->machine, image.segment);

    JsonLines lines(json);
    Host host(*session, lines, console, options.reportCalls);
    std::string error;
    bool ok = host.Load(options.hostMagic, &error);
    // Ends in one of three ways: the source has no more calls, the source fails, or the driver
    // refuses. In the first two ok stays true, and only a failing source leaves a text in error.
    while (ok) {
        const ScriptCall* call = calls.Next(&error);
        if (!call) break;
        ok = host.Call(*call, &error);
    }
    // Done before the returns below, so the lines of the calls already made go out even when the
    // run ends early.
    lines.Flush();
    if (!error.empty() && ok) {
        result.status = 2;  // the calls could not be read to the end
        result.error = error;
        return result;
    }
    if (!ok) {
        result.status = 1;
        result.error = error;
    }
    // Also done after a refusal with status 1, so the caller can still look at the machine as the
    // last call left it.
    result.session = std::move(session);
    return result;
}

}  // namespace sigma400::cli
