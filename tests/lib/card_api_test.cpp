// The card API: the card by itself, as an emulator drives it, is the machine's card model.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "api_fixture.h"

namespace sigma400::lib::test {
namespace {

// Owns a card handle for one scope, as Machine does for a machine. Copies are deleted because two
// owners would destroy the same handle twice; the conversion operator lets a Card stand where the
// API takes a handle.
struct Card {
    sigma400_card* c = nullptr;
    explicit Card(uint16_t ioBase = 0x02A0) {
        EXPECT_EQ(sigma400_card_create(ioBase, &c), SIGMA400_OK) << sigma400_last_error();
    }
    ~Card() {
        if (c) sigma400_card_destroy(c);
    }
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;
    operator sigma400_card*() const { return c; }

    uint8_t Byte(uint16_t offset) const {
        uint8_t v = 0xEE;
        EXPECT_EQ(sigma400_card_read_byte(c, offset, &v), SIGMA400_OK) << sigma400_last_error();
        return v;
    }
    int Shown() const {
        int shown = -1;
        EXPECT_EQ(sigma400_card_shown(c, &shown), SIGMA400_OK);
        return shown;
    }
};

// The driver draws on a machine; the same plane bytes written into a card through its
// window give the same screen, as indices and as colours: one layout, one palette.
TEST(CardApi, PlanesWrittenThroughTheWindowShowAsTheMachineShowsThem) {
    Machine m;
    std::vector<uint16_t> outs;
    Call(m, "OpenDisplay", {Arg::OutPtr(), 1, Arg::OutPtr()}, &outs);
    Call(m, "SetWindow", {0, 0, 639, 399});
    for (int colour = 0; colour < 16; ++colour) {
        Call(m, "SetColour", {colour});
        // Sixteen bars of 40 pixels side by side with shifting tops and bottoms: colour 15 covers
        // x 600 to 639 and y 300 to 324, and since 300 is still below 324 no bar is empty.
        Call(m, "FillRect", {colour * 40, colour * 20, colour * 40 + 39, 399 - colour * 5});
    }
    Call(m, "SetColour", {15});
    Call(m, "Line", {0, 0, 639, 399});
    const std::vector<uint8_t> planes = Planes(m);

    Card card;
    // The mode goes first, because a mode set can clear the planes and would wipe bytes written
    // before it.
    ASSERT_EQ(sigma400_card_set_mode(card, SIGMA400_CARD_MODE, nullptr), SIGMA400_OK);
    for (int p = 0; p < 4; ++p) {
        ASSERT_EQ(sigma400_card_select_plane(card, static_cast<uint8_t>(p)), SIGMA400_OK);
        // Words and bytes alike.
        for (uint32_t off = 0; off < SIGMA400_PLANE_BYTES; off += 2) {
            const uint8_t* b = &planes[p * SIGMA400_PLANE_BYTES + off];
            // Offsets divisible by 4 go as one word, the pairs between them as two bytes: 0 is a
            // word, 2 and 3 are bytes, 4 is a word again. Both kinds of write thus reach each
            // plane.
            if (off % 4) {
                ASSERT_EQ(sigma400_card_write_byte(card, static_cast<uint16_t>(off), b[0]),
                          SIGMA400_OK);
                ASSERT_EQ(sigma400_card_write_byte(card, static_cast<uint16_t>(off + 1), b[1]),
                          SIGMA400_OK);
            } else {
                ASSERT_EQ(sigma400_card_write_word(card, static_cast<uint16_t>(off),
                                                   static_cast<uint16_t>(b[0] | b[1] << 8)),
                          SIGMA400_OK);
            }
        }
    }
    std::vector<uint8_t> want(SIGMA400_RGBA_BYTES), got(SIGMA400_RGBA_BYTES);
    ASSERT_EQ(sigma400_screen_indices(m, want.data(), want.size()), SIGMA400_OK);
    ASSERT_EQ(sigma400_card_screen_indices(card, got.data(), got.size()), SIGMA400_OK);
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + SIGMA400_INDEX_BYTES, got.begin()));
    // Sixteen different values need all four planes, so a plane that was not carried over shows up
    // even if both screens agreed.
    EXPECT_EQ(std::set<uint8_t>(got.begin(), got.begin() + SIGMA400_INDEX_BYTES).size(), 16u);
    ASSERT_EQ(sigma400_screen_rgba(m, want.data(), want.size()), SIGMA400_OK);
    ASSERT_EQ(sigma400_card_screen_rgba(card, got.data(), got.size()), SIGMA400_OK);
    EXPECT_EQ(want, got);
}

