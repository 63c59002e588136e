// The first examples a newcomer meets draw what they say: the README's first script shows
// its text in a colour of its own on the box it is written on.
#include <fstream>
#include <iterator>
#include <set>

#include "cli_fixture.h"

namespace sigma400::host::test {
namespace {

// The script under "the runner supplies the out pointers:" in the README: its indented lines.
std::string ReadmeFirstScript() {
    std::ifstream in(std::string(SIGMA400_SOURCE_DIR) + "/README.md", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    size_t at = text.find("runner supplies the out pointers:\n\n");
    if (at == std::string::npos) return {};
    at = text.find("\n\n", at) + 2;
    std::string script;
    while (text.compare(at, 4, "    ") == 0) {
        const size_t end = text.find('\n', at);
        script += text.substr(at + 4, end - at - 4) + "\n";
        at = end + 1;
    }
    return script;
}

TEST_F(Cli, TheReadmesFirstScriptShowsItsText) {
    const std::string script = ReadmeFirstScript();
    ASSERT_NE(script.find("BitmapText \"Hello\""), std::string::npos) << script;
    const Outcome o = RunScript(script, "-o hello.png --check-host --strict");
    ASSERT_EQ(o.status, 0) << o.err;
    const Png png = ReadPng("hello.png");
    ASSERT_EQ(png.width, 640);
    // The box (100, 100)-(539, 299) holds two colours: the box's and the text's, and the
    // text's pixels lie where the text is.
    std::set<int> colours;
    int text = 0, box = 0;
    for (int y = 100; y <= 299; ++y) {
        for (int x = 100; x <= 539; ++x) colours.insert(png.index[y * 640 + x]);
    }
    ASSERT_EQ(colours.size(), 2u);
    const int boxColour = png.index[100 * 640 + 100];
    for (int y = 100; y <= 299; ++y) {
        for (int x = 100; x <= 539; ++x) {
            const bool inText = x >= 300 && x < 340 && y >= 180 && y <= 210;
            const bool other = png.index[y * 640 + x] != boxColour;
            text += other && inText;
            box += other && !inText;
        }
    }
    EXPECT_GT(text, 40);
    EXPECT_EQ(box, 0);
    // And they are the colours its comments name: a blue box (1) with white text (15). Text
    // ORs onto what is there, so a colour whose bits the box lacks would show as another.
    ASSERT_NE(script.find("# a blue box"), std::string::npos) << script;
    ASSERT_NE(script.find("# white text"), std::string::npos) << script;
    EXPECT_EQ(boxColour, 1);
    colours.erase(boxColour);
    EXPECT_EQ(*colours.begin(), 15);
}

}  // namespace
}  // namespace sigma400::host::test
