#include "slot_guide.h"

#include "commands.h"
#include "frame/slot_table.h"
#include "host/script/script.h"
#include "host/script/suggest.h"
#include "slot_guide_text.h"

namespace sigma400::cli {

// The command is a client of the host layer and speaks in its names.
using namespace sigma400::host;

namespace {

constexpr std::string_view kEntryHeading = "#### ";

// The guide line by line, with each line's place in a fenced block known: a '#' inside a
// block of script text is no heading.
template <typename Visit>
void ForEachLine(std::string_view guide, Visit visit) {
    // Flipped by opening and closing fence lines alike, so it holds for the lines between them.
    bool fenced = false;
    size_t at = 0;
    while (at < guide.size()) {
        size_t end = guide.find('\n', at);
        // A last line without a newline runs to the end of the text; a final newline adds no empty
        // line, since `at` then equals the size.
        if (end == std::string_view::npos) end = guide.size();
        const std::string_view line = guide.substr(at, end - at);
        if (line.substr(0, 3) == "```") fenced = !fenced;
        if (!visit(line, !fenced && line.substr(0, 1) == "#")) return;
        at = end + 1;
    }
}

std::vector<std::string> HeadingNames(std::string_view line) {
    std::vector<std::string> names;
    // Headings of other levels give no names: in SlotGuideEntry they end an entry but never start
    // one.
    if (line.substr(0, kEntryHeading.size()) != kEntryHeading) return names;
    std::string_view rest = line.substr(kEntryHeading.size());
    while (!rest.empty()) {
        const size_t comma = rest.find(", ");
        // With no comma left, `comma` is npos and substr takes the whole rest: "#### A, B" gives
        // "A", then "B".
        names.emplace_back(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    return names;
}

// The guide's markup that reads as noise on a terminal: code quotes and bold marks.
std::string Plain(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '`') continue;
        // A single asterisk is kept, so "**a*b**" becomes "a*b".
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> SlotGuideEntry(std::string_view guide, std::string_view name) {
    std::optional<std::string> entry;
    bool inside = false;
    ForEachLine(guide, [&](std::string_view line, bool heading) {
        if (heading) {
            if (inside) return false;  // the entry ends at the next heading
            for (const std::string& n : HeadingNames(line)) inside = inside || n == name;
            if (inside) entry.emplace();
            return true;
        }
        if (inside) {
            entry->append(line);
            entry->push_back('\n');
        }
        return true;
    });
    if (entry) {
        // Without the blank lines around it.
        const size_t first = entry->find_first_not_of('\n');
        const size_t last = entry->find_last_not_of('\n');
        *entry = first == std::string::npos ? std::string()
                                            : entry->substr(first, last - first + 1) + "\n";
    }
    return entry;
}

std::vector<std::string> SlotGuideNames(std::string_view guide) {
    std::vector<std::string> names;
    ForEachLine(guide, [&](std::string_view line, bool heading) {
        if (heading) {
            for (std::string& n : HeadingNames(line)) names.push_back(std::move(n));
        }
        return true;
    });
    return names;
}

int SlotEntryCommand(const std::string& name, std::ostream& out, std::ostream& err) {
    // A person asking for a slot need not mind its capitals; a script must.
    const SlotInfo* slot = SlotNamedIgnoringCase(name);
    if (!slot) {
        err << "sigma400: no slot is named '" << name << "'" << SlotSuggestion(name)
            << "; 'sigma400 slots' lists all 52\n";
        return 2;
    }
    const std::optional<std::string> entry = SlotGuideEntry(kSlotGuide, slot->name);
    // The slots the entry covers, as the slot table has them.
    for (const SlotInfo& s : kSlots) {
        const std::optional<std::string> other =
            &s == slot ? entry : SlotGuideEntry(kSlotGuide, s.name);
        if (&s != slot && (!other || !entry || *other != *entry)) continue;
        out << "slot " << int{s.number} << "  " << s.name << "  " << ArgumentSummary(s) << "  ("
            << int{s.bytes} << " argument bytes, result " << ResultText(s.result) << ")\n";
    }
    out << '\n' << (entry ? Plain(*entry) : "(docs/slots.md has no entry for this slot)\n");
    out.flush();
    return 0;
}

}  // namespace sigma400::cli
