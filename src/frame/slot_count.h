// How many slots the EntryTable holds: the one number the slot table, the image's stubs and
// the EntryTable's size all follow.
#pragma once

namespace sigma400 {

inline constexpr int kSlotCount = 52;

}  // namespace sigma400
