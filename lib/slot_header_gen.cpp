// Writes include/sigma400/slots.h, the C names of the 52 slots with the words each takes,
// from the driver's slot table:
//   sigma400_slot_header            the header on standard output
//   sigma400_slot_header --check F  exit status 1, with a message, when F is not that header
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "frame/slot_table.h"

namespace {

using sigma400::ArgKind;
using sigma400::kSlots;
using sigma400::SlotInfo;

// OpenDisplay -> OPEN_DISPLAY, BitmapTextZRel -> BITMAP_TEXT_Z_REL, Reserved18 -> RESERVED_18.
std::string MacroName(const char* name) {
    std::string out;
    for (size_t i = 0; name[i]; ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // Only the first digit of a run gets an underscore, so Reserved18 becomes RESERVED_18 and
        // not RESERVED_1_8.
        const bool prevDigit = i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9';
        if (i > 0 && (upper || (digit && !prevDigit))) out += '_';
        // Whatever is neither a capital nor a digit is taken for a lower-case letter and shifted
        // to its capital, so slot names must consist of ASCII letters and digits.
        out += upper || digit ? c : static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

const char* ResultText(sigma400::ResultKind k) {
    switch (k) {
        case sigma400::ResultKind::None:
            return "no result";
        case sigma400::ResultKind::Byte:
            return "an 8-bit result";
        case sigma400::ResultKind::Word:
            return "a 16-bit result";
        case sigma400::ResultKind::Far:
            return "a far-pointer result";
    }
    return "";
}

// Header asks this for far-pointer arguments only. A new far-pointer kind needs its own case here,
// or its parentheses in the header come out empty.
const char* KindText(ArgKind k) {
    switch (k) {
        case ArgKind::TextCounted:
            return "length-prefixed text";
        case ArgKind::TextZero:
            return "zero-terminated text";
        case ArgKind::Points:
            return "point list";
        case ArgKind::Bits:
            return "bitmap bytes";
        case ArgKind::OutByte:
            return "out byte";
        case ArgKind::OutWord:
            return "out word";
        case ArgKind::OutDescriptor:
            return "out 6-byte descriptor";
        default:
            return "";
    }
}

// `words` as comment lines of at most 96 columns, " * " first.
void Wrap(std::ostream& out, const std::string& words) {
    std::string line = " *";
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        // The 1 is the space before the word: at 90 columns a five-letter word still fits, making
        // 96, and a six-letter one starts a new line. A word too long for any line is not split
        // but runs over.
        if (line.size() + 1 + word.size() > 96) {
            out << line << '\n';
            line = " *";
        }
        line += ' ' + word;
    }
    // The loop writes a line only when the next word overflows it, so the last one is still
    // pending here.
    out << line << '\n';
}

// Builds the whole header in memory, so that main prints and checks the very same text.
std::string Header() {
    std::ostringstream out;
    out << "/*\n"
           " * The 52 slots of the driver's EntryTable by name, for sigma400_call, with the "
           "words\n"
           " * each takes in push order: a far pointer as its segment, then its offset. "
           "Generated\n"
           " * from the driver's slot table by lib/slot_header_gen.cpp (a test keeps it in "
           "step:\n"
           " * build/lib/sigma400_slot_header > include/sigma400/slots.h rewrites it). "
           "Included by\n"
           " * sigma400/sigma400.h.\n"
           " */\n"
           "#ifndef SIGMA400_SLOTS_H\n"
           "#define SIGMA400_SLOTS_H\n";
    for (const SlotInfo& slot : kSlots) {
        const std::string name = MacroName(slot.name);
        int words = 0;
        std::string list;
        for (int a = 0; a < slot.argCount; ++a) {
            const auto& arg = slot.args[a];
            if (!list.empty()) list += ", ";
            // A far pointer is one argument but two pushed words, so it is listed twice, segment
            // first, to match the push order.
            if (sigma400::IsFarPointer(arg.kind)) {
                list += std::string(arg.name) + " segment, " + arg.name + " offset (" +
                        KindText(arg.kind) + ")";
            } else {
                list += arg.name;
            }
            words += sigma400::ArgWords(arg.kind);
        }
        std::string text = "Slot " + std::to_string(slot.number) + ", " + slot.name + ": ";
        // The list belongs to the second branch only: a slot without arguments reads "no words",
        // and one with a single one-word argument x reads "1 word: x".
        text += words == 0 ? "no words"
                           : std::to_string(words) + (words == 1 ? " word: " : " words: ") + list;
        text += "; " + std::string(ResultText(slot.result)) + ".";
        out << "\n/*\n";
        Wrap(out, text);
        out << " */\n"
            << "#define SIGMA400_SLOT_" << name << ' ' << static_cast<int>(slot.number) << '\n'
            << "#define SIGMA400_SLOT_" << name << "_WORDS " << words << '\n';
    }
    out << "\n#endif\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string header = Header();
    if (argc == 1) {
        std::cout << header;
        // The flush brings out a failed write, such as a full disk, while the exit status can
        // still report it.
        return std::cout.flush() ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--check") {
        // Binary mode keeps line endings as they are, so the comparison is byte for byte. A file
        // that cannot be opened reads as empty and is reported as a mismatch.
        std::ifstream in(argv[2], std::ios::binary);
        const std::string kept(std::istreambuf_iterator<char>(in), {});
        if (kept == header) return 0;
        std::cerr << argv[2]
                  << " is not what the slot table gives: rewrite it with "
                     "build/lib/sigma400_slot_header > include/sigma400/slots.h\n";
        return 1;
    }
    // Status 2 keeps a wrong command line apart from a failed check or write, which gives 1.
    std::cerr << "usage: sigma400_slot_header [--check FILE]\n";
    return 2;
}
