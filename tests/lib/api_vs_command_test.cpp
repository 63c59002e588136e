// One road: slot calls made through the C API, a script run through the API and the same
// script run by the `sigma400` command leave the same planes, state and results.
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "api_fixture.h"
#include "cli/cli_fixture.h"

namespace sigma400::lib::test {
namespace {

using Json = nlohmann::ordered_json;

// The calls, as a script, and as a host makes them through the API.
const char kScript[] =
    "OpenDisplay 8\n"
    "SetWindow 0 0 639 399\n"
    "SetOrigin 0 0\n"
    "SetZoom 1\n"
    "SetColour 1\n"
    "FillRect 0 0 639 21\n"
    "SetColour 15\n"
    "BitmapText \"Title\" 8 14\n"
    "SetZoom 2\n"
    "SetOrigin 10 30\n"
    "SetColour 11\n"
    "WideLine 60 60 400 60\n"
    "WideLineRel 40 40\n"
    "SetColour 12\n"
    "PatternLine 40 120 460 120\n"
    "DrawOval 300 300 80 40 1\n"
    "DrawTrack 100 400 500 600 30 0\n"
    "PlotPoints 3 [10,10 50,0 0,50]\n"
    "StrokeTextZ 3 \"ABCD\" 100 500 2\n"
    "SaveSettings\n"
    "SetXorMode\n"
    "InvertRect 0 0 200 100\n"
    "PlaceCursor 1 320 200\n"
    "SaveRegion 0 0 100 100\n"
    "GetScreenLimits\n"
    "GetColour\n"
    "GetScratchBuffer\n";

// Issues the calls of kScript one for one and in the same order; the planes and state depend on
// that order, so a line added to the script needs its call here. Entries go to `results` just for
// OpenDisplay and the three Get calls at the end, and the list must match what Shape keeps of the
// command's output, entry for entry.
void MakeTheCalls(sigma400_machine* m, std::vector<Json>* results) {
    // Builds an entry with the keys slot, result, outs in that order. Json is ordered_json and the
    // test compares dumped text, so inserting them in another order than Shape does would fail the
    // comparison even with equal values.
    auto note = [&](const char* slot, const sigma400_result& r, std::vector<uint16_t> outs = {}) {
        Json j;
        j["slot"] = slot;
        if (r.kind == SIGMA400_RESULT_FAR) {
            j["result"] = {{"segment", r.segment}, {"offset", r.offset}};
        } else if (r.kind != SIGMA400_RESULT_NONE) {
            j["result"] = r.value;
        }
        if (!outs.empty()) j["outs"] = outs;
        results->push_back(j);
    };
    std::vector<uint16_t> outs;
    // The script line gives just the 8; here the two out pointers around it are passed as
    // arguments of their own, and Call appends the word read back from each to `outs`.
    sigma400_result r = Call(m, "OpenDisplay", {Arg::OutPtr(), 8, Arg::OutPtr()}, &outs);
    note("OpenDisplay", r, outs);
    Call(m, "SetWindow", {0, 0, 639, 399});
    Call(m, "SetOrigin", {0, 0});
    Call(m, "SetZoom", {1});
    Call(m, "SetColour", {1});
    Call(m, "FillRect", {0, 0, 639, 21});
    Call(m, "SetColour", {15});
    Call(m, "BitmapText", {Arg::Text("Title"), 8, 14});
    Call(m, "SetZoom", {2});
    Call(m, "SetOrigin", {10, 30});
    Call(m, "SetColour", {11});
    Call(m, "WideLine", {60, 60, 400, 60});
    Call(m, "WideLineRel", {40, 40});
    Call(m, "SetColour", {12});
    Call(m, "PatternLine", {40, 120, 460, 120});
    Call(m, "DrawOval", {300, 300, 80, 40, 1});
    Call(m, "DrawTrack", {100, 400, 500, 600, 30, 0});
    // Three points as little-endian words: the bytes 10, 0 make 10, so the twelve bytes read 10,10
    // then 50,0 then 0,50, the list in the script.
    Call(m, "PlotPoints", {3, Arg::Bytes({10, 0, 10, 0, 50, 0, 0, 0, 0, 0, 50, 0})});
    Call(m, "StrokeTextZ", {3, Arg::TextZ("ABCD"), 100, 500, 2});
    Call(m, "SaveSettings", {});
    Call(m, "SetXorMode", {});
    Call(m, "InvertRect", {0, 0, 200, 100});
    Call(m, "PlaceCursor", {1, 320, 200});
    Call(m, "SaveRegion", {0, 0, 100, 100});
    // Call appends to `outs` and does not empty it, so without this the two words of OpenDisplay
    // would stand before the screen limits.
    outs.clear();
    r = Call(m, "GetScreenLimits", {Arg::OutPtr(), Arg::OutPtr()}, &outs);
    note("GetScreenLimits", r, outs);
    note("GetColour", Call(m, "GetColour", {}));
    note("GetScratchBuffer", Call(m, "GetScratchBuffer", {}));
}

// The command's JSON lines in the same shape: result and out words in argument order.
std::vector<Json> Shape(const std::string& text) {
    std::vector<Json> out;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        const Json line = Json::parse(row);
        if (line["line"] == 0) continue;
        Json j;
        j["slot"] = line["slot"];
        // The const operator[] of this JSON type must not be asked for a missing key, hence the
        // contains() test here and for the out words.
        if (line.contains("result")) j["result"] = line["result"];
        std::vector<uint16_t> outs;
        // The order of this list fixes the order of the words in `outs`, whatever the order of
        // keys in the row. A slot added to the script with other out names needs them here in
        // argument order, or its words drop out of the comparison.
        for (const char* name : {"scratchSegmentOut", "statusOut", "maxXOut", "maxYOut"})
            if (line.contains(name)) outs.push_back(line[name]);
        if (!outs.empty()) j["outs"] = outs;
        out.push_back(j);
    }
    return out;
}

class ApiAndCommand : public host::test::Cli {};

TEST_F(ApiAndCommand, SlotCallsScriptRunAndCommandLeaveTheSamePlanesStateAndResults) {
    Write("calls.s4", kScript);
    const host::test::Outcome run = Sigma("run calls.s4 --planes planes.bin --state state.json");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string planes = Read("planes.bin");
    const std::string state = Read("state.json");
    ASSERT_EQ(planes.size(), SIGMA400_PLANES_BYTES);

    // Machine loads the driver in its constructor here, before the first slot call; `scripted`
    // below passes false and leaves the loading to sigma400_run_script.
    Machine api;
    std::vector<Json> results;
    MakeTheCalls(api, &results);
    const std::vector<uint8_t> apiPlanes = Planes(api);
    EXPECT_TRUE(apiPlanes == std::vector<uint8_t>(planes.begin(), planes.end()))
        << "the planes differ";
    EXPECT_EQ(StateJson(api), state);
    EXPECT_EQ(Json(results).dump(), Json(Shape(run.out)).dump());

    Machine scripted(nullptr, false);
    ASSERT_EQ(sigma400_run_script(scripted, kScript, std::strlen(kScript), nullptr), SIGMA400_OK)
        << sigma400_last_error();
    const char* json = nullptr;
    ASSERT_EQ(sigma400_script_output(scripted, &json), SIGMA400_OK);
    EXPECT_EQ(std::string(json), run.out);
    EXPECT_EQ(Planes(scripted), apiPlanes);
    EXPECT_EQ(StateJson(scripted), state);
    size_t calls = 0;
    sigma400_calls_made(scripted, &calls);
    // One call for each of the 27 lines of kScript; a line added there changes this number.
    EXPECT_EQ(calls, 27u);

    // The screen as PNG is the command's -o file.
    ASSERT_EQ(Sigma("run calls.s4 -o screen.png --scale 2").status, 0);
    const uint8_t* png = nullptr;
    size_t size = 0;
    ASSERT_EQ(sigma400_screen_png(scripted, 2, &png, &size), SIGMA400_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png), size), Read("screen.png"));

    // The pixel values are the PNG's palette indices, and RGBA shows each as its palette
    // entry.
    ASSERT_EQ(Sigma("run calls.s4 -o plain.png").status, 0);
    const host::test::Png plain = ReadPng("plain.png");
    std::vector<uint8_t> indices(SIGMA400_INDEX_BYTES), rgba(SIGMA400_RGBA_BYTES);
    ASSERT_EQ(sigma400_screen_indices(scripted, indices.data(), indices.size()), SIGMA400_OK);
    ASSERT_EQ(sigma400_screen_rgba(scripted, rgba.data(), rgba.size()), SIGMA400_OK);
    EXPECT_TRUE(indices == plain.index);
    ASSERT_EQ(plain.palette.size(), 16u);
    size_t wrong = 0;
    // Pixel i has its four bytes at 4 * i: pixel 5 is at 20 to 23, red, green, blue and then an
    // alpha of FFh. Mismatches are counted so that a wrong palette gives one failure instead of
    // one for each pixel.
    for (size_t i = 0; i < SIGMA400_INDEX_BYTES; ++i) {
        const png_color c = plain.palette[plain.index[i]];
        wrong += rgba[4 * i] != c.red || rgba[4 * i + 1] != c.green || rgba[4 * i + 2] != c.blue ||
                 rgba[4 * i + 3] != 0xFF;
    }
    EXPECT_EQ(wrong, 0u);
    // Guards against an empty pass: two blank screens would agree in the checks above, but hold a
    // single value.
    EXPECT_GT(std::set<uint8_t>(indices.begin(), indices.end()).size(), 4u);
}

