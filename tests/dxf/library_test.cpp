// Drawings nobody here wrote: librecad-data's, from across its folders (scripts/setup
// installs the package). Each converts with no warning of the host checker, draws the same
// planes on every engine, stays inside its window, and lights the pixels where its LINEs end.
// Where those pixels are is worked out here from the DXF's own numbers, read by a reader of
// the test's own, not by the converter or libdxflib.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli_fixture.h"

namespace sigma400::dxf::test {
namespace {

using host::test::Cli;
using host::test::PlanesPixel;
using host::test::Quote;
namespace fs = std::filesystem;

const fs::path kLibrary = "/usr/share/librecad";

// Drawings whose model space holds only LINEs, ARCs, CIRCLEs and POINTs, so that their
// extents follow from those alone; the LINEs' ends are checked on them.
const char* const kMeasured[] = {
    "library/misc/screw.dxf",          "library/misc/t-part.dxf",
    "library/plan/doors/d2.dxf",       "library/plan/gasification/ga3.dxf",
    "library/power_station/ed70.dxf",  "library/kinetics/kin114.dxf",
    "library/elektro/switch/s13.dxf",  "library/elektro/diode/1vd1.dxf",
    "patterns/gost_ferroconcrete.dxf",
};

// Drawings of every other kind: text, inserts, hatches, polylines, ellipses, splines, sheets.
const char* const kOthers[] = {
    "library/sheets/A4_1_draw.dxf",
    "library/plan/architect/Complete-Lib-V.dxf",
    "library/plan/architect/Bathroom-toilet-E.dxf",
    "library/elektro/lamp/hl_18.dxf",
    "library/kinetics/kin116.dxf",
    "library/elektro/relay-iso/Relay.dxf",
    "library/elektro/transistor/vt31.dxf",
    "library/algoritm/alg19.dxf",
    "library/block/block26.dxf",
    "library/plan/air_water/wt20.dxf",
};

// The group-code pairs of a DXF file, read line by line.
std::vector<std::pair<int, std::string>> Pairs(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    const auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        s.erase(0, s.find_first_not_of(' '));
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        trim(code);
        trim(value);
        pairs.emplace_back(std::stoi(code), value);
    }
    return pairs;
}

struct Measured {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    std::vector<std::pair<double, double>> lineEnds;
    void Take(double x, double y) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};

// The entities of the ENTITIES section, each as its pairs.
Measured Measure(const fs::path& file) {
    Measured m;
    const auto pairs = Pairs(file);
    bool inEntities = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first == 2 && i > 0 && pairs[i - 1].second == "SECTION")
            inEntities = pairs[i].second == "ENTITIES";
        if (!inEntities || pairs[i].first != 0) continue;
        std::map<int, double> v;
        for (size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
            if (pairs[j].first >= 10 && pairs[j].first <= 51)
                v[pairs[j].first] = std::atof(pairs[j].second.c_str());
        const std::string& type = pairs[i].second;
        if (type == "LINE") {
            m.Take(v[10], v[20]);
            m.Take(v[11], v[21]);
            m.lineEnds.push_back({v[10], v[20]});
            m.lineEnds.push_back({v[11], v[21]});
        } else if (type == "POINT") {
            m.Take(v[10], v[20]);
        } else if (type == "CIRCLE") {
            m.Take(v[10] - v[40], v[20] - v[40]);
            m.Take(v[10] + v[40], v[20] + v[40]);
        } else if (type == "ARC") {
            // Its ends and every quarter point it passes, a degree at a time.
            double a = v[50], b = v[51];
            if (b <= a) b += 360;
            for (double t = a; t <= b + 1e-9; t += std::min(1.0, b - t > 0 ? b - t : 1.0)) {
                m.Take(v[10] + v[40] * std::cos(t * M_PI / 180),
                       v[20] + v[40] * std::sin(t * M_PI / 180));
                if (t >= b) break;
            }
        }
    }
    return m;
}

class LibrecadDrawings : public Cli {
  protected:
    void SetUp() override {
        Cli::SetUp();
        if (!fs::exists(kLibrary / "library"))
            GTEST_FAIL() << "librecad-data is not installed (scripts/setup installs it)";
    }

    // Converts and draws `name` on every engine; returns the native planes and the script.
    std::string Draw(const std::string& name, std::string* script) {
        const std::string file = Quote((kLibrary / name).string());
        const auto s = Sigma("dxf " + file + " -o d.s4");
        EXPECT_EQ(s.status, 0) << s.err;
        *script = Read("d.s4");
        const auto native = Sigma("dxf " + file + " --strict --planes native.bin");
        EXPECT_EQ(native.status, 0) << native.err;
        const auto x86 = Sigma("dxf " + file + " --strict --engine x86 --planes x86.bin");
        EXPECT_EQ(x86.status, 0) << x86.err;
        const std::string planes = Read("native.bin");
        EXPECT_TRUE(Read("x86.bin") == planes) << "x86 differs";
        const fs::path dosbox =
            fs::path(SIGMA400_BINARY).parent_path() / "dosbox" / "dosbox-sigma400";
        if (fs::exists(dosbox)) {
            const auto d = Sigma("dxf " + file + " --strict --engine dosbox --planes dosbox.bin");
            EXPECT_EQ(d.status, 0) << d.err;
            EXPECT_TRUE(Read("dosbox.bin") == planes) << "dosbox differs";
        }
        EXPECT_NE(planes.find_first_not_of('\0'), std::string::npos) << "nothing drawn";
        return planes;
    }
};

