// What differs between the dosbox engine and the others by nature, left out of their outputs
// before they are compared: the image's size and place, and the segments that DOS chooses.
#pragma once

#include <nlohmann/json.hpp>

namespace sigma400::host {

template <typename Json>
void LeaveOutWhatDosChoosesInLine(Json& line) {
    if (line["slot"] == "LoadEntry") {
        line.erase("result");
        line.erase("entryTable");
    }
    line.erase("scratchSegmentOut");
    if (line["result"].is_object()) line["result"].erase("segment");
    if (line.contains("descriptorOut")) line["descriptorOut"].erase("segment");
}

// The state's segments become whether there is a block at all.
inline void LeaveOutWhatDosChoosesInState(nlohmann::json& state) {
    for (const char* field : {"zoomTableSegment", "scratchSegment"}) {
        if (state.contains(field)) state[field] = state[field] != 0;
    }
}

}  // namespace sigma400::host
