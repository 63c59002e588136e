// The native engine: the driver compiled for this machine, reached through Driver::FarCall.
#include "frame/image.h"
#include "host/engines/engine.h"

namespace sigma400::host {

namespace {

// Holds no driver until Load makes one for the given segment; calls and state reads then go to
// that object, which works on the same machine as the host. A second Load replaces the driver
// object.
class NativeEngine final : public Engine {
  public:
    explicit NativeEngine(Machine& machine) : machine_(machine) {}

    uint16_t ResidentParagraphs() const override { return kResidentParagraphs; }

    void Load(uint16_t segment) override {
        WriteDriverImage(machine_.memory, segment);
        driver_ = std::make_unique<Driver>(machine_, segment);
    }

    CallStatus FarCall(FarPtr target, const uint16_t* words, size_t count, ResultKind,
                       SlotResult* result, std::string* why) override {
        // Before Load there is no driver, so a call is refused just like one to an unknown target.
        if (driver_ && driver_->FarCall(target, words, count, result)) return CallStatus::Done;
        *why = "no entry point of the driver";
        return CallStatus::Refused;
    }

    // Call only after Load: driver_ is dereferenced here without the null test FarCall makes.
    DriverState State() const override { return driver_->State(); }

    Driver* NativeDriver() override { return driver_.get(); }

  private:
    Machine& machine_;
    std::unique_ptr<Driver> driver_;
};

}  // namespace

std::unique_ptr<Engine> MakeNativeEngine(Machine& machine) {
    return std::make_unique<NativeEngine>(machine);
}

}  // namespace sigma400::host
