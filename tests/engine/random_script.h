// Seeded random call scripts for holding two engines to the same outputs, and the shrinker
// that cuts a script that shows a difference down to the few lines that still show it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sigma400::host::test {

// The random scripts: the same mix as the driver's random tests (coordinates mostly near the
// screen and sometimes anywhere, sizes mostly small and sometimes any word), over every
// drawing slot, with literals of random bytes.
struct Random {
    // The state is the only source of the numbers, so a seed replays its sequence; any seed works,
    // 0 included.
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        // The low eight bits are dropped because they repeat soonest: multiplier and increment are
        // both odd, so the lowest bit just alternates. What is left is 0 to 2^24 - 1.
        return state >> 8;
    }
    // Gives 0 to n - 1. n must be at least 1: zero would divide by zero, and a negative n would
    // turn into a huge unsigned divisor.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // One draw in four is any signed 16-bit value; the others run from -130 to 769.
    int Coordinate() { return Below(4) == 0 ? static_cast<int16_t>(Next()) : Below(900) - 130; }
    // One draw in eight is any word up to 65535 and one in eight is 0, 1 or 2, so that empty and
    // tiny sizes turn up often; the rest are 0 to 199.
    int Size() {
        const int k = Below(8);
        if (k == 0) return static_cast<uint16_t>(Next());
        if (k == 1) return Below(3);
        return Below(200);
    }
    std::string Hex(int bytes) {
        std::string s = "<";
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (int i = 0; i < bytes; ++i) {
            // FFh is favoured, so solid runs of set bits come up far more often than evenly spread
            // bytes would give.
            const int b = Below(4) == 0 ? 0xFF : Below(256);
            s += kDigits[b >> 4];
            s += kDigits[b & 15];
        }
        return s + ">";
    }
    // The length is 0 to max inclusive, so empty strings occur. It counts characters before
    // escaping.
    std::string Text(int max) {
        std::string s = "\"";
        const int n = Below(max + 1);
        for (int i = 0; i < n; ++i) {
            const int c = Below(5) == 0 ? Below(256) : 32 + Below(95);
            static constexpr char kDigits[] = "0123456789ABCDEF";
            // Whatever would end the literal, start an escape or not print is written as two hex
            // digits: a quote, 34, becomes \x22.
            if (c == '"' || c == '\\' || c < 32 || c > 126) {
                s += "\\x";
                s += kDigits[c >> 4];
                s += kDigits[c & 15];
            } else {
                s += static_cast<char>(c);
            }
        }
        return s + "\"";
    }
};

inline std::string N(int v) {
    return std::to_string(v);
}

// A view within the host's limits: a zoom the ZoomTable was prepared for, a window that is
// not reversed and not larger than the table, mapped by the origin inside the screen.
inline std::string View(Random& r, int maxZoom) {
    const int zoom = 1 + r.Below(maxZoom);
    // The cap of 32767 first matters at zoom 52 (640 * 52 = 33280); the zooms up to 6 that
    // RandomScript asks for stay well under it.
    const int entries = zoom == 1 ? 32768 : std::min(640 * zoom, 32767);
    const int w = r.Below(std::min(640 * zoom, entries));
    const int h = r.Below(std::min(400 * zoom, entries));
    const int x = r.Below(600) - 300, y = r.Below(600) - 300;
    // Both bounds stay at least 1, as Below needs: at zoom 3 the largest w is 1919, 1919 / 3 is
    // 639, and ox can only be 0.
    const int ox = r.Below(640 - w / zoom), oy = r.Below(400 - h / zoom);
    return "SetZoom " + N(zoom) + "\nSetWindow " + N(x) + " " + N(y) + " " + N(x + w) + " " +
           N(y + h) + "\nSetOrigin " + N(ox) + " " + N(oy) + "\n";
}

