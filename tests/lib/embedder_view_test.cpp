// What an embedder that shows a script's run needs from the library besides the run: the
// calls of a script by line and slot (to name the step a partial run stops at), the world
// coordinates under each screen column and row, and a machine that stays whole while a call
// on it is under way on another thread.
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "api_fixture.h"

namespace sigma400::lib::test {
namespace {

std::vector<sigma400_script_call> Calls(sigma400_machine* m) {
    size_t count = 0;
    EXPECT_EQ(sigma400_script_call_count(m, &count), SIGMA400_OK);
    std::vector<sigma400_script_call> calls(count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(sigma400_script_call_at(m, i, &calls[i]), SIGMA400_OK);
    return calls;
}

int Slot(const char* name) {
    int slot = -1;
    EXPECT_EQ(sigma400_find_slot(name, &slot), SIGMA400_OK) << name;
    return slot;
}

std::vector<uint8_t> Screen(sigma400_machine* m) {
    std::vector<uint8_t> pixels(SIGMA400_INDEX_BYTES);
    EXPECT_EQ(sigma400_screen_indices(m, pixels.data(), pixels.size()), SIGMA400_OK);
    return pixels;
}

TEST(EmbedderView, ACheckNamesEachCallByLineAndSlotAndLeavesTheScreenAlone) {
    Machine m(nullptr, false);
    const std::string drawn =
        "OpenDisplay 1\nSetWindow 0 0 639 399\nSetColour 14\nFillRect 0 0 9 9\n";
    ASSERT_EQ(sigma400_run_script(m, drawn.data(), drawn.size(), nullptr), SIGMA400_OK);
    const std::vector<uint8_t> before = Screen(m);

    const std::string script =
        "# a comment\nOpenDisplay 1\n\n   SetColour 2\nClearRect 0 0 639 399\n";
    ASSERT_EQ(sigma400_check_script(m, script.data(), script.size(), nullptr), SIGMA400_OK)
        << sigma400_last_error();
    const std::vector<sigma400_script_call> calls = Calls(m);
    ASSERT_EQ(calls.size(), 3u);
    const int want[][2] = {
        {2, Slot("OpenDisplay")}, {4, Slot("SetColour")}, {5, Slot("ClearRect")}};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].line, want[i][0]) << i;
        EXPECT_EQ(calls[i].slot, want[i][1]) << i;
    }
    EXPECT_EQ(Screen(m), before);
    sigma400_script_call call;
    EXPECT_EQ(sigma400_script_call_at(m, 3, &call), SIGMA400_ERROR_INVALID_ARGUMENT);
}

TEST(EmbedderView, ACheckWithErrorsReportsThemAsARunDoesAndKeepsTheGoodLinesCalls) {
    Machine m(nullptr, false);
    const std::string script = "OpenDisplay 1\nBogus 2\nSetColour 3\n";
    sigma400_script_options o;
    sigma400_script_options_init(&o);
    o.path = "mine.s4";
    ASSERT_EQ(sigma400_check_script(m, script.data(), script.size(), &o), SIGMA400_ERROR_SCRIPT);
    const char* checked = nullptr;
    ASSERT_EQ(sigma400_script_messages(m, &checked), SIGMA400_OK);
    const std::string checkMessages = checked;
    EXPECT_EQ(Calls(m).size(), 2u);
    ASSERT_EQ(sigma400_run_script(m, script.data(), script.size(), &o), SIGMA400_ERROR_SCRIPT);
    const char* ran = nullptr;
    ASSERT_EQ(sigma400_script_messages(m, &ran), SIGMA400_OK);
    EXPECT_EQ(checkMessages, ran);
    EXPECT_NE(checkMessages.find("mine.s4:2:1: error:"), std::string::npos) << checkMessages;
}