// The state's fields come out of sigma400_read_state with the values --state writes.
TEST_F(ApiAndCommand, TheStateFieldsAreTheStateJson) {
    Machine m(nullptr, false);
    ASSERT_EQ(sigma400_run_script(m, kScript, std::strlen(kScript), nullptr), SIGMA400_OK);
    sigma400_state s;
    ASSERT_EQ(sigma400_read_state(m, &s), SIGMA400_OK);
    const Json j = Json::parse(StateJson(m));
    const Json& k = j["savedSettings"];
    std::vector<int> colourMap(s.colour_map, s.colour_map + 16);
    const std::pair<const char*, long> fields[] = {
        {"penX", s.pen_x},
        {"penY", s.pen_y},
        {"colour", s.colour},
        {"hardwareColour", s.hardware_colour},
        {"zoom", s.zoom},
        {"zoomTableFor", s.zoom_table_for},
        {"zoomTableSegment", s.zoom_table_segment},
        {"windowXMin", s.window_x_min},
        {"windowYMin", s.window_y_min},
        {"windowXMax", s.window_x_max},
        {"windowYMax", s.window_y_max},
        {"originX", s.origin_x},
        {"originY", s.origin_y},
        {"cursorX", s.cursor_x},
        {"cursorY", s.cursor_y},
        {"cursorShown", s.cursor_shown},
        {"cursorStyle", s.cursor_style},
        {"cursorSize", s.cursor_size},
        {"graphicsActive", s.graphics_active},
        {"savedVideoMode", s.saved_video_mode},
        {"savedVideoPage", s.saved_video_page},
        {"regionSaved", s.region_saved},
        {"savedRegionBytesPerRow", s.saved_region_bytes_per_row},
        {"savedRegionRows", s.saved_region_rows},
        {"altGlyphPending", s.alt_glyph_pending},
        {"scratchSegment", s.scratch_segment},
        {"videoMode", s.video_mode},
        {"videoPage", s.video_page},
        {"planeSelectPort", s.plane_select_port},
    };
    size_t numbers = 0;
    for (const auto& [name, value] : fields) {
        EXPECT_EQ(j[name].get<long>(), value) << name;
        ++numbers;
    }
    EXPECT_EQ(j["drawMode"], s.draw_mode_xor ? "Xor" : "Or");
    EXPECT_EQ(j["colourMap"].get<std::vector<int>>(), colourMap);
    const std::pair<const char*, long> saved[] = {
        {"colour", s.saved_settings.colour},
        {"zoom", s.saved_settings.zoom},
        {"penX", s.saved_settings.pen_x},
        {"penY", s.saved_settings.pen_y},
        {"windowXMin", s.saved_settings.window_x_min},
        {"windowYMin", s.saved_settings.window_y_min},
        {"windowXMax", s.saved_settings.window_x_max},
        {"windowYMax", s.saved_settings.window_y_max},
        {"originX", s.saved_settings.origin_x},
        {"originY", s.saved_settings.origin_y},
    };
    for (const auto& [name, value] : saved) EXPECT_EQ(k[name].get<long>(), value) << name;
    // Every field of the JSON is among those compared.
    EXPECT_EQ(j.size(), numbers + 3);  // + drawMode, colourMap, savedSettings
    // Ten keys are compared above; an eleventh in savedSettings fails here until it gets a row in
    // `saved`. The check before it does the same for the outer object, with 29 table rows plus 3
    // making 32.
    EXPECT_EQ(k.size(), std::size(saved));
    // Fixed values from the script: SetXorMode comes after SaveSettings and no later line changes
    // the mode back, and SaveRegion has run. They keep the comparison from passing on a state that
    // was left untouched.
    EXPECT_EQ(j["drawMode"], "Xor");
    EXPECT_EQ(s.region_saved, 0xFF);
}