// The plane-select port takes the two low bits; words are little-endian in the window and
// a word's two bytes are both in the selected plane.
TEST(CardApi, PlaneSelectDecodesTheLowBitsAndWordsAreLittleEndian) {
    Card card;
    for (int p = 0; p < 4; ++p) {
        ASSERT_EQ(sigma400_card_select_plane(card, static_cast<uint8_t>(p)), SIGMA400_OK);
        // The low byte differs by plane, B0h to B3h, and the high byte is A0h in all four, so a
        // read at 1234h tells which plane is selected.
        ASSERT_EQ(sigma400_card_write_word(card, 0x1234, static_cast<uint16_t>(0xA0B0 + p)),
                  SIGMA400_OK);
    }
    const struct {
        uint8_t port;
        int plane;
    } selects[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {0x0D, 1}, {0xFE, 2}, {0xFF, 3}};
    for (const auto& s : selects) {
        SCOPED_TRACE("value " + std::to_string(s.port));
        // 0Dh is 1101 in binary; its two low bits are 01, so plane 1 is read and 1234h gives B1h.
        ASSERT_EQ(sigma400_card_select_plane(card, s.port), SIGMA400_OK);
        EXPECT_EQ(card.Byte(0x1234), 0xB0 + s.plane);
        EXPECT_EQ(card.Byte(0x1235), 0xA0);
        uint16_t word = 0;
        ASSERT_EQ(sigma400_card_read_word(card, 0x1234, &word), SIGMA400_OK);
        EXPECT_EQ(word, 0xA0B0 + s.plane);
    }
}

// The last byte and the last whole word of the window are in it; one byte further is not,
// and a refused write changes nothing.
TEST(CardApi, AccessesPastTheWindowAreRefused) {
    Card card;
    const struct {
        uint16_t offset;
        bool word;
        bool inside;
    } cases[] = {{0x0000, false, true},  {0x7FFF, false, true}, {0x8000, false, false},
                 {0xFFFF, false, false}, {0x7FFE, true, true},  {0x7FFF, true, false},
                 {0x8000, true, false},  {0xFFFF, true, false}};
    // The cases share one card and run in order. A word at 7FFEh ends with the last byte of the
    // window, while a word at 7FFFh would need 8000h too and is refused whole.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.word ? "word at " : "byte at ") + std::to_string(c.offset));
        const sigma400_status want = c.inside ? SIGMA400_OK : SIGMA400_ERROR_OUT_OF_RANGE;
        if (c.word) {
            uint16_t v = 0x5555;
            EXPECT_EQ(sigma400_card_write_word(card, c.offset, 0x8181), want);
            EXPECT_EQ(sigma400_card_read_word(card, c.offset, &v), want);
            // A refused read leaves the out variable alone, so it still holds the 5555h put there
            // before.
            EXPECT_EQ(v, c.inside ? 0x8181 : 0x5555);
        } else {
            uint8_t v = 0x55;
            EXPECT_EQ(sigma400_card_write_byte(card, c.offset, 0x81), want);
            EXPECT_EQ(sigma400_card_read_byte(card, c.offset, &v), want);
            EXPECT_EQ(v, c.inside ? 0x81 : 0x55);
        }
        if (!c.inside) {
            EXPECT_NE(std::strstr(sigma400_last_error(), "32 KB window"), nullptr);
        }
    }
    // Only the accepted writes landed: 0000h, 7FFEh and 7FFFh.
    std::vector<uint8_t> indices(SIGMA400_INDEX_BYTES);
    ASSERT_EQ(sigma400_card_screen_indices(card, indices.data(), indices.size()), SIGMA400_OK);
    size_t lit = 0;
    // 81h has two bits set, in the selected plane, so it lights two pixels; more would mean that a
    // refused write had wrapped round into the visible part.
    for (uint8_t v : indices) lit += v != 0;
    EXPECT_EQ(card.Byte(0x0000), 0x81);
    EXPECT_EQ(card.Byte(0x7FFE), 0x81);
    EXPECT_EQ(card.Byte(0x7FFF), 0x81);
    EXPECT_EQ(lit, 2u);  // 0000h: two pixels of row 0; 7FFEh and 7FFFh lie past row 399
}

