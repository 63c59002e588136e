/*
 * Maps handle numbers to live machines and keeps each thread's last error text. A handle is looked
 * up, not dereferenced, so a stale or invented one yields a status. Register takes ownership, Find
 * lends the machine, and Unregister gives ownership back.
 */
#include "handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace sigma400::lib {

namespace {

thread_local std::string lastError;

struct Registry {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::unique_ptr<Embedded>> live;
    // Starts at 1 because a number of 0 would become a NULL handle, which Look refuses.
    uintptr_t next = 1;  // handle numbers go up and are never given out twice
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: handles outlive statics
    return *registry;
}

// The live machine of `handle`, taken out of the registry into `removed` when asked.
Embedded* Look(sigma400_machine* handle, sigma400_status* status,
               std::unique_ptr<Embedded>* removed) {
    if (!handle) {
        *status = Fail(SIGMA400_ERROR_NULL_HANDLE, "the machine handle is NULL");
        return nullptr;
    }
    Registry& r = TheRegistry();
    // Guards the map only until return; the caller uses the machine unlocked, so no other thread
    // may unregister it meanwhile.
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.live.find(reinterpret_cast<uintptr_t>(handle));
    if (it == r.live.end()) {
        *status = Fail(SIGMA400_ERROR_INVALID_HANDLE,
                       "the machine handle names no live machine (destroyed, or never made)");
        return nullptr;
    }
    // Read before the move below, which empties the map's pointer but leaves the machine at the
    // same address.
    Embedded* machine = it->second.get();
    if (removed) {
        *removed = std::move(it->second);
        r.live.erase(it);
    }
    return machine;
}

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
    return lastError.c_str();
}

sigma400_machine* Register(std::unique_ptr<Embedded> machine) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    const uintptr_t number = r.next++;
    r.live.emplace(number, std::move(machine));
    return reinterpret_cast<sigma400_machine*>(number);
}

std::unique_ptr<Embedded> Unregister(sigma400_machine* handle, sigma400_status* status) {
    std::unique_ptr<Embedded> removed;
    // On failure `removed` stays empty, giving nullptr; *status is written only then.
    Look(handle, status, &removed);
    return removed;
}

Embedded* Find(sigma400_machine* handle, sigma400_status* status) {
    return Look(handle, status, nullptr);
}

}  // namespace sigma400::lib