inline std::string Call(Random& r) {
    const auto c = [&r] { return N(r.Coordinate()); };
    const auto z = [&r] { return N(r.Size()); };
    // The bound is the number of numbered cases plus the default, so a new case needs it raised or
    // the last one is never drawn.
    switch (r.Below(26)) {
        case 0:
            return "SetColour " + N(r.Below(16)) + "\n";
        case 1:
            return std::string(r.Below(2) ? "SetXorMode" : "SetNormalMode") + "\n";
        case 2:
            return "Line " + c() + " " + c() + " " + c() + " " + c() + "\n";
        case 3:
            return "LineRel " + c() + " " + c() + "\n";
        case 4:
            return "MoveTo " + c() + " " + c() + "\n";
        case 5:
            return "FillRect " + c() + " " + c() + " " + c() + " " + c() + "\n";
        case 6:
            return "InvertRect " + c() + " " + c() + " " + c() + " " + c() + "\n";
        case 7:
            return "ClearRect " + c() + " " + c() + " " + c() + " " + c() + "\n";
        case 8:
            return "DrawOval " + c() + " " + c() + " " + z() + " " + z() + " " + N(r.Below(3)) +
                   "\n";
        case 9:
            return "DrawOvalRel " + c() + " " + c() + " " + z() + " " + z() + " " + N(r.Below(3)) +
                   "\n";
        case 10:
            return "DrawTrack " + c() + " " + c() + " " + c() + " " + c() + " " + z() + " " +
                   N(r.Below(4)) + "\n";
        case 11:
            return "DrawArcBand " + c() + " " + c() + " " + c() + " " + c() + " " + c() + " " +
                   c() + " " + z() + " " + z() + "\n";
        case 12:
            return "WideLine " + c() + " " + c() + " " + c() + " " + c() + "\n";
        case 13:
            return "PatternLine " + c() + " " + c() + " " + c() + " " + c() + "\n";
        case 14:
            return "PatternLineRel " + c() + " " + c() + "\n";
        case 15:
            return "DrawGrid " + N(1 + r.Below(60)) + "\n";
        case 16: {
            const int n = 1 + r.Below(8);
            std::string pts = "[";
            for (int i = 0; i < n; ++i)
                pts += (i ? " " : "") + N(r.Below(80) - 40) + "," + N(r.Below(80) - 40);
            // The count is the number of pairs in the list, 1 to 8, so it never asks for more
            // points than the literal holds.
            return "PlotPoints " + N(n) + " " + pts + "]\n";
        }
        case 17:
            return "BitmapText " + r.Text(20) + " " + c() + " " + c() + "\n";
        case 18:
            // The leading number is drawn apart from the text's length, so it can fall short of
            // it, match it or exceed it.
            return "BitmapTextZRel " + N(r.Below(30)) + " " + r.Text(20) + " " + c() + " " + c() +
                   "\n";
        case 19:
            return "StrokeText " + r.Text(12) + " " + c() + " " + c() + " " + N(1 + r.Below(4)) +
                   "\n";
        case 20:
            return "StrokeTextZ " + N(r.Below(20)) + " " + r.Text(12) + " " + c() + " " + c() +
                   " " + N(r.Below(5)) + "\n";
        case 21: {
            const int rows = 1 + r.Below(12), bytesPerRow = 1 + r.Below(4);
            // The literal holds exactly rows * bytesPerRow bytes. The two numbers after the
            // position stay below the row's width in bits and the row count: with 4 rows of 2
            // bytes, 8 bytes are written and the numbers are at most 15 and 3.
            return "DrawBitmap " + r.Hex(rows * bytesPerRow) + " " + N(rows) + " " +
                   N(bytesPerRow) + " " + c() + " " + c() + " " + N(r.Below(bytesPerRow * 8)) +
                   " " + N(r.Below(rows)) + " " + N(r.Below(8)) + "\n";
        }
        case 22:
            // The four numbers are independent, so the second pair may be smaller than the first.
            // The restore comes in the same string, so no other call is generated between the two.
            return "SaveRegion " + N(r.Below(640)) + " " + N(r.Below(400)) + " " + N(r.Below(640)) +
                   " " + N(r.Below(400)) + "\nRestoreRegion\n";
        case 23:
            return "PlaceCursor " + N(r.Below(2)) + " " + c() + " " + c() + "\n";
        case 24:
            return "SetCursorStyle " + N(r.Below(2)) + " " + N(r.Below(20)) + "\n";
        default:
            return "SnapshotRows " + N(r.Below(400)) + " " + N(r.Below(40)) +
                   "\nGetColour\nGetZoom\n";
    }
}

inline std::string RandomScript(uint32_t seed) {
    Random r{seed};
    // Drawn once and used both for OpenDisplay and for every later View, so no view picks a zoom
    // above the one the display was opened with.
    const int maxZoom = 1 + r.Below(6);
    std::string s = "OpenDisplay " + N(maxZoom) + "\n" + View(r, maxZoom);
    const int calls = 10 + r.Below(30);
    // Counts steps, not lines: a View adds three lines and some calls add two or three.
    for (int i = 0; i < calls; ++i) s += r.Below(10) == 0 ? View(r, maxZoom) : Call(r);
    return s;
}

// A final newline yields no extra empty line, so Join gives back the same text for any script
// whose lines all end in one.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Drops lines, in ever smaller runs, while `differs` still holds.
inline std::string Shrink(const std::string& text,
                          const std::function<bool(const std::string&)>& differs) {
    std::vector<std::string> lines = Lines(text);
    // The run sizes come from the starting length alone: 8 lines are tried in runs of 4, 2 and 1.
    // A text of one line gives 0 and comes back unchanged.
    for (size_t run = lines.size() / 2; run >= 1; run /= 2) {
        // A tail shorter than the run is left for the smaller sizes. With two or more lines at the
        // start the candidate can become empty, so `differs` must accept an empty text.
        for (size_t at = 0; at + run <= lines.size();) {
            std::vector<std::string> fewer = lines;
            fewer.erase(fewer.begin() + static_cast<long>(at),
                        fewer.begin() + static_cast<long>(at + run));
            if (differs(Join(fewer))) {
                // `at` stays put, since the lines after the dropped run have moved into its place.
                // `lines` is only ever replaced by a text for which `differs` held.
                lines = std::move(fewer);
            } else {
                at += run;
            }
        }
    }
    // Each size gets one pass, so a line kept early may have become droppable after a later one
    // went; the result is small, not necessarily the smallest.
    return Join(lines);
}

}  // namespace sigma400::host::test
