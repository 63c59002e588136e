/*
 * Turns the tallies of what was not drawn as asked into English sentences. Messages walks the
 * counts by kind and then the counts by unsupported type, Message picks the sentence for a kind,
 * and Entities makes the number and its noun agree. Both tallies are ordered maps, so the same
 * counts give the same messages in the same order, whatever order they were added in.
 */
#include "host/dxf/warnings.h"

namespace sigma400::dxf {

namespace {

// "1 text", "2 texts".
std::string Entities(int64_t n, const std::string& one, const std::string& many) {
    // Only exactly 1 takes the singular, so 0 reads "0 texts".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
// For nouns whose plural just adds an s; "hatch" and "entity" need the form above.
std::string Entities(int64_t n, const std::string& one) {
    return Entities(n, one, one + "s");
}

std::string Message(Warning kind, int64_t n) {
    switch (kind) {
        case Warning::RotatedText:
            return Entities(n, "text") + (n == 1 ? " is" : " are") +
                   " rotated: the driver draws text upright only, so they are drawn "
                   "horizontally from their insertion point";
        case Warning::MissingGlyphs:
            return Entities(n, "character") +
                   " the stroke font does not have (beyond ASCII) drawn as '?'";
        case Warning::PatternHatch:
            return Entities(n, "pattern hatch", "pattern hatches") +
                   " drawn as the outline of their boundary: the driver has no pattern fill";
        case Warning::GradientFill:
            return Entities(n, "gradient fill") +
                   " filled in one colour: the driver has no gradients";
        case Warning::TrueColourFill:
            return Entities(n, "fill") +
                   " in true colour filled in the nearest of the card's 16 colours";
        case Warning::MissingBlock:
            return Entities(n, "insert") +
                   " of blocks the drawing does not define: nothing drawn for them";
        case Warning::RecursiveBlock:
            return Entities(n, "insert") +
                   " of a block into itself: not drawn (the block would never end)";
        case Warning::PaperSpace:
            return Entities(n, "paper-space entity", "paper-space entities") +
                   " not drawn: the drawing is shown as its model space";
        case Warning::OffPlane:
            return Entities(n, "entity", "entities") +
                   " whose plane is not the drawing's (an extrusion other than along Z): "
                   "drawn as seen from above";
        // Here n is the limit that was passed, not a number of entities. Add sums its counts, so
        // the limit has to be added once: 1000 added twice would read "more than 2000 pieces".
        case Warning::Truncated:
            return "the drawing expands to more than " + std::to_string(n) +
                   " pieces (inserts of inserts, arrays): the rest is not drawn";
        case Warning::Empty:
            return "the drawing has nothing to draw: the script only opens and closes the "
                   "display";
    }
    return {};
}

}  // namespace

int64_t Warnings::Count(Warning kind) const {
    // find, not operator[], which would insert a zero entry that Messages then reports.
    const auto it = counts_.find(kind);
    return it == counts_.end() ? 0 : it->second;
}

std::vector<std::string> Warnings::Messages() const {
    std::vector<std::string> out;
    // Kinds come in the order the enum declares them, so moving an enumerator reorders the
    // messages.
    for (const auto& [kind, n] : counts_) {
        out.push_back(Message(kind, n));
    }
    for (const auto& [type, n] : unsupported_) {
        std::string why = "the converter has no drawing for them";
        if (type == "ARCALIGNEDTEXT") why = "the driver has no text on a curve";
        if (type == "IMAGE") why = "the driver draws no raster images from files";
        if (type == "XLINE" || type == "RAY") why = "lines without end are not drawn";
        // IMAGE counted twice gives "2 IMAGE entities not drawn: the driver draws no raster images
        // from files".
        out.push_back(Entities(n, type + " entity", type + " entities") + " not drawn: " + why);
    }
    return out;
}

}  // namespace sigma400::dxf
