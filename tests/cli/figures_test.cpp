// The figures of docs/slots.md: each docs/figures/NAME.png is what the command renders from
// docs/figures/NAME.s4 today (scripts/render-figures renders them again), each script runs
// clean under --check-host, and each script the guide shows is the figure's script.
#include <regex>
#include <sstream>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

class FigureScripts : public Cli {
  protected:
    static fs::path Source(const std::string& relative) {
        return fs::path(SIGMA400_SOURCE_DIR) / relative;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        EXPECT_TRUE(in) << p;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<fs::path> Scripts() {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(Source("docs/figures"))) {
            if (e.path().extension() == ".s4") out.push_back(e.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The options of the script's "# figure:" line: only --scale and --crop, as
    // scripts/render-figures allows.
    static bool FigureOptions(const std::string& script, std::string* options) {
        static const std::regex line(
            "(^|\n)# figure:(( --scale [0-9]{1,2}| --crop "
            "[0-9]{1,3},[0-9]{1,3},[0-9]{1,3},[0-9]{1,3})*)\n");
        std::smatch m;
        if (!std::regex_search(script, m, line)) return false;
        *options = m[2];
        return true;
    }
};

TEST_F(FigureScripts, PicturesAreCurrent) {
    const std::vector<fs::path> scripts = Scripts();
    EXPECT_GE(scripts.size(), 6u);
    for (const fs::path& script : scripts) {
        const std::string name = script.stem().string();
        std::string options;
        ASSERT_TRUE(FigureOptions(Slurp(script), &options))
            << script << " needs a '# figure:' line (--scale N, --crop X,Y,W,H)";
        // A figure may show a broken host limit on purpose, named on a "# shows limits:" line;
        // it warns of those alone.
        const std::string text = Slurp(script);
        std::smatch shown;
        const bool showsLimits =
            std::regex_search(text, shown, std::regex("(^|\n)# shows limits:([ a-z-]*)\n"));
        const Outcome o = Sigma("run " + Quote(script.string()) + " -o now.png --check-host" +
                                (showsLimits ? "" : " --strict") + options);
        EXPECT_EQ(o.status, 0) << name << ": " << o.err;
        std::istringstream lines(o.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(": warning: ") == std::string::npos) continue;
            const size_t tag = line.rfind(" [");
            const std::string limit =
                tag == std::string::npos ? "" : line.substr(tag + 2, line.size() - tag - 3);
            EXPECT_TRUE(showsLimits && !limit.empty() &&
                        (shown[2].str() + " ").find(" " + limit + " ") != std::string::npos)
                << name << ": " << line;
        }
        const Png now = ReadPng("now.png");
        Write("kept.png", Slurp(script.parent_path() / (name + ".png")));
        const Png kept = ReadPng("kept.png");
        EXPECT_GT(now.width, 0) << name;
        EXPECT_TRUE(now.width == kept.width && now.height == kept.height && now.index == kept.index)
            << "docs/figures/" << name << ".png is not what docs/figures/" << name
            << ".s4 renders: run scripts/render-figures";
    }
}

// The guide shows a script as a fenced block right after <!-- script: PATH -->; the block
// is the file, apart from its "# figure:" line.
TEST_F(FigureScripts, ScriptsShownInTheGuideAreTheFigures) {
    const std::string guide = Slurp(Source("docs/slots.md"));
    static const std::regex shown("<!-- script: ([a-z0-9/.-]+) -->\n```[a-z0-9]*\n([^`]*)```");
    int count = 0;
    for (std::sregex_iterator it(guide.begin(), guide.end(), shown), end; it != end; ++it) {
        ++count;
        const std::string path = (*it)[1];
        std::string file = Slurp(Source(path));
        file = std::regex_replace(file, std::regex("(^|\n)# figure:[^\n]*"), "");
        EXPECT_EQ((*it)[2].str(), file) << "docs/slots.md shows " << path << " otherwise";
    }
    EXPECT_GE(count, 1);
}

}  // namespace
}  // namespace sigma400::host::test
