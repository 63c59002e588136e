/*
 * Builds a machine with a runner data block and a driver image in it, far-calls the load entry,
 * and makes the script's calls through a copy of the table of entries which that load hands back.
 * RunCalls drives it: OpenSession, then Host::Load, then Host::Call for what the source yields,
 * until the end, an error or the call limit. LoadDriver and CallSlot do the far calls and share
 * the Session, whose faulted flag later decides the outcome. Printed text is captured apart from
 * the JSON lines, so that the two keep their order on a shared stream.
 */
#include "host/run/runner.h"

#include <algorithm>
#include <span>
#include <utility>

#include "host/files/write_sink.h"
#include "host/run/json_lines.h"
#include "host/run/run_messages.h"
#include "host/run/state_fields.h"
#include "host/script/call_data.h"

namespace sigma400::host {

namespace {

// Moves what the driver printed through DOS to `console`, with DOS line ends made plain.
bool FlushConsole(Dos& dos, std::ostream& console) {
    const size_t n = dos.ConsoleLength();
    if (n == 0) return false;
    std::string text(dos.Console(), n);
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR or one
        // at the very end stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    console << plain;
    console.flush();
    // Emptied once copied, so that the next flush finds only newer text. The result tells whether
    // there was text, which the load reports as signOnPrinted.
    dos.ClearConsole();
    return true;
}

// A stream's bytes kept in a string, cheap to ask whether any came.
class TextCapture final : public WriteSink {
  public:
    bool Empty() const { return text_.empty(); }
    // Leaves the string empty, so text is handed out once and Empty() holds again until the driver
    // prints more.
    std::string Take() { return std::exchange(text_, std::string()); }

  protected:
    std::streamsize Put(const char* s, std::streamsize n) override {
        text_.append(s, static_cast<size_t>(n));
        return n;
    }

  private:
    std::string text_;
};

// Places a call's arguments in the machine's memory, makes the call and reports it. It keeps
// references to the session, the JSON lines and the console, so these must outlive it; the
// observer may be null. The extents of the last call's data carry over to the next, which clears
// them.
class Host {
  public:
    Host(Session& session, JsonLines& json, std::ostream& console, bool report,
         CallObserver* observer)
        : s_(session),
          mem_(session.machine->memory),
          json_(json),
          console_(console),
          report_(report),
          observer_(observer) {}

    // Returns false (with `error`) when the driver refuses the load.
    bool Load(uint16_t hostMagic, std::string* error) {
        LoadInfo info;
        const bool loaded = LoadDriver(s_, hostMagic, printed_, &info, error);
        // Comes before the report, so the sign-on text stands ahead of the load's JSON line when
        // both share a stream.
        Console();
        if (!loaded) return false;
        if (report_) {
            json_.Begin();
            json_.Int("line", 0);
            json_.Text("slot", "LoadEntry");
            json_.Int("result", info.result);
            json_.Int("interfaceCode", info.interfaceCode);
            json_.Pointer("entryTable", info.entryTable);
            json_.Int("colourCount", info.colourCount);
            json_.Bool("signOnPrinted", info.signOnPrinted);
            if (s_.engine->CountsInstructions())
                json_.Int("instructions", static_cast<int64_t>(s_.engine->LastInstructions()));
            json_.End();
        }
        return true;
    }

