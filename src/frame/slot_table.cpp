// Looking a slot up by name.
#include "frame/slot_table.h"

namespace sigma400 {

// Walks the rows in slot order and returns the first exact match; case counts, so "line" does not
// find "Line". The name must be a non-null, zero-terminated string. The result points into kSlots
// itself, so it stays valid for the whole run and the caller must not free it.
const SlotInfo* FindSlot(const char* name) {
    for (const SlotInfo& s : kSlots) {
        // Both pointers start afresh for each row, because the loop below moves them forward and a
        // partial match with one row must not carry over to the next.
        const char* a = s.name;
        const char* b = name;
        while (*a && *a == *b) ++a, ++b;
        // The scan stops at the first difference or at the end of the row's name, so only two
        // terminators together mean equal strings. Looking for "LineRel", the row "Line" stops
        // with a at its terminator and b at 'R' and is passed over; the later row "LineRel"
        // matches. If the wanted name is the shorter one, its terminator differs from the row's
        // next character, so neither string is read past its end.
        if (*a == 0 && *b == 0) return &s;
    }
    // An empty name ends up here too, since no row's name is empty. Callers have to test for
    // nullptr before they use the row.
    return nullptr;
}

}  // namespace sigma400
