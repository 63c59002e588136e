// Suggestions for a mistyped name: the nearest names by edit distance, ignoring case.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sigma400::cli {

// The names of `names` nearest to `word` (at most three, all at the same distance), or none
// when even the nearest is too far off to be meant.
std::vector<std::string_view> NearestNames(std::string_view word,
                                           std::span<const std::string_view> names);

// " (did you mean 'A' or 'B'?)" for the nearest names, or "" for none.
std::string DidYouMean(const std::vector<std::string_view>& names);

// The suggestion for an unknown slot name, from the slot table.
std::string SlotSuggestion(std::string_view word);

}  // namespace sigma400::cli
