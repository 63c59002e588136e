// Suggestions for a mistyped name: the nearest names by edit distance, ignoring case, or
// else the names the word begins or is a part of. A word much longer than every name gets
// none, so that the cost stays bounded whatever the word's length.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace sigma400::host
