// Runs the real sigma400 binary in a fresh folder and reads back what it left. The fixture's
// code lives in cli_fixture.cpp, compiled once for all the test files.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/engines/engine.h"

#include "test_json.h"

namespace sigma400::host::test {

namespace fs = std::filesystem;

struct Outcome {
    bool exited = false;  // false: the process died of a signal
    int status = -1;
    std::string out;
    std::string err;
    // The JSON lines of standard output.
    std::vector<Json> Lines() const;
};

// A command stopped before any call: exit status 2, `firstLine` the whole first line of
// standard error, and nothing on standard output.
inline void ExpectStoppedBeforeAnyCall(const Outcome& o, const std::string& firstLine) {
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), firstLine);
    EXPECT_TRUE(o.out.empty()) << "a call was made: " << o.out;
}

struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;  // one palette index per pixel, rows top down
    std::vector<png_color> palette;
};

// `s` quoted for the shell.
std::string Quote(const std::string& s);

class Cli : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    fs::path Path(const std::string& name) const { return dir / name; }

    fs::path Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const { return fs::exists(Path(name)); }

    // `sigma400 ARGS` run in the test's folder; `args` is shell text. `redirects` (shell
    // text) come after the test's own, so that they win: ">/dev/full", ">&-".
    Outcome Sigma(const std::string& args, const std::string& input = "",
                  const std::string& redirects = "") const;

    // Shell text run in the test's folder, with the command's path in $S.
    Outcome Shell(const std::string& text) const;

    // Writes `script` as NAME and runs `sigma400 run NAME OPTIONS`; unless the options pick
    // an engine, also on the x86 engine, which must give the same outputs (engine_check.cpp).
    Outcome RunScript(const std::string& script, const std::string& options = "",
                      const std::string& name = "t.s4") const;

    Png ReadPng(const std::string& name) const;

    fs::path dir;

  private:
    // Whether `run NAME OPTIONS` draws while the display is closed, as the host checker says.
    bool DrewWhileClosed(const std::string& name, const std::string& options) const;
    Outcome RunOnBothEngines(const std::string& name, const std::string& options) const;
    // `run NAME OPTIONS ENGINE` in `twin`, a copy of the test's folder: the options' paths
    // into the folder moved to the copy, standard error's paths moved back.
    Outcome RunInTwin(const fs::path& twin, const std::string& name, const std::string& options,
                      const std::string& engine) const;
    // When dosbox-sigma400 or dosbox-x-sigma400 is built, the same run on its engine must
    // give `native`'s outputs but for what differs by nature (dosbox_check.cpp).
    void CheckOnDosbox(const std::string& name, const std::string& options,
                       const Outcome& native) const;
    void CheckOnEmulator(const std::string& name, const std::string& options, const Outcome& native,
                         EngineKind kind, const std::string& device) const;
    // Runs shell text whose output goes to .stdout and .stderr in the folder.
    Outcome Execute(const std::string& command) const;
};

// The 4-bit value of pixel (x, y) in a planes dump, from the card's layout: row y at
// (y mod 4) x 8192 + (y div 4) x 80, eight pixels to a byte, the leftmost in bit 7.
inline int PlanesPixel(const std::string& planes, int x, int y) {
    const size_t offset = (y % 4) * 8192 + (y / 4) * 80 + x / 8;
    int v = 0;
    for (int p = 0; p < 4; ++p) {
        if (static_cast<uint8_t>(planes[p * 32768 + offset]) & (0x80 >> (x % 8))) v |= 1 << p;
    }
    return v;
}

}  // namespace sigma400::host::test
