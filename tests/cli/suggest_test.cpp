// Suggestions for unknown names: what a newcomer types gets the slot meant, and the cost is
// bounded whatever the length of the word.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "frame/slot_table.h"
#include "host/script/script.h"
#include "host/script/suggest.h"

namespace sigma400::host {
namespace {

TEST(Suggest, TheSlotMeantForWhatANewcomerTypes) {
    const std::pair<const char*, const char*> cases[] = {
        {"DrawArc", " (did you mean 'DrawArcBand'?)"},  // the start of a name beats two edits
        {"Arc", " (did you mean 'DrawArcBand'?)"},
        {"Text", " (did you mean 'BitmapText' or 'StrokeText'?)"},  // a part of names
        {"circle", " (did you mean 'DrawOval'?)"},
        {"Lin", " (did you mean 'Line'?)"},  // one edit beats the longer names it begins
        {"SetColor", " (did you mean 'SetColour'?)"},
        {"Qx", ""},
        {"Bogus", ""},
    };
    for (const auto& [word, suggestion] : cases)
        EXPECT_EQ(SlotSuggestion(word), suggestion) << word;
}

// The cost of a suggestion is counted in edit-distance cells: none at all for a word longer
// than every name by the margin, and for shorter words at most that of the longest word that
// still gets one, so that a name of megabytes costs no more than one of a few letters.
// A name looked up without regard to case finds one slot only: no two names differ by case
// alone.
TEST(Suggest, EverySlotIsFoundWhateverTheCaseOfItsName) {
    for (const SlotInfo& s : kSlots) {
        std::string lower(s.name);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(SlotNamedIgnoringCase(lower), &s) << s.name;
        EXPECT_EQ(SlotNamedIgnoringCase(s.name), &s) << s.name;
    }
    EXPECT_EQ(SlotNamedIgnoringCase("strokeTex"), nullptr);
}

TEST(Suggest, TheCostIsBoundedWhateverTheWordsLength) {
    std::vector<std::string_view> names;
    size_t longest = 0;
    for (const SlotInfo& s : kSlots) {
        names.push_back(s.name);
        longest = std::max(longest, std::string_view(s.name).size());
    }
    const std::string edge(longest + kSuggestMargin, 'q');
    size_t edgeWork = 0;
    NearestNames(edge, names, &edgeWork);
    EXPECT_GT(edgeWork, 0u);
    for (size_t length : {longest + kSuggestMargin + 1, size_t{5000}, size_t{4} << 20}) {
        size_t work = 0;
        EXPECT_TRUE(NearestNames(std::string(length, 'q'), names, &work).empty());
        EXPECT_EQ(work, 0u) << length;
    }
    size_t shortWork = 0;
    NearestNames("DrawArc", names, &shortWork);
    EXPECT_LE(shortWork, edgeWork);
}

// Through the reader: a line holding a name of 4 MiB is refused with a short message.
TEST(Suggest, AHugeUnknownNameIsRefusedBriefly) {
    const std::string line = std::string((size_t{4} << 20) - 16, 'Q') + " 1 2";
    const ParseResult r = ParseScript(line, "t.s4");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors[0].message.rfind("unknown slot 'QQQQ", 0), 0u);
    EXPECT_LT(r.errors[0].message.size(), 80u) << r.errors[0].message;
}

}  // namespace
}  // namespace sigma400::host