// A call limit stops the run after that many calls, as the script cut there would.
TEST_F(ApiAndCommand, ACallLimitRunsTheFirstCallsOnly) {
    const std::string script = kScript;
    size_t cut = 0;
    // Each round moves `cut` just past the next newline: the first line is 13 characters long, so
    // `cut` goes from 0 to 14. After twelve rounds the text before `cut` ends with the WideLine
    // line.
    for (int lines = 0; lines < 12; ++lines) cut = script.find('\n', cut) + 1;
    Machine whole(nullptr, false), limited(nullptr, false);
    ASSERT_EQ(sigma400_run_script(whole, script.data(), cut, nullptr), SIGMA400_OK);
    sigma400_script_options o;
    sigma400_script_options_init(&o);
    o.call_limit = 12;
    ASSERT_EQ(sigma400_run_script(limited, script.data(), script.size(), &o), SIGMA400_OK);
    EXPECT_EQ(Planes(limited), Planes(whole));
    EXPECT_EQ(StateJson(limited), StateJson(whole));
    size_t calls = 0;
    sigma400_calls_made(limited, &calls);
    EXPECT_EQ(calls, 12u);
    // Slot calls may go on after a run.
    EXPECT_EQ(Call(limited, "GetColour", {}).value, 11);
}

// Checks that number, name and number again form a round trip for each slot, and that the argument
// kinds add up to the slot's argument size.
TEST(ApiSlots, TheSlotTableIsTheCommandsListing) {
    std::string listing;
    for (int n = 0; n < SIGMA400_SLOT_COUNT; ++n) {
        sigma400_slot_info s;
        ASSERT_EQ(sigma400_slot(n, &s), SIGMA400_OK);
        EXPECT_EQ(s.number, n);
        int found = -1;
        ASSERT_EQ(sigma400_find_slot(s.name, &found), SIGMA400_OK);
        EXPECT_EQ(found, n);
        int words = 0;
        for (int a = 0; a < s.arg_count; ++a) {
            sigma400_slot_arg arg;
            ASSERT_EQ(sigma400_slot_argument(n, a, &arg), SIGMA400_OK);
            // Kinds from SIGMA400_ARG_TEXT upward are far pointers and take two words, the lower
            // ones take one; this relies on the order of the kind constants. BitmapText, called
            // above with a text and two numbers, has 2 + 1 + 1 = 4 words, so 8 bytes.
            words += arg.kind >= SIGMA400_ARG_TEXT ? 2 : 1;
        }
        EXPECT_EQ(2 * words, s.arg_bytes) << s.name;
    }
    sigma400_slot_info rel;
    // The loop proves just that the table agrees with itself; these fixed entries pin slots 29 and
    // 4 to their meaning, so a shifted table is caught.
    sigma400_slot(29, &rel);
    EXPECT_STREQ(rel.name, "LineRel");
    sigma400_slot_arg dy;
    sigma400_slot_argument(29, 1, &dy);
    EXPECT_STREQ(dy.name, "dy");
    EXPECT_STREQ(dy.kind_name, "s16");
    sigma400_slot_info scratch;
    sigma400_slot(4, &scratch);
    EXPECT_EQ(scratch.result, SIGMA400_RESULT_FAR);
    EXPECT_STREQ(scratch.result_name, "far pointer");
}

