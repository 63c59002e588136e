// The C API's handles and its one way of failing. Every exported function runs its body
// through Guard, so that no exception crosses into C and every failure is a status with a
// message; a handle is a number that names a live machine in the registry, never reused, so
// that a destroyed or made-up handle is refused instead of followed.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "host/run/runner.h"
#include "sigma400/sigma400.h"

namespace sigma400::lib {

// One machine as the library keeps it: the options it was made with and the session.
struct Embedded {
    host::RunOptions options;
    std::unique_ptr<host::Session> session;
    std::string stateJson;
    std::vector<uint8_t> png;
    std::string console;
    std::ostringstream consoleSink;  // what a slot call prints, before it joins `console`
    std::string output;    // the last script run's JSON lines (none when they were streamed)
    std::string messages;  // and what it wrote on its error stream
    std::vector<host::RunError> errors;  // and the script's errors
};

// Sets the thread's last error and returns `status`.
sigma400_status Fail(sigma400_status status, std::string message);
sigma400_status Succeed();
const char* LastError();

// Registers a new machine and hands back its handle.
sigma400_machine* Register(std::unique_ptr<Embedded> machine);
// Removes and returns the machine, or sets *status and returns nullptr.
std::unique_ptr<Embedded> Unregister(sigma400_machine* handle, sigma400_status* status);
// The live machine of `handle`, or nullptr with *status set.
Embedded* Find(sigma400_machine* handle, sigma400_status* status);

template <typename Body>
sigma400_status Guard(Body&& body) noexcept {
    try {
        const sigma400_status status = body();
        return status == SIGMA400_OK ? Succeed() : status;
    } catch (const std::bad_alloc&) {
        return Fail(SIGMA400_ERROR_NO_MEMORY, "the library could not allocate memory");
    } catch (const std::exception& e) {
        return Fail(SIGMA400_ERROR_INTERNAL,
                    std::string("a fault inside the library: ") + e.what());
    } catch (...) {
        return Fail(SIGMA400_ERROR_INTERNAL, "a fault inside the library");
    }
}

// Guard for a function on a machine: the body gets the live machine.
template <typename Body>
sigma400_status OnMachine(sigma400_machine* handle, Body&& body) noexcept {
    return Guard([&]() -> sigma400_status {
        sigma400_status status = SIGMA400_OK;
        Embedded* m = Find(handle, &status);
        return m ? body(*m) : status;
    });
}

}  // namespace sigma400::lib
