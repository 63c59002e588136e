// Suggestions for a mistyped name: the nearest names by edit distance, ignoring case, or
// else the names the word begins or is a part of. A word much longer than every name gets
// none, so that the cost stays bounded whatever the word's length. Also the slot a person
// names without regard to case (a script keeps the exact names), and the line a text
// written without its quotes would be.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sigma400 {
struct SlotInfo;
}

namespace sigma400::host {

// The names of `names` nearest to `word` (at most three, all at the same distance); when
// none is near enough, the shortest names that begin with the word or hold it as one of
// their capitalised parts ("Arc" in "DrawArcBand"), at least three letters of it; else none.
// `work`, when given, gets the number of edit-distance cells computed.
std::vector<std::string_view> NearestNames(std::string_view word,
                                           std::span<const std::string_view> names,
                                           size_t* work = nullptr);

// Words longer than the longest name by more than this get no suggestion.
inline constexpr size_t kSuggestMargin = 8;

// " (did you mean 'A' or 'B'?)" for the nearest names, or "" for none.
std::string DidYouMean(const std::vector<std::string_view>& names);

// The suggestion for an unknown slot name, from the slot table.
std::string SlotSuggestion(std::string_view word);

// The slot whose name is `name` but for the case of its letters ("strokeText"), for a name
// a person looks up; nullptr for none.
const SlotInfo* SlotNamedIgnoringCase(std::string_view name);

// For a line of `slot` whose literal number `index` (from 0), at `column` (from 1), was read
// as a number and is none, when that argument is a text: the message that says the text
// needs its quotes, with the line as it would be. The words from that literal on make up the
// text, as many of them as the slot's argument count leaves room for. Nothing for any other
// argument.
std::optional<std::string> UnquotedText(const SlotInfo& slot, std::string_view line, int index,
                                        int column);

}  // namespace sigma400::host
