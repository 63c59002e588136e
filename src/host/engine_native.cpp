// The native engine: the driver compiled for this machine, reached through Driver::FarCall.
#include "frame/image.h"
#include "host/engine.h"
#include "host/engine_dosbox.h"
#include "host/engine_x86.h"

namespace sigma400::host {

namespace {

// Holds the machine by reference, so the machine must outlive the engine. There is no driver until
// Load has run.
class NativeEngine final : public Engine {
  public:
    explicit NativeEngine(Machine& machine) : machine_(machine) {}

    uint16_t ResidentParagraphs() const override { return kResidentParagraphs; }

    void Load(uint16_t segment) override {
        WriteDriverImage(machine_.memory, segment);
        // A second Load replaces the driver, and pointers from NativeDriver to the old one dangle.
        driver_ = std::make_unique<Driver>(machine_, segment);
    }

    // A call before Load is refused with the same reason as an unknown target.
    CallStatus FarCall(FarPtr target, const uint16_t* words, size_t count, ResultKind,
                       SlotResult* result, std::string* why) override {
        if (driver_ && driver_->FarCall(target, words, count, result)) return CallStatus::Done;
        *why = "no entry point of the driver";
        return CallStatus::Refused;
    }

    // Dereferences the driver unchecked, so Load must come first.
    DriverState State() const override { return driver_->State(); }

    // Null before Load; the engine keeps ownership.
    Driver* NativeDriver() override { return driver_.get(); }

  private:
    Machine& machine_;
    std::unique_ptr<Driver> driver_;
};

}  // namespace

// The native engine leaves why untouched; the replay engine can come back null with its reason
// there.
std::unique_ptr<Engine> MakeEngine(const EngineOptions& options, Machine& machine,
                                   std::string* why) {
    if (options.kind == EngineKind::Native) return std::make_unique<NativeEngine>(machine);
    if (options.kind == EngineKind::Dosbox) return MakeReplayEngine(options, machine, why);
    return MakeX86Engine(options, machine, why);
}

}  // namespace sigma400::host
