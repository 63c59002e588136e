// The recording driver under the DOSBox that Debian ships, which has no SIGMA 400 card: in
// front of the image it changes no result, state or printed text of the calls that need no
// card, with the buffer or with S4REC_SYNC=1; its recording reads back as the calls made, and
// read cut at any byte it gives its whole records; without a real driver, and on a disk that
// fills, the host's calls go on and the run ends as docs/recording.md says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/recording/recording.h"
#include "script_on_engine.h"

namespace sigma400::host {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A run and the recording it left.
struct Recorded {
    Ran ran;
    std::vector<std::string> lines;  // with what DOS chooses left out
    std::vector<uint8_t> recording;  // empty: none was kept
};

// `text` natively, or on stock DOSBox through the recorder with `commands` run first.
Recorded Record(EngineKind kind, const std::string& text, RunOptions options = {},
                const std::vector<std::string>& commands = {}) {
    // A folder of the process's own: ctest runs the tests side by side, and other builds may
    // run them at the same time.
    const fs::path folder =
        fs::path(testing::TempDir()) / ("recorder-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path rec = folder / "t.rec";
    fs::remove(rec);
    if (kind == EngineKind::Dosbox) {
        options.engine.dosbox.recorderPath = SIGMA400_S4REC;
        options.engine.dosbox.recordPath = rec.string();
        options.engine.dosbox.dosCommands = commands;
    }
    Recorded r{RunOn(kind, text, options), {}, {}};
    LeaveOutWhatDosChooses(r.ran);
    for (const auto& line : r.ran.lines) r.lines.push_back(line.dump());
    if (fs::exists(rec)) r.recording = Bytes(rec);
    fs::remove_all(folder);
    return r;
}

bool HaveDosbox() {
    return fs::exists(SIGMA400_STOCK_DOSBOX) && fs::exists(SIGMA400_IMAGE) &&
           fs::exists(SIGMA400_S4REC);
}

#define REQUIRE_DOSBOX() \
    if (!HaveDosbox())   \
    FAIL() << "DOSBox, the image or the recorder is missing: run scripts/setup and build"

// Calls that need no card, with data of every kind.
const char* const kCalls =
    "GetColour\nSetColour 9\nGetColour\nGetScreenLimits\nGetZoom\n"
    "PrepareBuffers 4\nGetScratchBuffer\nSetZoom 3\nGetZoom\n"
    "SetWindow -100 -50 900 700\nSetOrigin 10 20\nMoveTo 5 6\nMoveRel -7 8\n"
    "SaveSettings\nSetColour 2\nSetZoom 1\nRestoreSettings\nGetColour\nGetZoom\n"
    "SetXorMode\nSetHighlightMode\nSetCursorStyle 1 12\nReserved18 1 2 3\n"
    "StrokeText <00FF> 0 0 1\nBitmapTextZ 3 \"long text\" 0 0\nPlotPoints 2 [1,2 3,4 5,6]\n"
    "ReleaseBuffers\n";

std::optional<Recording> Read(const std::vector<uint8_t>& bytes) {
    RecordingError error;
    std::optional<Recording> rec = ReadRecording(bytes, &error);
    EXPECT_TRUE(rec) << FormatRecordingError(error);
    return rec;
}

// The recording's script replayed natively: its warnings of the recording's check.
std::string ReplayWarnings(const Recording& rec) {
    const Script script = Parse(RecordingScript(rec));
    std::ostringstream warnings, console;
    RecordingCheck check(rec, warnings);
    RunOptions options;
    options.observer = &check;
    ScriptRun run(script, options, OutputRequest{}, console);
    if (run.Check()) run.Run(console);
    EXPECT_EQ(run.Result().outcome, RunOutcome::Ran) << run.Result().error;
    return warnings.str();
}

TEST(Recorder, InFrontOfTheImageNothingTheHostSeesChangesAndEveryCallIsRecorded) {
    REQUIRE_DOSBOX();
    for (uint16_t magic : {kQuietHostMagic, uint16_t{0xA55B}, uint16_t{0x1234}}) {
        SCOPED_TRACE(magic);
        RunOptions options;
        options.hostMagic = magic;
        const Recorded native = Record(EngineKind::Native, kCalls, options);
        const Recorded buffered = Record(EngineKind::Dosbox, kCalls, options);
        const Recorded synced = Record(EngineKind::Dosbox, kCalls, options, {"set S4REC_SYNC=1"});
        for (const Recorded* r : {&buffered, &synced}) {
            ASSERT_EQ(r->ran.run.outcome, RunOutcome::Ran) << r->ran.run.error;
            EXPECT_EQ(r->lines, native.lines);
            EXPECT_EQ(r->ran.state, native.ran.state);
            EXPECT_EQ(r->ran.console, native.ran.console);
            EXPECT_EQ(r->ran.scratch, native.ran.scratch);
        }
        // Written as it goes or at the end, the recording holds the same calls (the segments
        // DOS chose may differ: the variable takes room in the environment).
        const std::optional<Recording> rec = Read(buffered.recording);
        const std::optional<Recording> recSynced = Read(synced.recording);
        ASSERT_TRUE(rec && recSynced);
        EXPECT_EQ(RecordingScript(*recSynced), RecordingScript(*rec));
        EXPECT_TRUE(recSynced->warnings.empty());
        EXPECT_TRUE(rec->warnings.empty());
        EXPECT_EQ(rec->hostMagic, magic);
        EXPECT_EQ(rec->counted, rec->records.size());
        const Script original = Parse(kCalls);
        ASSERT_EQ(rec->records.size(), original.calls.size());
        EXPECT_EQ(ReplayWarnings(*rec), "");
        // What the slots read of each kind of data.
        const std::string script = RecordingScript(*rec);
        EXPECT_NE(script.find("StrokeText <00FF> 0 0 1  # record 24\n"), std::string::npos);
        EXPECT_NE(script.find("BitmapTextZ 3 <6C6F6E67> 0 0  # record 25\n"), std::string::npos);
        EXPECT_NE(script.find("PlotPoints 2 [1,2 3,4]  # record 26\n"), std::string::npos);
    }
}

// The real recording cut after every byte: refused only inside its header, else its whole
// records with one warning.
TEST(Recorder, ItsRecordingCutAtEveryByteGivesItsWholeRecords) {
    REQUIRE_DOSBOX();
    const Recorded r = Record(EngineKind::Dosbox, kCalls);
    const std::optional<Recording> whole = Read(r.recording);
    ASSERT_TRUE(whole);
    std::vector<uint64_t> ends;
    for (size_t i = 1; i < whole->records.size(); ++i) ends.push_back(whole->records[i].offset);
    ends.push_back(r.recording.size());
    for (size_t n = 0; n < r.recording.size(); ++n) {
        const std::vector<uint8_t> cut(r.recording.begin(), r.recording.begin() + long(n));
        RecordingError error;
        const std::optional<Recording> rec = ReadRecording(cut, &error);
        if (n < kRecordingHeaderBytes) {
            EXPECT_FALSE(rec) << n;
            continue;
        }
        ASSERT_TRUE(rec) << n << ": " << FormatRecordingError(error);
        size_t records = 0;
        while (records < ends.size() && ends[records] <= n) ++records;
        EXPECT_EQ(rec->records.size(), records) << n;
        EXPECT_EQ(rec->warnings.size(), 1u) << n;
    }
}

TEST(Recorder, WithoutItsRealDriverItSaysSoAndEverySlotReturnsZeroDrawingNothing) {
    REQUIRE_DOSBOX();
    const Recorded r = Record(EngineKind::Dosbox, "SetColour 9\nGetColour\nGetZoom\n", {},
                              {"set S4REC_DRIVER=C:\\NONE.DRV"});
    EXPECT_NE(r.ran.console.find("S4REC: cannot load the display driver C:\\NONE.DRV; the recorder "
                                 "draws nothing and records nothing\r\n"),
              std::string::npos)
        << r.ran.console;
    // S4RUN finds no DriverState behind the recorder, so the run cannot end as Ran; every call
    // came back.
    EXPECT_TRUE(r.recording.empty());
    EXPECT_NE(r.ran.run.outcome, RunOutcome::Ran);
    EXPECT_EQ(r.ran.run.error.find("did not run"), std::string::npos) << r.ran.run.error;
}

// A 160 KB FAT12 floppy image with `free` clusters of 512 bytes left, the rest marked bad.
std::vector<uint8_t> Floppy(int free) {
    std::vector<uint8_t> img(320 * 512, 0);
    const uint8_t boot[] = {0xEB, 0x3C, 0x90, 'S', '4', 'R', 'E', 'C', 'T', 'S',
                            'T',  0x00, 0x02, 1,   1,   0,   2,   64,  0,   0x40,
                            0x01, 0xFE, 1,    0,   8,   0,   1,   0};
    std::copy(std::begin(boot), std::end(boot), img.begin());
    img[510] = 0x55;
    img[511] = 0xAA;
    const auto set = [&](int cluster, unsigned v) {
        for (int fat = 1; fat <= 2; ++fat) {
            uint8_t* f = img.data() + fat * 512;
            const int at = cluster * 3 / 2;
            if (cluster % 2 == 0) {
                f[at] = v & 0xFF;
                f[at + 1] = static_cast<uint8_t>((f[at + 1] & 0xF0) | (v >> 8 & 0x0F));
            } else {
                f[at] = static_cast<uint8_t>((f[at] & 0x0F) | (v << 4 & 0xF0));
                f[at + 1] = v >> 4 & 0xFF;
            }
        }
    };
    set(0, 0xFFE);
    set(1, 0xFFF);
    for (int c = 2 + free; c < 2 + 313; ++c) set(c, 0xFF7);
    return img;
}

TEST(Recorder, OnAFullDiskTheRecordingStopsMarkedCutAndTheDrawingGoesOn) {
    REQUIRE_DOSBOX();
    std::string text = "SetWindow 0 0 639 399\n";
    for (int i = 0; i < 120; ++i)
        text += "BitmapText \"line " + std::to_string(i) + " of a long text\" 8 " +
                std::to_string(i * 3) + "\nGetColour\n";
    const fs::path image =
        fs::path(testing::TempDir()) / ("recorder-floppy-" + std::to_string(::getpid()) + ".img");
    {
        const std::vector<uint8_t> blank = Floppy(3);
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(blank.data()), long(blank.size()));
    }
    const Recorded native = Record(EngineKind::Native, text);
    const Recorded r =
        Record(EngineKind::Dosbox, text, {},
               {"imgmount a " + image.string() + " -t floppy", "set S4REC_FILE=A:\\S4CALLS.REC"});
    // The calls all came back as without the recorder; the recording is on the floppy.
    EXPECT_EQ(r.lines, native.lines);
    EXPECT_EQ(r.ran.run.outcome, RunOutcome::OutputsFailed) << r.ran.run.error;
    const std::vector<uint8_t> disk = Bytes(image);
    ASSERT_EQ(disk.size(), 320u * 512);
    const uint8_t* entry = disk.data() + 3 * 512;  // the root folder's first entry
    ASSERT_EQ(std::string(entry, entry + 11), "S4CALLS REC");
    const unsigned cluster = entry[26] | entry[27] << 8;
    const uint32_t size = entry[28] | entry[29] << 8 | entry[30] << 16 | uint32_t{entry[31]} << 24;
    ASSERT_EQ(cluster, 2u);
    ASSERT_LE(size, 3u * 512);
    const size_t start = 7 * 512;
    const std::vector<uint8_t> bytes(disk.begin() + long(start), disk.begin() + long(start + size));
    const std::optional<Recording> rec = Read(bytes);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->flags, kRecordingCut);
    // The file is cut back to the records counted where the file system can (DOSBox's FAT
    // images cannot): what lies beyond them is read as far as it is whole.
    EXPECT_GT(rec->counted, 10u);
    EXPECT_GE(rec->records.size(), rec->counted);
    ASSERT_GE(rec->warnings.size(), 1u);
    EXPECT_NE(rec->warnings[0].find("could not write after record " + std::to_string(rec->counted)),
              std::string::npos);
    EXPECT_EQ(ReplayWarnings(*rec), "");
    fs::remove(image);
}

}  // namespace
}  // namespace sigma400::host
