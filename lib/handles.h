// The C API's handles and its one way of failing. Every exported function runs its body
// through Guard, so that no exception crosses into C and every failure is a status with a
// message. A handle is a number that names a live object in its registry, never reused, so
// that a destroyed or made-up handle is refused instead of followed. Machines and cards are
// kept by the same registry, with the same locking (Registry below).
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>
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
    std::vector<host::RunError> errors;       // and the script's errors
    std::vector<sigma400_script_call> calls;  // the calls of the last script checked
};

// Sets the thread's last error and returns `status`.
sigma400_status Fail(sigma400_status status, std::string message);
sigma400_status Succeed();
const char* LastError();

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

// The live objects of one kind (T) by handle number (a Handle*). The registry's lock is held
// only to find, add or take out an entry; a call on an object holds the object's own lock,
// so that calls on different objects run side by side, calls on one object follow one
// another, and a destroy on another thread waits for the call under way before it frees
// the object.
template <typename T, typename Handle>
class Registry {
  public:
    // `what` names the kind in messages ("machine", "card").
    explicit Registry(const char* what) : what_(what) {}

    Handle* Add(std::unique_ptr<T> object) {
        auto entry = std::make_shared<Entry>();
        entry->object = std::move(object);
        std::lock_guard<std::mutex> hold(lock_);
        const uintptr_t number = next_++;  // numbers go up and are never given out twice
        live_.emplace(number, std::move(entry));
        return reinterpret_cast<Handle*>(number);
    }

    // Runs `body` on the live object of `handle`, under the object's lock.
    template <typename Body>
    sigma400_status On(Handle* handle, Body&& body) {
        std::shared_ptr<Entry> entry;
        if (const sigma400_status s = Look(handle, &entry, false)) return s;
        std::lock_guard<std::mutex> hold(entry->lock);
        return body(*entry->object);
    }

    // Takes the object of `handle` out of the registry and frees it once no call uses it.
    sigma400_status Remove(Handle* handle) {
        std::shared_ptr<Entry> entry;
        if (const sigma400_status s = Look(handle, &entry, true)) return s;
        std::unique_ptr<T> object;
        {
            std::lock_guard<std::mutex> hold(entry->lock);
            object = std::move(entry->object);
        }
        return SIGMA400_OK;
    }

  private:
    struct Entry {
        std::mutex lock;
        std::unique_ptr<T> object;
    };

    sigma400_status Look(Handle* handle, std::shared_ptr<Entry>* entry, bool take) {
        if (!handle) return Fail(SIGMA400_ERROR_NULL_HANDLE, "the " + what_ + " handle is NULL");
        std::lock_guard<std::mutex> hold(lock_);
        auto it = live_.find(reinterpret_cast<uintptr_t>(handle));
        if (it == live_.end()) {
            return Fail(SIGMA400_ERROR_INVALID_HANDLE, "the " + what_ + " handle names no live " +
                                                           what_ + " (destroyed, or never made)");
        }
        *entry = it->second;
        if (take) live_.erase(it);
        return SIGMA400_OK;
    }

    std::string what_;
    std::mutex lock_;
    std::unordered_map<uintptr_t, std::shared_ptr<Entry>> live_;
    uintptr_t next_ = 1;
};

// The machines' registry.
Registry<Embedded, sigma400_machine>& Machines();

// Guard for a function on a machine: the body gets the live machine.
template <typename Body>
sigma400_status OnMachine(sigma400_machine* handle, Body&& body) noexcept {
    return Guard([&]() -> sigma400_status { return Machines().On(handle, body); });
}

}  // namespace sigma400::lib
