// The slot guide: docs/slots.md has one entry for every slot, and `sigma400 slots NAME`
// prints it after the slot table's rows.
#include <map>

#include "cli_fixture.h"
#include "frame/slot_table.h"
#include "slot_guide.h"

namespace sigma400::host::test {
namespace {

// The command's own slot guide, tested beside the host layer it serves.
using namespace sigma400::cli;

// The tests work at two levels: some call SlotGuideNames and SlotGuideEntry on text in memory,
// while the SlotsCommand ones run the command and check its status and output. The guide is read
// afresh from the source tree by each caller, in binary so that the parser sees the file's own
// line ends. A file that does not open is a non-fatal failure, and the caller goes on with an
// empty guide.
std::string Guide() {
    std::ifstream in(std::string(SIGMA400_SOURCE_DIR) + "/docs/slots.md", std::ios::binary);
    EXPECT_TRUE(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SlotGuide, EverySlotHasExactlyOneEntry) {
    const std::string guide = Guide();
    std::map<std::string, int> entries;
    for (const std::string& name : SlotGuideNames(guide)) ++entries[name];
    for (const SlotInfo& s : kSlots) {
        // operator[] adds a count of 0 for a slot without an entry, so a missing entry and a
        // doubled one both fail here.
        EXPECT_EQ(entries[s.name], 1) << s.name;
        const std::optional<std::string> entry = SlotGuideEntry(guide, s.name);
        ASSERT_TRUE(entry) << s.name;
        // An entry's first paragraph shows the call as a script writes it.
        const std::string first = entry->substr(0, entry->find("\n\n"));
        // The space or closing quote after the name keeps a longer name from passing for a shorter
        // one: `LineRel does not show Line.
        const bool shown = first.find("`" + std::string(s.name) + " ") != std::string::npos ||
                           first.find("`" + std::string(s.name) + "`") != std::string::npos;
        EXPECT_TRUE(shown) << s.name << ":\n" << *entry;
    }
    // Headings name slots only.
    EXPECT_EQ(entries.size(), size_t{kSlotCount});
}

TEST(SlotGuide, AnEntryEndsAtTheNextHeadingButNotAtAScriptComment) {
    const std::string guide =
        "## Part\n#### Line, LineRel\n\nDraws.\n```\n# a comment in a script\nLine 0 0 1 1\n```\n"
        "More.\n\n#### MoveTo\n\nMoves.\n### Next part\n";
    EXPECT_EQ(SlotGuideEntry(guide, "LineRel"),
              "Draws.\n```\n# a comment in a script\nLine 0 0 1 1\n```\nMore.\n");
    EXPECT_EQ(SlotGuideEntry(guide, "MoveTo"), "Moves.\n");
    // The comma only separates two names, and Part stands under a heading level that names no
    // slot.
    EXPECT_FALSE(SlotGuideEntry(guide, "Line,"));
    EXPECT_FALSE(SlotGuideEntry(guide, "Part"));
}

class SlotsCommand : public Cli {};

TEST_F(SlotsCommand, PrintsTheRowsAndTheEntryOfOneSlot) {
    const Outcome o = Sigma("slots LineRel");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.find("slot 28  Line  s16 x1, s16 y1, s16 x2, s16 y2  (8 argument bytes"), 0u)
        << o.out;
    EXPECT_NE(o.out.find("slot 29  LineRel  s16 dx, s16 dy"), std::string::npos) << o.out;
    // The entry as the guide has it, without its code quotes.
    const std::string entry = *SlotGuideEntry(Guide(), "LineRel");
    std::string plain;
    // Every backquote goes, so a bare fence line becomes an empty one.
    for (char c : entry) {
        if (c != '`') plain += c;
    }
    EXPECT_NE(o.out.find(plain), std::string::npos) << o.out;

    const Outcome track = Sigma("slots DrawTrack");
    EXPECT_NE(track.out.find("| 0 | the outline of the body; no rounded ends |"), std::string::npos)
        << track.out;
}

TEST_F(SlotsCommand, TakesANameWhateverItsCase) {
    const Outcome exact = Sigma("slots StrokeText");
    // Stops on failure, since the loop would otherwise compare against a failed run.
    ASSERT_EQ(exact.status, 0) << exact.err;
    for (const char* name : {"strokeText", "stroketext", "STROKETEXT"}) {
        const Outcome o = Sigma(std::string("slots ") + name);
        EXPECT_EQ(o.status, 0) << name << o.err;
        EXPECT_EQ(o.out, exact.out) << name;
    }
}

TEST_F(SlotsCommand, AnUnknownNameIsAnError) {
    const Outcome o = Sigma("slots setcolur");
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.out.empty());
    EXPECT_NE(o.err.find("no slot is named 'setcolur' (did you mean 'SetColour'?)"),
              std::string::npos)
        << o.err;
}

}  // namespace
}  // namespace sigma400::host::test