    // Clears the old data, places the arguments while gathering their words in push order, then
    // calls, prints, notifies the observer and reports. A call that fails returns early: the
    // observer has seen Before but gets no After or Returned, and no JSON line is written.
    bool Call(const ScriptCall& call, std::string* error) {
        const SlotInfo& slot = *call.slot;
        const CallLayout layout = LayOutCall(slot, call.args);
        // Fresh data: whatever the previous call placed or the driver wrote is cleared.
        const uint32_t used = std::max(used_, layout.end);
        // Clears up to the further of the two ends: if the last call's data ran 40 bytes past
        // kCallDataOffset and this one's runs 10, all 40 are zeroed.
        mem_.FillBytes(FarPtr{s_.dataSegment, kCallDataOffset}, 0, used - kCallDataOffset);
        used_ = layout.end;
        // This segment's data starts at offset 0, so its end is also its length.
        mem_.FillBytes(FarPtr{kCallDataSegment, 0}, 0, std::max(literalUsed_, layout.literalEnd));
        literalUsed_ = layout.literalEnd;

        // Room for eight far pointers of two words each, matching the eight values in CallOuts; a
        // slot with more arguments needs both enlarged.
        uint16_t words[16];
        size_t count = 0;
        // Counts the script's own arguments, which leave out the out pointers: for a slot taking
        // word, out word, word, the third slot argument comes from call.args[1].
        size_t script = 0;
        for (int a = 0; a < slot.argCount; ++a) {
            const ArgKind kind = slot.args[a].kind;
            const FarPtr at{layout.literal[a] ? kCallDataSegment : s_.dataSegment,
                            layout.offsets[a]};
            if (IsOutPointer(kind)) {
                // A target the driver does not write then reads back as the fill pattern, not as
                // an earlier call's result.
                mem_.FillBytes(at, kOutFill, static_cast<uint32_t>(OutBytes(kind)));
            } else {
                const ScriptArg& arg = call.args[script++];
                if (!IsFarPointer(kind)) {
                    // A plain word is passed by value: it needs no memory and skips the pointer
                    // words below.
                    words[count++] = arg.word;
                    continue;
                }
                const std::span<const uint8_t> bytes = arg.Data();
                mem_.WriteBytes(at, bytes.data(), static_cast<uint32_t>(bytes.size()));
            }
            // The x86 stack grows down, so the offset, pushed last, ends at the lower address,
            // where the processor expects it in a far pointer.
            words[count++] = at.segment;  // a far pointer: segment pushed first
            words[count++] = at.offset;
        }

        // The arguments are already in memory here, and the state is the one the driver is about
        // to start from.
        if (observer_) observer_->Before(call, DriverStateOf(s_));
        SlotResult r;
        const bool called = CallSlot(s_, slot.number, words, count, printed_, &r, error);
        Console();
        if (!called) {
            *error = "line " + std::to_string(call.line) + ": " + *error;
            return false;
        }
        if (observer_) {
            // Out values are read now because the next Call clears the area they lie in.
            observer_->After(call, DriverStateOf(s_), Outs(slot, layout));
            observer_->Returned(call, r);
        }
        if (report_) Report(call, layout, r);
        return true;
    }

  private:
    // What the driver printed goes to the console after the JSON lines before it, which may
    // share its stream.
    void Console() {
        // A silent call leaves the JSON in its buffer; flushing after each call would give up the
        // large writes.
        if (printedText_.Empty()) return;
        json_.Flush();
        console_ << printedText_.Take();
        console_.flush();
    }

    CallOuts Outs(const SlotInfo& slot, const CallLayout& layout) const {
        CallOuts outs;
        for (int a = 0; a < slot.argCount; ++a) {
            // Out values are read from the runner's data segment, here and in Report, so the
            // layout must never mark an out argument as a literal.
            const FarPtr at{s_.dataSegment, layout.offsets[a]};
            if (slot.args[a].kind == ArgKind::OutByte) outs.value[a] = mem_.ReadByte(at);
            if (slot.args[a].kind == ArgKind::OutWord) outs.value[a] = mem_.ReadWord(at);
        }
        return outs;
    }

