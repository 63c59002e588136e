// Runs the real sigma400 binary in a fresh folder and reads back what it left.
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

#include "test_json.h"

namespace sigma400::cli::test {

namespace fs = std::filesystem;

struct Outcome {
    bool exited = false;  // false: the process died of a signal
    int status = -1;
    std::string out;
    std::string err;
    // The JSON lines of standard output.
    std::vector<Json> Lines() const {
        std::vector<Json> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
        return lines;
    }
};

struct Png {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;  // one palette index per pixel, rows top down
    std::vector<png_color> palette;
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "sigma400-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Path(const std::string& name) const { return dir / name; }

    fs::path Write(const std::string& name, const std::string& bytes) const {
        const fs::path p = Path(name);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool Exists(const std::string& name) const { return fs::exists(Path(name)); }

    // `sigma400 ARGS` run in the test's folder; `args` is shell text. `redirects` (shell
    // text) come after the test's own, so that they win: ">/dev/full", ">&-".
    Outcome Sigma(const std::string& args, const std::string& input = "",
                  const std::string& redirects = "") const {
        const fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
        std::ofstream(in, std::ios::binary) << input;
        const std::string command = "cd " + Quote(dir.string()) + " && " + SIGMA400_BINARY + " " +
                                    args + " <" + Quote(in.string()) + " >" + Quote(out.string()) +
                                    " 2>" + Quote(err.string()) + " " + redirects;
        const Outcome o = Execute(command);
        fs::remove(in);
        return o;
    }

    // Shell text run in the test's folder, with the command's path in $S.
    Outcome Shell(const std::string& text) const {
        const fs::path out = dir / ".stdout", err = dir / ".stderr";
        const std::string command =
            "cd " + Quote(dir.string()) + " && S=" + Quote(SIGMA400_BINARY) + " && { " + text +
            "\n} </dev/null >" + Quote(out.string()) + " 2>" + Quote(err.string());
        return Execute(command);
    }

    // Writes `script` as NAME and runs `sigma400 run NAME OPTIONS`.
    Outcome RunScript(const std::string& script, const std::string& options = "",
                      const std::string& name = "t.s4") const {
        Write(name, script);
        return Sigma("run " + Quote(name) + " " + options);
    }

    Png ReadPng(const std::string& name) const {
        Png result;
        const std::string bytes = Read(name);
        if (bytes.size() < 8) return result;
        struct Source {
            const std::string* bytes;
            size_t at;
        } source{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            return Png{};
        }
        png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
            auto* src = static_cast<Source*>(png_get_io_ptr(p));
            if (src->at + n > src->bytes->size()) png_error(p, "truncated");
            std::copy_n(src->bytes->data() + src->at, n, out);
            src->at += n;
        });
        png_read_info(png, info);
        EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
        png_set_packing(png);  // one byte per index, whatever the bit depth
        png_read_update_info(png, info);
        result.width = static_cast<int>(png_get_image_width(png, info));
        result.height = static_cast<int>(png_get_image_height(png, info));
        png_colorp palette = nullptr;
        int colours = 0;
        png_get_PLTE(png, info, &palette, &colours);
        result.palette.assign(palette, palette + colours);
        result.index.resize(static_cast<size_t>(result.width) * result.height);
        for (int y = 0; y < result.height; ++y)
            png_read_row(png, result.index.data() + static_cast<size_t>(y) * result.width, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return result;
    }

    fs::path dir;

  private:
    // Runs shell text whose output goes to .stdout and .stderr in the folder.
    Outcome Execute(const std::string& command) const {
        const fs::path out = dir / ".stdout", err = dir / ".stderr";
        const int raw = std::system(command.c_str());
        Outcome o;
        o.exited = WIFEXITED(raw);
        o.status = o.exited ? WEXITSTATUS(raw) : -1;
        o.out = Slurp(out);
        o.err = Slurp(err);
        fs::remove(out);
        fs::remove(err);
        return o;
    }

    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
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

}  // namespace sigma400::cli::test
