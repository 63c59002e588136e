/*
 * Holds a per-thread error text, which Fail sets and Succeed clears, and the process-wide machine
 * registry.
 */
#include "handles.h"

namespace sigma400::lib {

namespace {

thread_local std::string lastError;

}  // namespace

sigma400_status Fail(sigma400_status status, std::string message) {
    lastError = std::move(message);
    return status;
}

sigma400_status Succeed() {
    lastError.clear();
    return SIGMA400_OK;
}

const char* LastError() {
    // The pointer holds only until this thread's next Fail or Succeed.
    return lastError.c_str();
}

Registry<Embedded, sigma400_machine>& Machines() {
    // Never destroyed: handles outlive statics.
    static auto* machines = new Registry<Embedded, sigma400_machine>("machine");
    return *machines;
}

}  // namespace sigma400::lib
