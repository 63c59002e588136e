// Helpers for tests of the C API: a machine that is destroyed at the end of its scope, and
// slot calls by name whose data the helper places in the host's data area, as a host does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sigma400/sigma400.h"

namespace sigma400::lib::test {

struct Machine {
    sigma400_machine* m = nullptr;
    explicit Machine(const sigma400_options* options = nullptr, bool load = true) {
        EXPECT_EQ(sigma400_create(options, &m), SIGMA400_OK) << sigma400_last_error();
        if (load && m) {
            EXPECT_EQ(sigma400_load(m, nullptr), SIGMA400_OK) << sigma400_last_error();
        }
    }
    ~Machine() {
        if (m) sigma400_destroy(m);
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    operator sigma400_machine*() const { return m; }
};

// One argument of a call: a word, or bytes that go to the data area and travel as a far
// pointer, or an out pointer (room the driver writes into).
struct Arg {
    enum Kind { Word, Data, Out } kind = Word;
    uint16_t word = 0;
    std::vector<uint8_t> bytes;
    Arg(int w) : word(static_cast<uint16_t>(w)) {}  // NOLINT: words read naturally
    static Arg Bytes(std::vector<uint8_t> b) {
        Arg a(0);
        a.kind = Data;
        a.bytes = std::move(b);
        return a;
    }
    static Arg Text(const std::string& s) {  // a length byte and the bytes
        std::vector<uint8_t> b{static_cast<uint8_t>(s.size())};
        b.insert(b.end(), s.begin(), s.end());
        return Bytes(b);
    }
    static Arg TextZ(const std::string& s) {
        std::vector<uint8_t> b(s.begin(), s.end());
        b.push_back(0);
        return Bytes(b);
    }
    static Arg OutPtr() {
        Arg a(0);
        a.kind = Out;
        return a;
    }
};

// Calls slot `name` with `args` in push order; the result, and the words the driver wrote
// through the out pointers (read as words) in `outs`.
inline sigma400_result Call(sigma400_machine* m, const char* name, const std::vector<Arg>& args,
                            std::vector<uint16_t>* outs = nullptr) {
    int slot = -1;
    EXPECT_EQ(sigma400_find_slot(name, &slot), SIGMA400_OK) << name;
    uint16_t seg = 0, off = 0, room = 0;
    EXPECT_EQ(sigma400_data_area(m, &seg, &off, &room), SIGMA400_OK);
    std::vector<uint16_t> words;
    std::vector<uint32_t> outAt;
    uint16_t at = off;
    for (const Arg& a : args) {
        if (a.kind == Arg::Word) {
            words.push_back(a.word);
            continue;
        }
        const size_t n = a.kind == Arg::Data ? a.bytes.size() : 6;
        if (a.kind == Arg::Data) {
            EXPECT_EQ(sigma400_write_memory(m, seg * 16u + at, a.bytes.data(), n), SIGMA400_OK);
        } else {
            outAt.push_back(seg * 16u + at);
        }
        words.push_back(seg);
        words.push_back(at);
        at = static_cast<uint16_t>(at + ((n + 1) & ~size_t{1}));
    }
    sigma400_result r{};
    EXPECT_EQ(sigma400_call(m, slot, words.data(), words.size(), &r), SIGMA400_OK)
        << name << ": " << sigma400_last_error();
    for (uint32_t address : outAt) {
        uint8_t b[2] = {};
        sigma400_read_memory(m, address, b, 2);
        if (outs) outs->push_back(static_cast<uint16_t>(b[0] | b[1] << 8));
    }
    return r;
}

inline std::vector<uint8_t> Planes(sigma400_machine* m) {
    std::vector<uint8_t> planes(SIGMA400_PLANES_BYTES);
    EXPECT_EQ(sigma400_read_planes(m, planes.data(), planes.size()), SIGMA400_OK);
    return planes;
}

inline std::string StateJson(sigma400_machine* m) {
    const char* json = nullptr;
    EXPECT_EQ(sigma400_state_json(m, &json), SIGMA400_OK);
    return json ? json : "";
}

}  // namespace sigma400::lib::test
