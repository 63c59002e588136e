#include "host/script/suggest.h"

#include <algorithm>
#include <array>

#include "frame/slot_table.h"
#include "host/script/call_data.h"
#include "host/script/literal.h"
#include "host/script/script.h"

namespace sigma400::host {

namespace {

// Words a newcomer reaches for that the slot table spells otherwise (lower case): the
// driver draws circles and ellipses with DrawOval.
struct Synonym {
    std::string_view word;
    std::string_view table;
};
constexpr Synonym kSynonyms[] = {
    {"circle", "oval"}, {"ellipse", "oval"}, {"rectangle", "rect"}, {"color", "colour"}};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string WithTableWords(std::string word) {
    for (const Synonym& s : kSynonyms) {
        for (size_t at = word.find(s.word); at != std::string::npos;
             at = word.find(s.word, at + s.table.size()))
            word.replace(at, s.word.size(), s.table);
    }
    return word;
}

// Edits (insert, delete, replace, swap of neighbours) that make `a` into `b`.
size_t Distance(std::string_view a, std::string_view b) {
    std::vector<size_t> before(b.size() + 1), row(b.size() + 1), next(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        next[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t replace = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, replace});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                next[j] = std::min(next[j], before[j - 2] + 1);
        }
        before.swap(row);
        row.swap(next);
    }
    return row[b.size()];
}

}  // namespace

namespace {

// Whether `part`, in lower case, begins `name` (`atStart`) or one of its capitalised parts.
bool HoldsAsPart(std::string_view name, std::string_view part, bool atStart) {
    for (size_t at = 0; at + part.size() <= name.size(); ++at) {
        const bool boundary = at == 0 || (!atStart && name[at] >= 'A' && name[at] <= 'Z');
        if (boundary && Lower(name.substr(at, part.size())) == part) return true;
    }
    return false;
}

// The shortest of `names` that hold `part` so, at most three.
std::vector<std::string_view> ShortestHolding(std::span<const std::string_view> names,
                                              std::string_view part, bool atStart) {
    std::vector<std::string_view> found;
    for (std::string_view name : names) {
        if (!HoldsAsPart(name, part, atStart)) continue;
        if (!found.empty() && name.size() > found.front().size()) continue;
        if (!found.empty() && name.size() < found.front().size()) found.clear();
        if (found.size() < 3) found.push_back(name);
    }
    return found;
}

}  // namespace

std::vector<std::string_view> NearestNames(std::string_view word,
                                           std::span<const std::string_view> names, size_t* work) {
    size_t longest = 0;
    for (std::string_view name : names) longest = std::max(longest, name.size());
    // No name can be meant: and the cost stays bounded however long the word is.
    if (word.size() > longest + kSuggestMargin) return {};
    const std::string lower = Lower(word);
    const std::string plain = WithTableWords(lower);
    // A third of the word may be wrong, and at least one letter.
    const size_t allowed = std::max<size_t>(1, word.size() / 3);
    size_t best = allowed + 1;
    std::vector<std::string_view> nearest;
    for (std::string_view name : names) {
        const std::string n = Lower(name);
        if (work) *work += (lower.size() + plain.size()) * n.size();
        const size_t d = std::min(Distance(lower, n), Distance(plain, n));
        if (d > best) continue;
        if (d < best) nearest.clear();
        best = d;
        if (nearest.size() < 3) nearest.push_back(name);
    }
    if (word.size() < 3 || (!nearest.empty() && best <= 1)) return nearest;
    // A name the word begins beats one two edits away ("DrawArc": DrawArcBand, not
    // DrawGrid); with none near at all, a name that holds the word as a part will do.
    std::vector<std::string_view> begun = ShortestHolding(names, lower, true);
    if (!begun.empty()) return begun;
    if (!nearest.empty()) return nearest;
    std::vector<std::string_view> holding = ShortestHolding(names, lower, false);
    return holding.empty() ? ShortestHolding(names, plain, false) : holding;
    return nearest;
}

std::string DidYouMean(const std::vector<std::string_view>& names) {
    if (names.empty()) return {};
    std::string out = " (did you mean ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += "'" + std::string(names[i]) + "'";
    }
    return out + "?)";
}

std::string SlotSuggestion(std::string_view word) {
    static const std::array<std::string_view, kSlotCount> names = [] {
        std::array<std::string_view, kSlotCount> n{};
        for (const SlotInfo& s : kSlots) n[s.number] = s.name;
        return n;
    }();
    if (const SlotInfo* same = SlotNamedIgnoringCase(word)) {
        return " (did you mean '" + std::string(same->name) +
               "'? a slot's name is written with its capitals)";
    }
    return DidYouMean(NearestNames(word, names));
}

const SlotInfo* SlotNamedIgnoringCase(std::string_view name) {
    const std::string lower = Lower(name);
    for (const SlotInfo& s : kSlots) {
        if (Lower(s.name) == lower) return &s;
    }
    return nullptr;
}

std::optional<std::string> UnquotedText(const SlotInfo& slot, std::string_view line, int index,
                                        int column) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    int literal = 0;
    const ArgInfo* arg = nullptr;
    for (int a = 0; a < slot.argCount && !arg; ++a) {
        if (IsOutPointer(slot.args[a].kind)) continue;
        if (literal++ == index) arg = &slot.args[a];
    }
    if (!arg || (arg->kind != ArgKind::TextCounted && arg->kind != ArgKind::TextZero))
        return std::nullopt;
    // The words of the line from the bad literal to the comment, if any.
    const size_t start = static_cast<size_t>(column - 1);
    const size_t end = std::min(line.find('#', start), line.size());
    std::vector<std::pair<size_t, size_t>> words;  // [from, to) in `line`
    for (size_t at = start; at < end;) {
        if (blank(line[at])) {
            ++at;
            continue;
        }
        const size_t from = at;
        while (at < end && !blank(line[at])) ++at;
        words.emplace_back(from, at);
    }
    // The text takes the words that the arguments after it leave over, one at least; a word
    // that begins another literal ends it.
    const int after = ScriptArgCount(slot) - index - 1;
    size_t taken = words.size() > static_cast<size_t>(after) ? words.size() - after : 1;
    for (size_t w = 1; w < taken; ++w) {
        if (std::string_view("\"<[@").find(line[words[w].first]) != std::string_view::npos) {
            taken = w;
            break;
        }
    }
    std::string quoted = "\"";
    for (char c : line.substr(start, words[taken - 1].second - start)) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string fixed(line.substr(0, start));
    fixed += quoted;
    fixed += line.substr(words[taken - 1].second);
    while (!fixed.empty() && (blank(fixed.back()) || fixed.back() == '\r')) fixed.pop_back();
    return "argument '" + std::string(arg->name) + "' of " + slot.name + " is a " +
           ArgKindName(arg->kind) + ", which is written in quotes: " + Shown(fixed, 120);
}

}  // namespace sigma400::host
