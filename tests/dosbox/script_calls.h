// A parsed script's calls handed to a run one at a time, as DosboxRun::Prepare reads them.
#pragma once

#include <string>

#include "host/runner.h"
#include "host/script.h"

namespace sigma400::cli {

class ScriptCallSource final : public CallSource {
  public:
    explicit ScriptCallSource(const Script& script) : script_(script) {}
    const ScriptCall* Next(std::string*) override {
        return next_ < script_.calls.size() ? &script_.calls[next_++] : nullptr;
    }

  private:
    const Script& script_;
    size_t next_ = 0;
};

}  // namespace sigma400::cli
