// Writes the seed corpus of slots_fuzz into a folder: every slot with ordinary arguments in a
// few settings (display open or not, zoom 1 or 4, XOR drawing), and some longer sequences;
// and, given a second folder, one call script per slot for script_fuzz (a host byte, then
// the script).
// Usage: slot_seeds SLOTS_FOLDER [SCRIPT_FOLDER]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/slot_table.h"
#include "slot_input.h"

namespace sigma400::fuzz {
namespace {

constexpr uint8_t kOpenWhole = kSetupOpen | kSetupWholeScreen;

std::vector<uint8_t> Bytes(const char* text, bool counted, bool zero) {
    std::vector<uint8_t> b;
    std::string t(text);
    if (counted) b.push_back(static_cast<uint8_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
    if (zero) b.push_back(0);
    return b;
}

// One call of slot n with ordinary arguments: coordinates inside a whole-screen window.
void OrdinaryCall(Writer& w, const SlotInfo& s) {
    static constexpr int kValues[8] = {100, 80, 300, 200, 40, 30, 5, 1};
    w.Call(s.number);
    int v = 0;
    for (int a = 0; a < s.argCount; ++a) {
        switch (s.args[a].kind) {
            case ArgKind::TextCounted:
                w.Data(Bytes("Hello\xC1", true, false));
                break;
            case ArgKind::TextZero:
                w.Data(Bytes("Hello\xC1", false, true));
                break;
            case ArgKind::Points:
                w.Data({10, 0, 10, 0, 5, 0, 0, 0, 0, 0, 5, 0, 3, 0, 3, 0});
                break;
            case ArgKind::Bits:
                w.Data({0xFF, 0x81, 0xBD, 0xA5, 0xA5, 0xBD, 0x81, 0xFF, 0x18, 0x3C});
                break;
            case ArgKind::OutByte:
            case ArgKind::OutWord:
            case ArgKind::OutDescriptor:
                w.Out(static_cast<uint8_t>(4 * a));
                break;
            default:
                w.Value(kValues[v++ % 8]);
                break;
        }
    }
}

void Save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::perror(path.c_str());
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void Save(const std::string& folder, const std::string& name, const Writer& w) {
    Save(folder, name, w.bytes);
}

// The same ordinary call as a script line, out pointers left out as scripts write them.
std::string OrdinaryLine(const SlotInfo& s) {
    static constexpr int kValues[8] = {100, 80, 300, 200, 40, 30, 5, 1};
    std::string line = s.name;
    int v = 0;
    for (int a = 0; a < s.argCount; ++a) {
        switch (s.args[a].kind) {
            case ArgKind::TextCounted:
                line += " \"Hello\\xC1\"";
                break;
            case ArgKind::TextZero:
                line += " \"Hi\\t\\\"\"";
                break;
            case ArgKind::Points:
                line += " [10,10 5,0 0,-5 0x10,3]";
                break;
            case ArgKind::Bits:
                line += " <FF 81 BD A5A5 BD 81 FF>";
                break;
            case ArgKind::OutByte:
            case ArgKind::OutWord:
            case ArgKind::OutDescriptor:
                break;
            default:
                line += " " + std::to_string(kValues[v++ % 8]);
                break;
        }
    }
    return line;
}

void ScriptSeeds(const std::string& folder) {
    for (const SlotInfo& s : kSlots) {
        std::string text = "OpenDisplay 16\nSetWindow 0 0 639 399  # whole screen\nSetOrigin 0 0\n";
        text += OrdinaryLine(s) + "\n";
        std::vector<uint8_t> bytes{0};
        bytes.insert(bytes.end(), text.begin(), text.end());
        Save(folder, std::to_string(s.number) + "-" + s.name, bytes);
    }
}

int Main(const std::string& folder) {
    for (const SlotInfo& s : kSlots) {
        const std::string name = std::to_string(s.number) + "-" + s.name;
        Writer open(kOpenWhole);
        open.Value(16).Call(8).Value(12);
        OrdinaryCall(open, s);
        Save(folder, name, open);

        Writer closed(0);
        OrdinaryCall(closed, s);
        Save(folder, name + "-closed", closed);

        Writer zoomed(kOpenWhole);
        zoomed.Value(16).Call(10).Value(4).Call(48);
        OrdinaryCall(zoomed, s);
        OrdinaryCall(zoomed, s);
        Save(folder, name + "-zoom4-xor", zoomed);
    }

    // A drawing session: lines, shapes, text and a region round trip.
    Writer session(kOpenWhole);
    session.Value(8);
    for (int n : {30, 29, 29, 28, 23, 19, 25, 21, 41, 37, 39, 49, 44, 50, 51, 13, 14, 13, 1})
        OrdinaryCall(session, kSlots[n]);
    Save(folder, "session", session);

    // Limits: huge grids, rectangles and text; zoom beyond the table; settings round trip.
    Writer limits(kOpenWhole);
    limits.Value(0);
    limits.Call(25).Value(1);
    limits.Call(26).Value(2).Value(0xFFFF).Value(0x8000);
    limits.Call(11).Value(-32768).Value(-32768).Value(32767).Value(32767);
    limits.Call(44).Value(-32768).Value(-32768).Value(32767).Value(32767);
    limits.Call(39).Data(Bytes("WWWWWWWW", true, false)).Value(0).Value(0).Value(32767);
    limits.Call(21).Value(300).Value(200).Value(0xFFFF).Value(0xFFFF).Value(1);
    limits.Call(41).Value(0).Value(0).Value(600).Value(300).Value(0xFFFF).Value(2);
    limits.Call(10).Value(0xFFFF).Call(15).Call(10).Value(0).Call(16);
    Save(folder, "limits", limits);

    // Findings, kept as seeds: a wide track whose bundle starts far before the screen.
    Writer track(kOpenWhole);
    track.Value(97);
    track.Call(12).Value(-1).Value(-32768);
    track.Call(11).Value(-32768).Value(-32768).Value(32767).Value(32767);
    track.Call(46).Call(30).Value(-17991).Value(24761);
    track.Call(42).Value(32767).Value(32767).Value(32767).Value(1);
    Save(folder, "finding-wide-track-distant-origin", track);

    // Far pointers at the edges of the address space and into the driver's own blocks.
    Writer pointers(kOpenWhole);
    pointers.Value(4);
    pointers.Call(6).Anywhere(0xFFFF, 0xFFFF).Anywhere(0x0000, 0x0000);
    pointers.Call(51).Value(0).Value(400).Anywhere(0xF000, 0xFFFC);
    pointers.Call(27).Value(0x7FFF).Anywhere(0xFFFF, 0x0010);
    pointers.Call(37).Scratch(0x3FFF).Value(10).Value(10);
    pointers.Call(32)
        .Anywhere(0xB800, 0)
        .Value(400)
        .Value(80)
        .Value(0)
        .Value(0)
        .Value(0)
        .Value(0)
        .Value(4);
    pointers.Call(kLoadAgain).Anywhere(0xFFFF, 0xFFFA);
    Save(folder, "pointers", pointers);

    // Extreme ranges: images whose rows x bytesPerRow pass 64 KB (two the engines once drew
    // differently), counts near 32,767, offsets near FFFFh.
    const std::vector<uint8_t> bits = {0x6A, 0xD8, 0x60, 0x4C, 0xA0, 0x4C, 0x18, 0x66,
                                       0x28, 0xED, 0x10, 0xF0, 0x18, 0x00, 0x14, 0xAD};
    Writer extremes(kOpenWhole);
    extremes.Value(1);
    extremes.Call(11).Value(0).Value(0).Value(32767).Value(32767);
    extremes.Call(32).Data({0x3A}).Value(328).Value(45505).Value(-256).Value(-125).Value(-45);
    extremes.Value(32768).Value(16384);
    extremes.Call(11).Value(-100).Value(-100).Value(1279).Value(32767);
    extremes.Call(32).Data(bits).Value(-32767).Value(-1568).Value(16).Value(15).Value(-32768);
    extremes.Value(122).Value(256);
    extremes.Call(27).Value(32767).Anywhere(0x0000, 0xFFF0);
    extremes.Call(37).Anywhere(0x0FFF, 0xFFFE).Value(10).Value(10);
    extremes.Call(51).Value(0xFFFF).Value(32767).Anywhere(0x0000, 0xFFFD);
    Save(folder, "extremes", extremes);
    return 0;
}

}  // namespace
}  // namespace sigma400::fuzz

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: slot_seeds SLOTS_FOLDER [SCRIPT_FOLDER]\n");
        return 2;
    }
    if (argc == 3) sigma400::fuzz::ScriptSeeds(argv[2]);
    return sigma400::fuzz::Main(argv[1]);
}