// Mode 42h shows the card's screen on cleared planes, C2h keeps them; any other mode gives
// the screen back and leaves the planes as they are.
TEST(CardApi, ModeSwitchShowsTheScreenAndGivesItBack) {
    Card card;
    EXPECT_EQ(card.Shown(), 0);
    // Runs before each mode, so a row does not depend on what the row before it left. It also
    // selects plane 2, the plane that Byte reads after the switch. An ASSERT in here leaves the
    // lambda, not the test.
    const auto fill = [&] {
        ASSERT_EQ(sigma400_card_select_plane(card, 2), SIGMA400_OK);
        ASSERT_EQ(sigma400_card_write_byte(card, 0x0100, 0x3C), SIGMA400_OK);
    };
    const struct {
        uint8_t mode;
        int shown;
        bool keeps;
    } modes[] = {{0x42, 1, false}, {0xC2, 1, true},  {0x03, 0, true}, {0x12, 0, true},
                 {0x83, 0, true},  {0x42, 1, false}, {0x02, 0, true}};
    // C2h is 42h with the top bit 80h added, and that bit keeps the planes; 83h has it on a mode
    // that is not the card's and is treated like 03h.
    for (const auto& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        fill();
        int shown = -1;
        ASSERT_EQ(sigma400_card_set_mode(card, m.mode, &shown), SIGMA400_OK);
        EXPECT_EQ(shown, m.shown);
        EXPECT_EQ(card.Shown(), m.shown);
        EXPECT_EQ(card.Byte(0x0100), m.keeps ? 0x3C : 0x00);
    }
}

// The extension query answers AX 8F00h with the I/O base; every other AX is the machine's
// BIOS's to answer, and the answer is left alone.
TEST(CardApi, OnlyTheExtensionQueryIsTheCards) {
    for (uint16_t base : {uint16_t{0x02A0}, uint16_t{0x0240}, uint16_t{0x0000}}) {
        Card card(base);
        uint16_t answer = 0xEEEE;
        ASSERT_EQ(sigma400_card_query(card, 0x8F00, &answer), SIGMA400_OK);
        EXPECT_EQ(answer, base);
        // Near misses: 8F01h differs in the low byte, 8E00h in the high one, and 008Fh has the
        // bytes swapped, so the whole of AX has to match.
        for (uint16_t ax : {uint16_t{0x8F01}, uint16_t{0x8FFF}, uint16_t{0x8E00}, uint16_t{0x0F00},
                            uint16_t{0x0042}, uint16_t{0x008F}}) {
            answer = 0xEEEE;
            EXPECT_EQ(sigma400_card_query(card, ax, &answer), SIGMA400_ERROR_UNSUPPORTED) << ax;
            EXPECT_EQ(answer, 0xEEEE);
        }
    }
}

