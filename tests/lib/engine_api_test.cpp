// The x86 engine through the C API, over the small hand-made image of tests/engine: slot calls
// reach the 16-bit code, its results and state come back as on the native engine, and a call
// that fails inside the image is a driver error after which the machine takes no more calls.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "api_fixture.h"

namespace sigma400::lib::test {
namespace {

sigma400_options X86() {
    sigma400_options o;
    sigma400_options_init(&o);
    o.engine = SIGMA400_ENGINE_X86;
    o.image_path = SIGMA400_FIXTURE_IMAGE;
    return o;
}

TEST(EngineApi, SlotCallsRunTheImageOnTheEmulatedProcessor) {
    const sigma400_options o = X86();
    Machine m(&o, false);
    ASSERT_NE(m.m, nullptr);
    sigma400_load_info load;
    ASSERT_EQ(sigma400_load(m, &load), SIGMA400_OK) << sigma400_last_error();
    Call(m, "SetColour", {9});
    EXPECT_EQ(Call(m, "GetColour", {}).value, 9);
    const sigma400_result far = Call(m, "GetScratchBuffer", {});
    EXPECT_EQ(far.kind, SIGMA400_RESULT_FAR);
    EXPECT_EQ(far.segment, 0x1234);
    EXPECT_EQ(far.offset, 0x5678);
    sigma400_state state;
    ASSERT_EQ(sigma400_read_state(m, &state), SIGMA400_OK);
    EXPECT_EQ(state.colour, 9);  // the image's own DriverState
}

TEST(EngineApi, InstructionsAreCountedWhenAsked) {
    sigma400_options o = X86();
    o.count_instructions = 1;
    Machine counted(&o);
    uint64_t n = 0;
    ASSERT_EQ(sigma400_last_instructions(counted, &n), SIGMA400_OK);
    EXPECT_GT(n, 0u);  // LoadEntry's
    Call(counted, "SetColour", {4});
    ASSERT_EQ(sigma400_last_instructions(counted, &n), SIGMA400_OK);
    EXPECT_GT(n, 0u);
    const char script[] = "SetColour 5\nGetColour\n";
    ASSERT_EQ(sigma400_run_script(counted, script, std::strlen(script), nullptr), SIGMA400_OK);
    const char* json = nullptr;
    sigma400_script_output(counted, &json);
    EXPECT_NE(std::strstr(json, "\"instructions\":"), nullptr) << json;

    const sigma400_options plain = X86();
    Machine uncounted(&plain);
    Machine native;
    for (sigma400_machine* m : {uncounted.m, native.m}) {
        EXPECT_EQ(sigma400_last_instructions(m, &n), SIGMA400_ERROR_UNSUPPORTED);
    }
}

TEST(EngineApi, AFaultInsideTheImageEndsTheMachinesCalls) {
    const sigma400_options o = X86();
    Machine m(&o);
    Call(m, "SetColour", {1});
    int slot = 0;
    sigma400_find_slot("SetWindow", &slot);  // the image divides by zero here
    const uint16_t window[4] = {0, 0, 1, 1};
    EXPECT_EQ(sigma400_call(m, slot, window, 4, nullptr), SIGMA400_ERROR_DRIVER);
    EXPECT_NE(std::strstr(sigma400_last_error(), "CPU exception 0"), nullptr)
        << sigma400_last_error();
    const uint16_t colour[1] = {2};
    EXPECT_EQ(sigma400_call(m, 8, colour, 1, nullptr), SIGMA400_ERROR_DRIVER);
    EXPECT_NE(std::strstr(sigma400_last_error(), "earlier call"), nullptr);

    // A script run starts afresh; its own fault is reported with the line.
    const char script[] = "SetColour 3\nSetWindow 0 0 1 1\n";
    EXPECT_EQ(sigma400_run_script(m, script, std::strlen(script), nullptr), SIGMA400_ERROR_DRIVER);
    EXPECT_NE(std::strstr(sigma400_last_error(), "line 2: SetWindow failed"), nullptr)
        << sigma400_last_error();
    const char fine[] = "SetColour 3\nGetColour\n";
    ASSERT_EQ(sigma400_run_script(m, fine, std::strlen(fine), nullptr), SIGMA400_OK);
    EXPECT_EQ(Call(m, "GetColour", {}).value, 3);
}

}  // namespace
}  // namespace sigma400::lib::test

namespace sigma400::lib::test {
namespace {

// The real image, once the build makes it, against the native driver: the same calls leave
// the same planes and state.
TEST(EngineApi, TheRealImageDrawsWhatTheNativeDriverDraws) {
    if (std::FILE* f = std::fopen(SIGMA400_IMAGE, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "no image at " << SIGMA400_IMAGE;
    }
    sigma400_options o = X86();
    o.image_path = SIGMA400_IMAGE;
    Machine x86(&o), native;
    for (sigma400_machine* m : {x86.m, native.m}) {
        Call(m, "OpenDisplay", {Arg::OutPtr(), 4, Arg::OutPtr()});
        Call(m, "SetWindow", {0, 0, 639, 399});
        Call(m, "SetColour", {12});
        Call(m, "FillRect", {10, 10, 300, 200});
        Call(m, "SetZoom", {2});
        Call(m, "DrawOval", {400, 400, 120, 60, 1});
        Call(m, "BitmapText", {Arg::Text("x86"), 20, 300});
        Call(m, "StrokeTextZ", {5, Arg::TextZ("SIGMA"), 600, 100, 3});
    }
    EXPECT_EQ(Planes(x86), Planes(native));
    EXPECT_EQ(StateJson(x86), StateJson(native));
}

// Without an image path the x86 engine loads the image sigma400_image_path() names: in the
// build tree, the one beside the command, found from where the shared library lies.
TEST(EngineApi, NoImagePathLoadsTheImageTheLibraryNames) {
    if (std::FILE* f = std::fopen(SIGMA400_IMAGE, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "no image at " << SIGMA400_IMAGE;
    }
    EXPECT_EQ(std::filesystem::canonical(sigma400_image_path()),
              std::filesystem::canonical(SIGMA400_IMAGE));
    sigma400_options o = X86();
    o.image_path = nullptr;
    sigma400_machine* m = nullptr;
    ASSERT_EQ(sigma400_create(&o, &m), SIGMA400_OK) << sigma400_last_error();
    EXPECT_EQ(sigma400_load(m, nullptr), SIGMA400_OK) << sigma400_last_error();
    EXPECT_EQ(sigma400_destroy(m), SIGMA400_OK);
}

}  // namespace
}  // namespace sigma400::lib::test