TEST(ApiVersion, TheLibraryIsTheHeadersVersion) {
    EXPECT_STREQ(sigma400_version(), SIGMA400_VERSION_STRING);
    EXPECT_EQ(sigma400_version_number(), SIGMA400_VERSION_NUMBER);
}

}  // namespace
}  // namespace sigma400::lib::test

namespace sigma400::lib::test {
namespace {

// One version everywhere: the project's, the header's, the packages' and the command's.
TEST_F(ApiAndCommand, TheCommandTheHeaderAndThePackagesHaveTheProjectsVersion) {
    const std::string version = SIGMA400_PROJECT_VERSION;
    EXPECT_EQ(SIGMA400_VERSION_STRING, version);
    EXPECT_EQ(std::to_string(SIGMA400_VERSION_MAJOR) + "." +
                  std::to_string(SIGMA400_VERSION_MINOR) + "." +
                  std::to_string(SIGMA400_VERSION_PATCH),
              version);
    const host::test::Outcome shown = Sigma("--version");
    EXPECT_EQ(shown.status, 0);
    // The second line names the emulator the x86 engine is linked with: the one the build
    // makes, unless it was configured to take the machine's.
    const std::string emulator = shown.out.substr(shown.out.find('\n') + 1);
    // The emulator text is what follows the first newline, so this is the first line with its
    // newline. Without a newline find() gives npos, npos + 1 wraps to 0, and this part is empty
    // and fails.
    EXPECT_EQ(shown.out.substr(0, shown.out.size() - emulator.size()),
              "sigma400 " + version + "\n");
#if defined(SIGMA400_SYSTEM_UNICORN)
    EXPECT_EQ(emulator.rfind("x86 engine: Unicorn 2.", 0), 0u) << emulator;
#else
    EXPECT_EQ(emulator, "x86 engine: Unicorn 2.1.1\n");
#endif
    std::ifstream pc(SIGMA400_PC_FILE);
    // The extra parentheses keep this from being parsed as a function declaration; {} is the
    // end-of-stream iterator. A file that can't be opened gives an empty string, which fails the
    // search below.
    const std::string pcText((std::istreambuf_iterator<char>(pc)), {});
    // The newlines on both sides demand a whole line: version 1.2 would not be found in "Version:
    // 1.2.3".
    EXPECT_NE(pcText.find("\nVersion: " + version + "\n"), std::string::npos) << pcText;
    std::ifstream config(SIGMA400_CONFIG_VERSION_FILE);
    const std::string configText((std::istreambuf_iterator<char>(config)), {});
    EXPECT_NE(configText.find("set(PACKAGE_VERSION \"" + version + "\")"), std::string::npos)
        << configText;
}

// What the driver prints through DOS (its notice, at the load, for a host other than the
// quiet one) is the machine's console text, as the command's standard error shows it.
TEST_F(ApiAndCommand, WhatTheDriverPrintsIsTheConsoleText) {
    Write("calls.s4", "SetColour 3\n");
    const host::test::Outcome run = Sigma("run calls.s4 --host-magic 0");
    ASSERT_EQ(run.status, 0) << run.err;
    // With nothing printed, the comparison with the console text below could hold between two
    // empty strings.
    ASSERT_FALSE(run.err.empty());
    sigma400_options o;
    sigma400_options_init(&o);
    o.host_magic = 0;
    Machine loud(&o, false);
    sigma400_load_info load;
    ASSERT_EQ(sigma400_load(loud, &load), SIGMA400_OK);
    EXPECT_EQ(load.sign_on_printed, 1);
    Call(loud, "SetColour", {3});
    const char* text = nullptr;
    ASSERT_EQ(sigma400_console(loud, &text), SIGMA400_OK);
    EXPECT_EQ(std::string(text), run.err);
    Machine quiet;
    ASSERT_EQ(sigma400_console(quiet, &text), SIGMA400_OK);
    EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace sigma400::lib::test
