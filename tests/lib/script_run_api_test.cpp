// Scripts through the C API: the status comes from how the run ended, never from its
// messages; the result lines stream to a callback as the command streams them; and a run
// whose output cannot be kept is out of memory, never a success with its output cut short.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "api_fixture.h"
#include "platform/sanitizers.h"

namespace sigma400::lib::test {
namespace {

void Collect(void* context, const char* line, size_t length) {
    EXPECT_EQ(line[length], '\0');
    std::string& lines = *static_cast<std::string*>(context);
    lines.append(line, length);
    lines += '\n';
}

TEST(ScriptRunApi, AnImageGoneSinceTheMachineWasMadeIsAnImageError) {
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("sigma400-gone-" + std::to_string(::getpid()));
    std::filesystem::copy_file(SIGMA400_FIXTURE_IMAGE, copy,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string path = copy.string();
    sigma400_options o;
    sigma400_options_init(&o);
    o.engine = SIGMA400_ENGINE_X86;
    o.image_path = path.c_str();
    Machine m(&o, false);
    ASSERT_NE(m.m, nullptr);
    std::filesystem::remove(copy);
    const char script[] = "SetColour 1\n";
    EXPECT_EQ(sigma400_run_script(m, script, sizeof script - 1, nullptr), SIGMA400_ERROR_IMAGE)
        << sigma400_last_error();
    EXPECT_NE(std::strstr(sigma400_last_error(), path.c_str()), nullptr) << sigma400_last_error();
}

TEST(ScriptRunApi, ScriptErrorsAreScriptErrorsWhateverThePathHolds) {
    // Paths that break the messages' "PATH:LINE:COLUMN: error:" apart, or imitate them.
    for (const char* path : {"two\nlines.s4", "x.s4:1:1: error: not this", ""}) {
        Machine m;
        sigma400_script_options o;
        sigma400_script_options_init(&o);
        o.path = path;
        const char script[] = "SetColour 1\n  Bogus 2\n";
        EXPECT_EQ(sigma400_run_script(m, script, sizeof script - 1, &o), SIGMA400_ERROR_SCRIPT)
            << path;
        size_t count = 0;
        ASSERT_EQ(sigma400_script_error_count(m, &count), SIGMA400_OK);
        ASSERT_EQ(count, 1u) << path;
        sigma400_script_error e;
        ASSERT_EQ(sigma400_script_error_at(m, 0, &e), SIGMA400_OK);
        EXPECT_EQ(e.line, 2) << path;
        EXPECT_EQ(e.column, 3) << path;
        EXPECT_NE(std::strstr(e.message, "Bogus"), nullptr) << e.message;
    }
}

TEST(ScriptRunApi, LinesStreamToTheCallbackAsTheWholeOutputHoldsThem) {
    const std::string script =
        "GetColour\nSetColour 4\nGetColour\n# a comment\nOpenDisplay 1\nGetZoom 2\n"
        "SetColour 5\nBogusSlot\n";
    for (const size_t cut : {script.size() - 10, script.size()}) {  // a run and a failed check
        Machine whole, streamed;
        const sigma400_status a = sigma400_run_script(whole, script.data(), cut, nullptr);
        std::string lines;
        const sigma400_status b =
            sigma400_run_script_lines(streamed, script.data(), cut, nullptr, Collect, &lines);
        EXPECT_EQ(a, b);
        const char* output = nullptr;
        ASSERT_EQ(sigma400_script_output(whole, &output), SIGMA400_OK);
        EXPECT_EQ(lines, output);
        ASSERT_EQ(sigma400_script_output(streamed, &output), SIGMA400_OK);
        EXPECT_STREQ(output, "");  // nothing kept
        const char* messagesA = nullptr;
        const char* messagesB = nullptr;
        ASSERT_EQ(sigma400_script_messages(whole, &messagesA), SIGMA400_OK);
        ASSERT_EQ(sigma400_script_messages(streamed, &messagesB), SIGMA400_OK);
        EXPECT_STREQ(messagesA, messagesB);
    }
    EXPECT_EQ(sigma400_run_script_lines(Machine(), "GetColour\n", 10, nullptr, nullptr, nullptr),
              SIGMA400_ERROR_NULL_ARGUMENT);
}

#ifndef SIGMA400_ASAN
// The address space this process has mapped, in bytes.
size_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Under a limit on the address space, a run that keeps its output whole fails with
// SIGMA400_ERROR_NO_MEMORY and hands out nothing, while the same run streamed succeeds. Each
// failure exits with its own code.
void KeepAndStreamUnderALimit(sigma400_machine* m, const std::string& script) {
    const rlimit limit{MappedBytes() + (size_t{16} << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(100);
    const sigma400_status kept = sigma400_run_script(m, script.data(), script.size(), nullptr);
    const char* output = nullptr;
    sigma400_script_output(m, &output);
    if (kept != SIGMA400_ERROR_NO_MEMORY) ::_exit(101);
    if (!output || *output) ::_exit(102);  // nothing cut short is handed out
    size_t lines = 0;
    const sigma400_status streamed = sigma400_run_script_lines(
        m, script.data(), script.size(), nullptr,
        [](void* n, const char*, size_t) { ++*static_cast<size_t*>(n); }, &lines);
    if (streamed != SIGMA400_OK) ::_exit(103);
    if (lines != 600001) ::_exit(104);  // LoadEntry's line and one a call
    ::_exit(0);
}
#endif

TEST(ScriptRunApi, OutputThatCannotBeKeptIsOutOfMemoryNotASuccess) {
#ifdef SIGMA400_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than a limit leaves";
#else
    // 600,000 calls make some 22 MB of result lines: more than the limit leaves room for
    // when kept whole, nothing much when streamed.
    std::string script;
    for (int i = 0; i < 600000; ++i) script += "GetColour\n";
    Machine m;
    // The limited run is made in a fresh copy of this program, running this test alone: a
    // process that ran other tests first holds room it already mapped (the heaps of threads
    // that have ended, each up to 64 MB), where the output would still fit under the limit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(KeepAndStreamUnderALimit(m, script), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace sigma400::lib::test

namespace sigma400::lib::test {
namespace {

// A recording of two calls, SetColour 12 and FillRect 0 0 9 9, laid out as docs/recording.md
// gives it.
std::vector<uint8_t> TwoCalls() {
    std::vector<uint8_t> r = {'S', '4', 'R', 'C', 1, 0, 16, 0, 0x5A, 0xA5, 0, 0, 2, 0, 0, 0};
    const auto add = [&](std::initializer_list<uint8_t> bytes) { r.insert(r.end(), bytes); };
    add({'R', 8, 1, 0, 12, 0, 'A', 0, 0, 0, 0, 2, 2, 0});
    add({'R', 44, 4, 0, 0, 0, 0, 0, 9, 0, 9, 0, 'A', 0, 0, 0, 0, 2, 2, 0});
    return r;
}

// The library turns a recording into the script `sigma400 script` writes, which then runs as
// any script: what the page opens a recording by.
TEST(RecordingApi, ARecordingBecomesItsScriptWhichRuns) {
    const std::vector<uint8_t> rec = TwoCalls();
    const char* script = nullptr;
    const char* warnings = nullptr;
    ASSERT_EQ(sigma400_recording_script(rec.data(), rec.size(), &script, &warnings), SIGMA400_OK)
        << sigma400_last_error();
    EXPECT_STREQ(script, "SetColour 12  # record 1\nFillRect 0 0 9 9  # record 2\n");
    EXPECT_STREQ(warnings, "");
    Machine m;
    EXPECT_EQ(sigma400_run_script(m, script, std::strlen(script), nullptr), SIGMA400_OK)
        << sigma400_last_error();
    // Cut short: its whole records, and a warning.
    ASSERT_EQ(sigma400_recording_script(rec.data(), rec.size() - 3, &script, &warnings),
              SIGMA400_OK);
    EXPECT_STREQ(script, "SetColour 12  # record 1\n");
    EXPECT_EQ(std::string(warnings).rfind("[recording] the recording ends inside record 2", 0), 0u)
        << warnings;
    // Refused, with the record and the byte.
    std::vector<uint8_t> bad = rec;
    bad[17] = 60;
    EXPECT_EQ(sigma400_recording_script(bad.data(), bad.size(), &script, &warnings),
              SIGMA400_ERROR_INVALID_ARGUMENT);
    EXPECT_STREQ(sigma400_last_error(),
                 "record 1 at byte 16: there is no slot 60 (the slots are 0 to 51)");
    EXPECT_EQ(sigma400_recording_script(nullptr, 4, &script, &warnings),
              SIGMA400_ERROR_NULL_ARGUMENT);
    const uint8_t text[] = "SetColour 1\n";
    EXPECT_EQ(sigma400_recording_script(text, sizeof text - 1, &script, &warnings),
              SIGMA400_ERROR_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace sigma400::lib::test