// The view's spans, each against the window, origin and zoom it was drawn with: for a zoom
// z the ZoomTable holds w div z, so screen column c shows the window offsets (c - origin) * z
// to (c - origin) * z + z - 1, as far as the window reaches.
TEST(EmbedderView, EachScreenColumnAndRowShowsTheWorldItsViewMapsThere) {
    struct Case {
        int xMin, yMin, xMax, yMax, originX, originY, zoom;
    } cases[] = {
        {0, 0, 639, 399, 0, 0, 1},
        {-50, 10, 200, 90, 100, 20, 1},
        {100, 50, 500, 300, 320, 200, 2},
        {0, 0, 5000, 5000, 3, 7, 9},
    };
    for (const Case& c : cases) {
        Machine m(nullptr, false);
        const std::string script = "OpenDisplay 16\nSetWindow " + std::to_string(c.xMin) + " " +
                                   std::to_string(c.yMin) + " " + std::to_string(c.xMax) + " " +
                                   std::to_string(c.yMax) + "\nSetOrigin " +
                                   std::to_string(c.originX) + " " + std::to_string(c.originY) +
                                   "\nSetZoom " + std::to_string(c.zoom) + "\n";
        ASSERT_EQ(sigma400_run_script(m, script.data(), script.size(), nullptr), SIGMA400_OK)
            << sigma400_last_error();
        std::vector<sigma400_world_span> columns(SIGMA400_SCREEN_WIDTH),
            rows(SIGMA400_SCREEN_HEIGHT);
        ASSERT_EQ(sigma400_screen_world(m, columns.data(), rows.data()), SIGMA400_OK);
        const auto expect = [&](const std::vector<sigma400_world_span>& got, int min, int max,
                                int origin, const char* axis) {
            for (int screen = 0; screen < static_cast<int>(got.size()); ++screen) {
                const long first = min + long{screen - origin} * c.zoom;
                const bool shown = screen >= origin && first <= max;
                SCOPED_TRACE(std::string(axis) + " " + std::to_string(screen) + ", zoom " +
                             std::to_string(c.zoom));
                if (!shown) {
                    EXPECT_GT(got[screen].first, got[screen].last);
                    continue;
                }
                EXPECT_EQ(got[screen].first, first);
                EXPECT_EQ(got[screen].last, std::min<long>(max, first + c.zoom - 1));
            }
        };
        expect(columns, c.xMin, c.xMax, c.originX, "column");
        expect(rows, c.yMin, c.yMax, c.originY, "row");
    }
    EXPECT_EQ(sigma400_screen_world(nullptr, nullptr, nullptr), SIGMA400_ERROR_NULL_HANDLE);
}

// A destroy on another thread waits for the call under way on the machine, which ends whole;
// the handle is refused from then on.
TEST(EmbedderView, ADestroyWaitsForTheCallUnderWay) {
    sigma400_machine* m = nullptr;
    ASSERT_EQ(sigma400_create(nullptr, &m), SIGMA400_OK);
    struct Watch {
        std::atomic<bool> started{false};
        std::atomic<int> lines{0};
    } watch;
    const sigma400_line_callback onLine = [](void* context, const char*, size_t) {
        auto& w = *static_cast<Watch*>(context);
        if (!w.started.exchange(true)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++w.lines;
    };
    std::string script = "OpenDisplay 1\nSetWindow 0 0 639 399\n";
    for (int i = 0; i < 200; ++i) script += "FillRect 0 0 639 399\n";
    sigma400_status ran = SIGMA400_ERROR_INTERNAL;
    std::thread run([&] {
        ran = sigma400_run_script_lines(m, script.data(), script.size(), nullptr, onLine, &watch);
    });
    while (!watch.started) std::this_thread::yield();
    EXPECT_EQ(sigma400_destroy(m), SIGMA400_OK);
    const int linesAtDestroy = watch.lines;
    run.join();
    EXPECT_EQ(ran, SIGMA400_OK);
    EXPECT_EQ(linesAtDestroy, watch.lines.load()) << "the run went on after its machine was freed";
    EXPECT_EQ(sigma400_calls_made(m, nullptr), SIGMA400_ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace sigma400::lib::test