// Every card function answers a NULL, a destroyed and a made-up handle with its own code;
// two cards never share plane memory.
TEST(CardApi, HandlesThatNameNoCardAreRefused) {
    sigma400_card* destroyed = nullptr;
    ASSERT_EQ(sigma400_card_create(0x02A0, &destroyed), SIGMA400_OK);
    ASSERT_EQ(sigma400_card_destroy(destroyed), SIGMA400_OK);
    Card live;
    // If the new card had the address of the destroyed one, the stale handle would name a live
    // card and the checks below would mean nothing.
    ASSERT_NE(live.c, destroyed);
    // Points at no object, so the library has to reject it by its value, without reading through
    // it.
    auto* madeUp = reinterpret_cast<sigma400_card*>(uintptr_t{0x7654321});
    // Large enough for the RGBA call, the bigger of the two, so a refusal comes from the handle
    // and not from the size.
    std::vector<uint8_t> buffer(SIGMA400_RGBA_BYTES);
    uint8_t byte = 0;
    uint16_t word = 0;
    int flag = 0;
    // Each entry passes valid arguments apart from the handle, which is the one thing left to
    // refuse. A new card function needs an entry here to be covered.
    const std::function<sigma400_status(sigma400_card*)> calls[] = {
        [](sigma400_card* c) { return sigma400_card_destroy(c); },
        [](sigma400_card* c) { return sigma400_card_select_plane(c, 1); },
        [&](sigma400_card* c) { return sigma400_card_read_byte(c, 0, &byte); },
        [](sigma400_card* c) { return sigma400_card_write_byte(c, 0, 1); },
        [&](sigma400_card* c) { return sigma400_card_read_word(c, 0, &word); },
        [](sigma400_card* c) { return sigma400_card_write_word(c, 0, 1); },
        [&](sigma400_card* c) { return sigma400_card_set_mode(c, 0x42, &flag); },
        [&](sigma400_card* c) { return sigma400_card_shown(c, &flag); },
        [&](sigma400_card* c) { return sigma400_card_query(c, 0x8F00, &word); },
        [&](sigma400_card* c) {
            return sigma400_card_screen_indices(c, buffer.data(), buffer.size());
        },
        [&](sigma400_card* c) {
            return sigma400_card_screen_rgba(c, buffer.data(), buffer.size());
        },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE("function " + std::to_string(i));
        EXPECT_EQ(calls[i](nullptr), SIGMA400_ERROR_NULL_HANDLE);
        EXPECT_EQ(calls[i](destroyed), SIGMA400_ERROR_INVALID_HANDLE);
        EXPECT_NE(std::strstr(sigma400_last_error(), "no live card"), nullptr);
        EXPECT_EQ(calls[i](madeUp), SIGMA400_ERROR_INVALID_HANDLE);
    }
    // Out pointers and buffers.
    EXPECT_EQ(sigma400_card_create(0x02A0, nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(sigma400_card_read_byte(live, 0, nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(sigma400_card_read_word(live, 0, nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(sigma400_card_shown(live, nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(sigma400_card_query(live, 0x8F00, nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(sigma400_card_screen_indices(live, buffer.data(), SIGMA400_INDEX_BYTES - 1),
              SIGMA400_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(sigma400_card_screen_rgba(live, buffer.data(), SIGMA400_RGBA_BYTES - 1),
              SIGMA400_ERROR_BUFFER_TOO_SMALL);

    // Both cards are used on the plane they start with and at the same offset, so shared memory
    // would show 99h in `other`.
    Card other;
    ASSERT_EQ(sigma400_card_write_byte(live, 0x40, 0x99), SIGMA400_OK);
    EXPECT_EQ(other.Byte(0x40), 0x00);
    EXPECT_EQ(live.Byte(0x40), 0x99);
}

// The header's example, built as it stands there, draws sixteen bars in a white frame.
TEST(CardApi, TheHeadersExampleDrawsItsPicture) {
    // The process id keeps test runs at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sigma400-card-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path ppm = dir / "card.ppm";
    const std::string command = std::string(SIGMA400_CARD_EXAMPLE) + " '" + ppm.string() + "'";
    const int status = std::system(command.c_str());
    // system() returns a wait status, so the exit code can be read just after WIFEXITED confirms a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    // Takes the single whitespace byte that ends the PPM header; >> leaves it in the stream, and
    // it would shift the pixels by one byte.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, SIGMA400_SCREEN_WIDTH);
    ASSERT_EQ(height, SIGMA400_SCREEN_HEIGHT);
    std::vector<uint8_t> rgb((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(rgb.size(), size_t{3} * width * height);
    std::filesystem::remove_all(dir);

    uint8_t palette[64];
    ASSERT_EQ(sigma400_palette_rgba(palette), SIGMA400_OK);
    const auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
        return std::vector<uint8_t>{p[0], p[1], p[2]};
    };
    const auto colour = [&](int v) {
        // The palette has four bytes an entry and the picture three a pixel, so the fourth is
        // dropped: colour 15 is bytes 60 to 62.
        return std::vector<uint8_t>{palette[4 * v], palette[4 * v + 1], palette[4 * v + 2]};
    };
    for (int bar = 0; bar < 16; ++bar) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        EXPECT_EQ(at(bar * 40 + 20, 200), colour(bar));
        // Rows 4 and 395 must show the bar while rows 3 and 396 are white, which puts the frame's
        // inner edges between them. Bar 15 has the frame's own colour, so the other bars prove the
        // edge.
        EXPECT_EQ(at(bar * 40 + 1, 4), colour(bar));
        EXPECT_EQ(at(bar * 40 + 38, 395), colour(bar));
        EXPECT_EQ(at(bar * 40 + 20, 3), colour(15));  // the frame's top
        EXPECT_EQ(at(bar * 40 + 20, 396), colour(15));
    }
    // Steps of 57 end exactly on the last row, since 7 * 57 = 399, so both corners of each side
    // are tested.
    for (int y = 0; y < height; y += 57) {
        EXPECT_EQ(at(0, y), colour(15));
        EXPECT_EQ(at(639, y), colour(15));
    }
}

}  // namespace
}  // namespace sigma400::lib::test