// Every lit pixel lies inside the rectangle the window covers on the screen.
void ExpectInside(const std::string& planes, int left, int top, int right, int bottom) {
    int outside = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if ((x < left || x > right || y < top || y > bottom) && PlanesPixel(planes, x, y))
                ++outside;
    EXPECT_EQ(outside, 0) << "pixels outside (" << left << ", " << top << ")-(" << right << ", "
                          << bottom << ")";
}

TEST_F(LibrecadDrawings, LineEndsAreLitWhereTheFitPutsThem) {
    for (const char* name : kMeasured) {
        SCOPED_TRACE(name);
        std::string script;
        const std::string planes = Draw(name, &script);
        const Measured m = Measure(kLibrary / name);
        ASSERT_FALSE(m.lineEnds.empty());
        // The fit: the larger scale at which the extents take 631 x 391 pixels, centred.
        const double spanX = m.maxX - m.minX, spanY = m.maxY - m.minY;
        const double scale = std::min(631 / spanX, 391 / spanY);
        const long width = std::lround(spanX * scale), height = std::lround(spanY * scale);
        const long left = (639 - width) / 2, top = (399 - height) / 2;
        ExpectInside(planes, left - 2, top - 2, left + width + 2, top + height + 2);
        int unlit = 0;
        for (const auto& [x, y] : m.lineEnds) {
            const double px = left + (x - m.minX) * scale, py = top + (m.maxY - y) * scale;
            // The nearest pixel, or one beside it when the end lies half way between two.
            bool lit = false;
            for (int dy = -1; dy <= 1 && !lit; ++dy)
                for (int dx = -1; dx <= 1 && !lit; ++dx) {
                    const int qx = static_cast<int>(std::lround(px)) + dx;
                    const int qy = static_cast<int>(std::lround(py)) + dy;
                    if (std::fabs(qx - px) < 1 && std::fabs(qy - py) < 1 && qx >= 0 && qx < 640 &&
                        qy >= 0 && qy < 400)
                        lit = PlanesPixel(planes, qx, qy) != 0;
                }
            if (!lit) ++unlit;
        }
        EXPECT_EQ(unlit, 0) << "of " << m.lineEnds.size() << " line ends";
    }
}

TEST_F(LibrecadDrawings, EveryKindDrawsTheSameOnEveryEngineInsideItsWindow) {
    for (const char* name : kOthers) {
        SCOPED_TRACE(name);
        std::string script;
        const std::string planes = Draw(name, &script);
        // The window and origin the script sets.
        std::istringstream in(script);
        int x1 = 0, y1 = 0, x2 = -1, y2 = -1, ox = 0, oy = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string slot;
            words >> slot;
            if (slot == "SetWindow") words >> x1 >> y1 >> x2 >> y2;
            if (slot == "SetOrigin") words >> ox >> oy;
        }
        ASSERT_LE(x1, x2);
        ExpectInside(planes, ox, oy, ox + x2 - x1, oy + y2 - y1);
    }
}

// The pictures of docs/dxf.md are what the command draws today.
TEST_F(LibrecadDrawings, DocsPicturesAreCurrent) {
    const std::pair<const char*, const char*> pictures[] = {
        {"relay-2p2w", "library/elektro/relay-iso/Relay-2p2w.dxf"},
        {"kin116", "library/kinetics/kin116.dxf"},
        {"d2", "library/plan/doors/d2.dxf"},
        // The dosbox-sigma400 window's shot (scripts/dxf-in-dosbox), halved back to 640 x 400.
        {"dosbox-relay", "library/elektro/relay-iso/Relay-2p2w.dxf"},
    };
    for (const auto& [picture, drawing] : pictures) {
        SCOPED_TRACE(picture);
        const auto o = Sigma("dxf " + Quote((kLibrary / drawing).string()) + " -o now.png");
        ASSERT_EQ(o.status, 0) << o.err;
        const auto now = ReadPng("now.png");
        std::ifstream in(
            fs::path(SIGMA400_SOURCE_DIR) / "docs/dxf" / (std::string(picture) + ".png"),
            std::ios::binary);
        Write("kept.png", std::string(std::istreambuf_iterator<char>(in), {}));
        const auto kept = ReadPng("kept.png");
        ASSERT_EQ(kept.width, 640);
        ASSERT_EQ(kept.index.size(), now.index.size());
        // Compared by colour, as the shot's palette is its own.
        int differ = 0;
        for (size_t i = 0; i < now.index.size(); ++i) {
            const png_color a = now.palette[now.index[i]], b = kept.palette[kept.index[i]];
            if (a.red != b.red || a.green != b.green || a.blue != b.blue) ++differ;
        }
        EXPECT_EQ(differ, 0) << "docs/dxf/" << picture
                             << ".png is not what sigma400 dxf draws now: render it again "
                                "(docs/dxf.md says how)";
    }
}

}  // namespace
}  // namespace sigma400::dxf::test