    void Report(const ScriptCall& call, const CallLayout& layout, const SlotResult& r) {
        const SlotInfo& slot = *call.slot;
        // Counting asks for a line for every call, with or without a result.
        const bool counted = s_.engine->CountsInstructions();
        // Without instruction counting, a call that gives nothing back gets no line, so there can
        // be fewer JSON lines than calls.
        if (!counted && r.kind == ResultKind::None && !HasOutPointer(slot)) return;
        json_.Begin();
        json_.Int("line", call.line);
        json_.Text("slot", slot.name);
        switch (r.kind) {
            case ResultKind::None:
                break;
            case ResultKind::Byte:  // its byte alone, as CallSlot keeps it
            case ResultKind::Word:
                json_.Int("result", r.value);
                break;
            case ResultKind::Far:
                json_.Pointer("result", r.pointer);
                break;
        }
        // The status byte first, then the words, then the descriptor.
        for (ArgKind kind : {ArgKind::OutByte, ArgKind::OutWord, ArgKind::OutDescriptor}) {
            // One pass over the arguments for each kind: out arguments declared word a, byte b,
            // word c are written as b, a, c.
            for (int a = 0; a < slot.argCount; ++a) {
                if (slot.args[a].kind != kind) continue;
                const FarPtr at{s_.dataSegment, layout.offsets[a]};
                if (kind == ArgKind::OutByte) {
                    json_.Int(slot.args[a].name, mem_.ReadByte(at));
                } else if (kind == ArgKind::OutWord) {
                    json_.Int(slot.args[a].name, mem_.ReadWord(at));
                } else {
                    json_.Open(slot.args[a].name);
                    // The descriptor is three words in memory: a far pointer, offset before
                    // segment, then the row length at +4.
                    json_.Int("offset", mem_.ReadWord(at));
                    json_.Int("segment", mem_.ReadWord(Advance(at, 2)));
                    json_.Int("bytesPerRow", mem_.ReadWord(Advance(at, 4)));
                    json_.Close();
                }
            }
        }
        if (counted) json_.Int("instructions", static_cast<int64_t>(s_.engine->LastInstructions()));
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
    TextCapture printedText_;  // what the driver printed during the current call
    // Must stay declared after printedText_: members are built in order and destroyed in reverse,
    // so the stream never outlives the buffer it writes to.
    std::ostream printed_{&printedText_};
    bool report_;
    CallObserver* observer_;
    // Starting at the base of the area makes the first call clear just its own extent.
    uint32_t used_ = kCallDataOffset;  // end of what the previous call placed
    uint32_t literalUsed_ = 0;         // the same in the call data segment
};

}  // namespace

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Ran:
            return "Ran";
        case RunOutcome::BadRequest:
            return "BadRequest";
        case RunOutcome::ScriptUnreadable:
            return "ScriptUnreadable";
        case RunOutcome::ScriptErrors:
            return "ScriptErrors";
        case RunOutcome::ScriptChanged:
            return "ScriptChanged";
        case RunOutcome::NoEngine:
            return "NoEngine";
        case RunOutcome::NoRoom:
            return "NoRoom";
        case RunOutcome::DriverRefused:
            return "DriverRefused";
        case RunOutcome::DriverFault:
            return "DriverFault";
        case RunOutcome::OutputsFailed:
            return "OutputsFailed";
        case RunOutcome::HostLimits:
            return "HostLimits";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new outcome lacks a name.
    return "?";
}

DriverState DriverStateOf(const Session& session) {
    return session.engine->State();
}

ReportedState ReportedStateOf(const Session& session) {
    // The mode and page come from the machine's BIOS at this moment, not from the driver's own
    // record of them.
    return ReportedState{DriverStateOf(session), session.machine->bios.GetMode()};
}

// The session goes into the result only at the very end, so a null session is how RunCalls knows
// that opening failed, with outcome and error already set.
RunResult OpenSession(const RunOptions& options) {
    RunResult result;
    // Both limits are themselves accepted: 1 and 640 pass, 0 and 641 are refused before a machine
    // is built.
    if (options.conventionalKb < kMinConventionalKb ||
        options.conventionalKb > kMaxConventionalKb) {
        result.outcome = RunOutcome::BadRequest;
        result.error = "conventional memory of " + std::to_string(options.conventionalKb) +
                       " KB is outside " + std::to_string(kMinConventionalKb) + " to " +
                       std::to_string(kMaxConventionalKb) + " KB";
        return result;
    }
    auto session = std::make_unique<Session>();
    MachineConfig config;
    config.conventionalKb = options.conventionalKb;
    if (!options.card) config.cardSupport = CardSupport{false, false};
    config.hostMemory = options.hostMemory;
    // Lives on the heap, so the machine that MakeEngine gets by reference keeps its address when
    // the session moves into the result.
    session->machine = std::make_unique<Machine>(config);
    Dos& dos = session->machine->dos;
    std::string why;
    session->engine = MakeEngine(options.engine, *session->machine, &why);
    if (!session->engine) {
        result.outcome = RunOutcome::NoEngine;
        result.error = why;
        return result;
    }
    const uint16_t resident = session->engine->ResidentParagraphs();

    // Allocated before the image, so that LargestFree below measures what remains once the runner
    // has its data.
    const DosResult data = dos.Allocate(kRunnerDataParagraphs);
    // A 0xA55A host loads the image into a block of exactly the resident size; any other
    // gives it all free memory, as DOS does for a program, and the load entry shrinks it.
    const uint16_t imageParagraphs =
        options.hostMagic == kQuietHostMagic ? resident : dos.LargestFree();
    // The image block is requested only if it can hold the resident part: with 1000 paragraphs
    // resident and 900 free, nothing is allocated and the run ends NoRoom. This counts on a
    // default DosResult being not ok.
    const DosResult image =
        data.ok && imageParagraphs >= resident ? dos.Allocate(imageParagraphs) : DosResult{};
    if (!data.ok || !image.ok) {
        result.outcome = RunOutcome::NoRoom;
        result.error = ConventionalMemoryRefusal(config, resident);
        return result;
    }
    session->dataSegment = data.segment;
    session->imageSegment = image.segment;
    session->engine->Load(image.segment);
    session->driver = session->engine->NativeDriver();
    result.session = std::move(session);
    return result;
}

bool LoadDriver(Session& session, uint16_t hostMagic, std::ostream& console, LoadInfo* info,
                std::string* error) {
    HostMemory& mem = session.machine->memory;
    const FarPtr hs{session.dataSegment, kHandshakeOffset};
    // The fill covers the whole record, so it must come before the host magic is written or it
    // would wipe it.
    mem.FillBytes(hs, kOutFill, kHandshakeBytes);
    mem.WriteWord(Advance(hs, kHandshakeHostMagic), hostMagic);
    const uint16_t words[2] = {hs.segment, hs.offset};
    SlotResult r;
    std::string why;
    const CallStatus status = session.engine->FarCall(FarPtr{session.imageSegment, 0}, words, 2,
                                                      ResultKind::Word, &r, &why);
    if (status != CallStatus::Done) {
        // Only a fault sets the flag; another status counts as a refusal. RunCalls turns the
        // difference into DriverFault or DriverRefused.
        session.faulted = status == CallStatus::Fault;
        *error = session.faulted ? "line 0: LoadEntry failed inside the driver image: " + why
                                 : "the driver image refused the call of its load entry";
        return false;
    }
    info->signOnPrinted = FlushConsole(session.machine->dos, console);
    info->result = r.value;
    info->interfaceCode = mem.ReadWord(Advance(hs, kHandshakeInterfaceCode));
    info->entryTable = FarPtr{mem.ReadWord(Advance(hs, kHandshakeSegment)),
                              mem.ReadWord(Advance(hs, kHandshakeEntryTable))};
    info->colourCount = mem.ReadWord(Advance(hs, kHandshakeColourCount));
    // A host copies the table once, right after the load.
    session.entryTable = info->entryTable;
    for (int n = 0; n < kSlotCount; ++n) {
        // Table entries are single words, so the one for slot 3 lies 6 bytes into the table.
        session.entries[n] =
            mem.ReadWord(Advance(session.entryTable, static_cast<uint16_t>(2 * n)));
    }
    session.loaded = true;
    return true;
}

bool CallSlot(Session& session, int slot, const uint16_t* words, size_t count,
              std::ostream& console, SlotResult* r, std::string* error) {
    // An entry is an offset within the table's own segment: with the table in segment 0x2000, an
    // entry of 0x0345 means 2000:0345. It takes a successful LoadDriver first, and a slot from 0
    // to kSlotCount - 1.
    const FarPtr target{session.entryTable.segment, session.entries[slot]};
    std::string why;
    const CallStatus status =
        session.engine->FarCall(target, words, count, kSlots[slot].result, r, &why);
    if (status == CallStatus::Fault) {
        session.faulted = true;
        *error = std::string(kSlots[slot].name) + " failed inside the driver image: " + why;
        return false;
    }
    if (status != CallStatus::Done) {
        *error = "the EntryTable's entry for " + std::string(kSlots[slot].name) + " (" +
                 std::to_string(target.segment) + ":" + std::to_string(target.offset) +
                 ") is no entry point of the driver";
        return false;
    }
    // The one place a byte result loses the rest of the register it came back in.
    if (r->kind == ResultKind::Byte) r->value &= 0xFF;
    FlushConsole(session.machine->dos, console);
    // Counts only calls that came back; one that was refused or failed has returned above.
    ++session.callsMade;
    return true;
}

RunResult RunCalls(CallSource& calls, const RunOptions& options, std::ostream& json,
                   std::ostream& console) {
    RunResult result = OpenSession(options);
    if (!result.session) return result;

    JsonLines lines(json);
    Host host(*result.session, lines, console, options.reportCalls, options.observer);
    std::string error;
    bool ok = host.Load(options.hostMagic, &error);
    // The limit leaves out the load: with 0 the driver is still loaded, but no slot is called. A
    // failed load skips the loop.
    for (size_t i = 0; ok && i < options.callLimit; ++i) {
        const ScriptCall* call = calls.Next(&error);
        // Null means the end or a failed read; whether error is still empty tells them apart after
        // the loop.
        if (!call) break;
        ok = host.Call(*call, &error);
    }
    // Lines of the calls already made reach the stream even when the run ends in an error.
    lines.Flush();
    // A message while ok holds can only come from calls.Next, since Load and Call set one only
    // when they return false.
    if (ok && !error.empty()) {
        // The calls could not be read to the end: nothing of the run is kept.
        result.outcome = RunOutcome::ScriptChanged;
        result.error = error;
        // The host still refers to this session, so it must not be used from here on.
        result.session.reset();
        return result;
    }
    if (!ok) {
        // Unlike a script that changed, a refused or failed call leaves the session in the result,
        // for the caller to inspect.
        result.outcome =
            result.session->faulted ? RunOutcome::DriverFault : RunOutcome::DriverRefused;
        result.error = error;
    }
    return result;
}

}  // namespace sigma400::host
