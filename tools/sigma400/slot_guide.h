// `sigma400 slots NAME`: one slot's entry of the slot guide (docs/slots.md, built into the
// command), after the slot table's rows for the slots it covers.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sigma400::cli {

// The entry of `guide` that covers slot `name`: the text under its "#### " heading (which
// lists the slots it covers, separated by commas) up to the next heading. Nothing when no
// entry covers the name.
std::optional<std::string> SlotGuideEntry(std::string_view guide, std::string_view name);

// Every slot name that an entry heading of `guide` lists, in the guide's order (a name
// twice when two entries list it).
std::vector<std::string> SlotGuideNames(std::string_view guide);

// Prints slot `name`'s table rows and its guide entry to `out`; an unknown name is an error
// on `err`. Returns the exit status.
int SlotEntryCommand(const std::string& name, std::ostream& out, std::ostream& err);

}  // namespace sigma400::cli
