// The C API refuses every misuse with its status and a message, and stays usable afterwards.
#include <cstring>
#include <functional>
#include <string>

#include "api_fixture.h"

namespace sigma400::lib::test {
namespace {

// Each test makes calls the C API must refuse, then checks the returned status, a fragment of
// sigma400_last_error() and, where a machine is involved, that its state is unchanged. The misuses
// are mostly kept in tables of lambdas, so one loop applies the same checks to each row. The order
// inside those loops matters: the error text belongs to the latest library call and a success
// empties it, so it has to be read before anything else is called. Most tests end with a normal
// call or a comparison that shows the machine still works.
struct Misuse {
    const char* what;
    // The loop passes in the loaded machine. A case that needs a different one ignores the
    // parameter and uses a captured machine, as the call before the load does with unloaded.
    std::function<sigma400_status(sigma400_machine*)> call;
    sigma400_status expected;
    const char* message;  // a part of sigma400_last_error()
};

// Every function that takes a machine answers a NULL, a destroyed and a made-up handle with
// its own code, and touches nothing.
TEST(ApiErrors, HandlesThatNameNoMachineAreRefused) {
    sigma400_machine* destroyed = nullptr;
    ASSERT_EQ(sigma400_create(nullptr, &destroyed), SIGMA400_OK);
    // The variable keeps its old pointer value after this call, and that stale value is what the
    // loop below passes as a dead handle.
    ASSERT_EQ(sigma400_destroy(destroyed), SIGMA400_OK);
    Machine live;  // made after the destroyed one: its handle must differ
    ASSERT_NE(live.m, destroyed);
    // This value did not come from sigma400_create, so the library has to compare it with the
    // handles it knows; reading through it first could crash the test instead of returning a
    // status.
    auto* madeUp = reinterpret_cast<sigma400_machine*>(uintptr_t{0x7654321});

    // Sized for the largest reader, RGBA at 640 x 400 x 4 = 1,024,000 bytes, and shared by the
    // smaller ones, so a short buffer can never be the reason for a refusal.
    uint8_t buffer[SIGMA400_RGBA_BYTES];
    const char* text = nullptr;
    size_t count = 0;
    uint16_t a = 0, b = 0, c = 0;
    sigma400_state state;
    sigma400_script_error error;
    // One word is what slot 8, SetColour, takes, so the same array serves the refused calls in the
    // table and the call on the live machine that must succeed at the end.
    const uint16_t words[1] = {3};
    // Each entry wraps one function and leaves only the handle open. The other arguments point at
    // real storage, so that the handle is what gets refused.
    const std::function<sigma400_status(sigma400_machine*)> calls[] = {
        [](sigma400_machine* m) { return sigma400_destroy(m); },
        [](sigma400_machine* m) { return sigma400_load(m, nullptr); },
        [&](sigma400_machine* m) { return sigma400_data_area(m, &a, &b, &c); },
        [&](sigma400_machine* m) { return sigma400_call(m, 8, words, 1, nullptr); },
        [&](sigma400_machine* m) { return sigma400_read_memory(m, 0, buffer, 16); },
        [&](sigma400_machine* m) { return sigma400_write_memory(m, 0, buffer, 16); },
        [&](sigma400_machine* m) { return sigma400_read_planes(m, buffer, sizeof buffer); },
        [&](sigma400_machine* m) { return sigma400_screen_indices(m, buffer, sizeof buffer); },
        [&](sigma400_machine* m) { return sigma400_screen_rgba(m, buffer, sizeof buffer); },
        [&](sigma400_machine* m) {
            const uint8_t* png;
            size_t size;
            return sigma400_screen_png(m, 1, &png, &size);
        },
        [&](sigma400_machine* m) { return sigma400_read_state(m, &state); },
        [&](sigma400_machine* m) { return sigma400_state_json(m, &text); },
        [&](sigma400_machine* m) { return sigma400_run_script(m, "SetColour 3\n", 12, nullptr); },
        [&](sigma400_machine* m) { return sigma400_script_output(m, &text); },
        [&](sigma400_machine* m) { return sigma400_script_messages(m, &text); },
        [&](sigma400_machine* m) { return sigma400_script_error_count(m, &count); },
        [&](sigma400_machine* m) { return sigma400_script_error_at(m, 0, &error); },
        [&](sigma400_machine* m) { return sigma400_console(m, &text); },
        [&](sigma400_machine* m) { return sigma400_calls_made(m, &count); },
        [&](sigma400_machine* m) {
            uint64_t n;
            return sigma400_last_instructions(m, &n);
        },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        // The entries carry no names, so a failure is reported by position from 0: "function 3" is
        // sigma400_call.
        SCOPED_TRACE("function " + std::to_string(i));
        EXPECT_EQ(calls[i](nullptr), SIGMA400_ERROR_NULL_HANDLE);
        EXPECT_NE(std::strstr(sigma400_last_error(), "NULL"), nullptr);
        // For entry 0 this is a second sigma400_destroy of the same handle, which must be refused
        // and not release anything twice.
        EXPECT_EQ(calls[i](destroyed), SIGMA400_ERROR_INVALID_HANDLE);
        EXPECT_NE(std::strstr(sigma400_last_error(), "no live machine"), nullptr);
        EXPECT_EQ(calls[i](madeUp), SIGMA400_ERROR_INVALID_HANDLE);
    }
    // The live machine was not disturbed by any of it.
    EXPECT_EQ(sigma400_call(live, 8, words, 1, nullptr), SIGMA400_OK);
    // The loop left an error text behind; the successful call just above must have emptied it, so
    // that old text is not taken for a new failure.
    EXPECT_STREQ(sigma400_last_error(), "");
}

TEST(ApiErrors, MisusesOfALiveMachineAreRefusedWithTheirCode) {
    // The false argument leaves out the load, which gives the first case a live handle whose
    // driver is not yet loaded.
    Machine unloaded(nullptr, false);
    Machine m;
    // Too small on purpose for the planes and RGBA cases, yet large enough for the 9 and 1 byte
    // memory cases, where only the address range is wrong.
    uint8_t small[16];
    uint16_t words[8] = {};
    sigma400_result result;
    // Many cases sit right at a limit. Slots run from 0 to 51, so -1 and 52 are the nearest
    // misses. From 0xFFFF8 only 8 bytes remain below 1 MiB, so a length of 9 is one too many. With
    // SIZE_MAX - 8 the sum 16 + length wraps round to 7, which a plain test of address + length
    // against the end would accept.
    const Misuse cases[] = {
        {"a slot call before the load",
         [&](sigma400_machine*) { return sigma400_call(unloaded, 8, words, 1, &result); },
         SIGMA400_ERROR_NOT_LOADED, "not loaded"},
        {"a second load", [](sigma400_machine* x) { return sigma400_load(x, nullptr); },
         SIGMA400_ERROR_ALREADY_LOADED, "loaded already"},
        {"slot -1", [&](sigma400_machine* x) { return sigma400_call(x, -1, words, 0, &result); },
         SIGMA400_ERROR_BAD_SLOT, "slot -1 does not exist"},
        {"slot 52", [&](sigma400_machine* x) { return sigma400_call(x, 52, words, 0, &result); },
         SIGMA400_ERROR_BAD_SLOT, "0 to 51"},
        {"SetColour with two words",
         [&](sigma400_machine* x) { return sigma400_call(x, 8, words, 2, &result); },
         SIGMA400_ERROR_BAD_ARGUMENT_COUNT, "SetColour takes 1 argument words, not 2"},
        {"OpenDisplay without words",
         [&](sigma400_machine* x) { return sigma400_call(x, 0, nullptr, 0, &result); },
         SIGMA400_ERROR_BAD_ARGUMENT_COUNT, "takes 5"},
        {"words NULL with a count",
         [&](sigma400_machine* x) { return sigma400_call(x, 8, nullptr, 1, &result); },
         SIGMA400_ERROR_NULL_ARGUMENT, "words"},
        {"memory past 1 MiB",
         [&](sigma400_machine* x) { return sigma400_read_memory(x, 0xFFFF8, small, 9); },
         SIGMA400_ERROR_OUT_OF_RANGE, "pass the end"},
        {"memory from past 1 MiB",
         [&](sigma400_machine* x) { return sigma400_write_memory(x, 0x100000, small, 1); },
         SIGMA400_ERROR_OUT_OF_RANGE, "pass the end"},
        {"a length that wraps the address",
         [&](sigma400_machine* x) { return sigma400_read_memory(x, 16, small, SIZE_MAX - 8); },
         SIGMA400_ERROR_OUT_OF_RANGE, "pass the end"},
        {"planes into 16 bytes",
         [&](sigma400_machine* x) { return sigma400_read_planes(x, small, sizeof small); },
         SIGMA400_ERROR_BUFFER_TOO_SMALL, "131072 are needed"},
        {"RGBA into 16 bytes",
         [&](sigma400_machine* x) { return sigma400_screen_rgba(x, small, sizeof small); },
         SIGMA400_ERROR_BUFFER_TOO_SMALL, "1024000 are needed"},
        {"indices into NULL",
         [&](sigma400_machine* x) { return sigma400_screen_indices(x, nullptr, 1 << 20); },
         SIGMA400_ERROR_NULL_ARGUMENT, "NULL"},
        {"PNG at scale 0",
         [&](sigma400_machine* x) {
             const uint8_t* png;
             size_t size;
             return sigma400_screen_png(x, 0, &png, &size);
         },
         SIGMA400_ERROR_INVALID_ARGUMENT, "outside 1 to 16"},
        {"the state into NULL", [](sigma400_machine* x) { return sigma400_read_state(x, nullptr); },
         SIGMA400_ERROR_NULL_ARGUMENT, "state"},
        {"script text NULL with a length",
         [](sigma400_machine* x) { return sigma400_run_script(x, nullptr, 3, nullptr); },
         SIGMA400_ERROR_NULL_ARGUMENT, "text"},
        {"script options of a wrong size",
         [](sigma400_machine* x) {
             sigma400_script_options o;
             // Filling in the defaults first leaves struct_size as the only wrong field.
             sigma400_script_options_init(&o);
             o.struct_size = 1000;
             return sigma400_run_script(x, "", 0, &o);
         },
         SIGMA400_ERROR_INVALID_ARGUMENT, "struct_size is 1000"},
        {"a script error past the last",
         [](sigma400_machine* x) {
             // No script has been parsed on this machine, as the earlier script cases are refused
             // for their arguments, so the error list is empty and index 0 is already past its
             // end.
             sigma400_script_error e;
             return sigma400_script_error_at(x, 0, &e);
         },
         SIGMA400_ERROR_INVALID_ARGUMENT, "no script error 0"},
    };
    for (const Misuse& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each case, so that a change is blamed on the case that made it.
        const std::vector<uint8_t> before = Planes(m);
        EXPECT_EQ(c.call(m), c.expected);
        // Read before Planes is called again, because a successful library call in between would
        // empty the text.
        EXPECT_NE(std::strstr(sigma400_last_error(), c.message), nullptr) << sigma400_last_error();
        // This compares the loaded machine m, also for the first case, whose call went to
        // unloaded.
        EXPECT_EQ(Planes(m), before);
    }
    // Still a working machine.
    EXPECT_EQ(Call(m, "GetColour", {}).value, 15);
}

// A damaged image: the EntryTable in memory is overwritten before the load, so that
// SetColour's entry points into the middle of the driver's code. The host's copy taken at the
// load holds it, the driver refuses the call as no entry point, and the library says so: a
// driver error, not SIGMA400_OK. The other slots still answer.
TEST(ApiErrors, ACallTheDriverRefusesIsADriverError) {
    // The table's address is reported by a load, but the damage has to be done before one. A
    // throwaway machine with the same settings is therefore loaded first, and its addresses are
    // used for the second machine.
    sigma400_load_info where;
    {
        Machine probe(nullptr, false);
        ASSERT_EQ(sigma400_load(probe, &where), SIGMA400_OK);
    }
    Machine damaged(nullptr, false);
    int setColour = -1;
    ASSERT_EQ(sigma400_find_slot("SetColour", &setColour), SIGMA400_OK);
    // Real-mode address: segment x 16 + offset, then 2 bytes for each table entry. SetColour is
    // slot 8, so its entry lies 16 bytes into the table.
    const uint32_t entry = where.entry_table_segment * 16u + where.entry_table_offset +
                           2u * static_cast<uint32_t>(setColour);
    uint8_t word[2];
    ASSERT_EQ(sigma400_read_memory(damaged, entry, word, 2), SIGMA400_OK);
    // The entry is a little-endian word, so the first byte is the low half of the offset.
    word[0] = static_cast<uint8_t>(word[0] + 1);  // one byte into the slot's entry
    ASSERT_EQ(sigma400_write_memory(damaged, entry, word, 2), SIGMA400_OK);
    ASSERT_EQ(sigma400_load(damaged, nullptr), SIGMA400_OK);
    const uint16_t colour[1] = {4};
    sigma400_result result;
    EXPECT_EQ(sigma400_call(damaged, setColour, colour, 1, &result), SIGMA400_ERROR_DRIVER);
    EXPECT_NE(std::strstr(sigma400_last_error(), "is no entry point of the driver"), nullptr)
        << sigma400_last_error();
    // 15 is the colour after a load alone; had the refused call run, this would be 4.
    EXPECT_EQ(Call(damaged, "GetColour", {}).value, 15);  // the refused call changed nothing
}

TEST(ApiErrors, OptionsOutOfRangeMakeNoMachine) {
    struct OptionCase {
        const char* what;
        // Changes one field of an options record that already holds the defaults, so each case has
        // a single fault.
        std::function<void(sigma400_options&)> set;
        sigma400_status expected;
        const char* message;
    };
    // 0 and 641 lie just outside the accepted 1 to 640. 8 is inside that range but too little for
    // the image, hence a different status, SIGMA400_ERROR_NO_ROOM.
    const OptionCase cases[] = {
        {"0 KB", [](sigma400_options& o) { o.conventional_kb = 0; },
         SIGMA400_ERROR_INVALID_ARGUMENT, "conventional_kb is 0, outside 1 to 640"},
        {"641 KB", [](sigma400_options& o) { o.conventional_kb = 641; },
         SIGMA400_ERROR_INVALID_ARGUMENT, "641"},
        {"too small for the image", [](sigma400_options& o) { o.conventional_kb = 8; },
         SIGMA400_ERROR_NO_ROOM, "cannot hold"},
        {"an unknown engine", [](sigma400_options& o) { o.engine = 7; },
         SIGMA400_ERROR_INVALID_ARGUMENT, "engine 7"},
        {"a struct size of 0", [](sigma400_options& o) { o.struct_size = 0; },
         SIGMA400_ERROR_INVALID_ARGUMENT, "struct_size is 0"},
        {"an x86 image that is not there",
         [](sigma400_options& o) {
             o.engine = SIGMA400_ENGINE_X86;
             o.image_path = "/nonexistent/sigma400.drv";
         },
         SIGMA400_ERROR_IMAGE, "/nonexistent/sigma400.drv"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.what);
        sigma400_options o;
        // Has to come before c.set, since it would overwrite the field that the case changes.
        ASSERT_EQ(sigma400_options_init(&o), SIGMA400_OK);
        c.set(o);
        // A marker that is never used as a machine. Being neither NULL nor a real handle, it shows
        // up either kind of write to the output on failure.
        sigma400_machine* m = reinterpret_cast<sigma400_machine*>(uintptr_t{1234});
        EXPECT_EQ(sigma400_create(&o, &m), c.expected);
        EXPECT_EQ(m, reinterpret_cast<sigma400_machine*>(uintptr_t{1234}));  // left alone
        EXPECT_NE(std::strstr(sigma400_last_error(), c.message), nullptr) << sigma400_last_error();
    }
    // NULL options are accepted and mean the defaults, as other tests here rely on, so the refusal
    // is for the missing output pointer.
    EXPECT_EQ(sigma400_create(nullptr, nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(sigma400_options_init(nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
}

TEST(ApiErrors, ScriptErrorsComeWithTheirLineAndColumnAndChangeNothing) {
    Machine m;
    // These two calls put something on the planes to compare and set the count of calls that must
    // still be 2 at the end.
    Call(m, "OpenDisplay", {Arg::OutPtr(), 8, Arg::OutPtr()});
    Call(m, "FillRect", {10, 10, 20, 20});
    const std::vector<uint8_t> before = Planes(m);
    // The first line is valid on purpose: if lines ran as they were parsed, its SetColour would
    // raise the call count to 3.
    const std::string script =
        "SetColour 3\n"
        "FillRect 0 0 639\n"            // a missing argument
        "  NoSuchSlot 1\n"              // column 3
        "SetColour 70000\n"             // a number out of range, column 11
        "BitmapText @title.txt 0 0\n";  // files not allowed
    EXPECT_EQ(sigma400_run_script(m, script.data(), script.size(), nullptr), SIGMA400_ERROR_SCRIPT);
    // The last error quotes the first faulty line; the full list is read through the script error
    // functions below.
    EXPECT_NE(std::strstr(sigma400_last_error(), "script:2:"), nullptr) << sigma400_last_error();
    size_t count = 0;
    ASSERT_EQ(sigma400_script_error_count(m, &count), SIGMA400_OK);
    // Must stop the test on a mismatch, as the loop indexes expected, which has four rows, by this
    // count.
    ASSERT_EQ(count, 4u);
    // Line and column, both counted from 1; a column of 0 here means it is not checked. "SetColour
    // " is 10 characters, so its number starts at column 11, and "BitmapText " is 11, so the file
    // name starts at 12.
    const int expected[4][2] = {{2, 0}, {3, 3}, {4, 11}, {5, 12}};
    for (size_t i = 0; i < count; ++i) {
        sigma400_script_error e;
        ASSERT_EQ(sigma400_script_error_at(m, i, &e), SIGMA400_OK);
        EXPECT_EQ(e.line, expected[i][0]) << e.message;
        if (expected[i][1]) {
            EXPECT_EQ(e.column, expected[i][1]) << e.message;
        }
        EXPECT_GT(std::strlen(e.message), 5u);
    }
    sigma400_script_error e;
    sigma400_script_error_at(m, 1, &e);
    EXPECT_NE(std::strstr(e.message, "NoSuchSlot"), nullptr) << e.message;
    sigma400_script_error_at(m, 3, &e);
    EXPECT_NE(std::strstr(e.message, "may not read files"), nullptr) << e.message;
    const char* messages = nullptr;
    sigma400_script_messages(m, &messages);
    EXPECT_NE(std::strstr(messages, "script:3:3: error: "), nullptr) << messages;
    // Nothing ran: the machine is the one before, with its drawing and its calls.
    EXPECT_EQ(Planes(m), before);
    size_t calls = 0;
    sigma400_calls_made(m, &calls);
    EXPECT_EQ(calls, 2u);
}

TEST(ApiErrors, SlotTableQueriesRefuseWhatIsNotThere) {
    sigma400_slot_info info;
    sigma400_slot_arg arg;
    int slot = 0;
    EXPECT_EQ(sigma400_slot(52, &info), SIGMA400_ERROR_BAD_SLOT);
    EXPECT_EQ(sigma400_slot(0, nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    // SetColour has one argument, at index 0, so index 1 is the first that does not exist.
    EXPECT_EQ(sigma400_slot_argument(8, 1, &arg), SIGMA400_ERROR_INVALID_ARGUMENT);
    EXPECT_NE(std::strstr(sigma400_last_error(), "SetColour has 1 arguments"), nullptr);
    EXPECT_EQ(sigma400_find_slot("lineRel", &slot), SIGMA400_ERROR_BAD_SLOT);
    EXPECT_EQ(sigma400_find_slot(nullptr, &slot), SIGMA400_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(sigma400_palette_rgba(nullptr), SIGMA400_ERROR_NULL_ARGUMENT);
    // Relies on the status codes being consecutive with SIGMA400_ERROR_IMAGE as the last; a code
    // added after it is not covered until this bound is moved.
    for (int s = SIGMA400_OK; s <= SIGMA400_ERROR_IMAGE; ++s)
        EXPECT_STRNE(sigma400_status_text(s), "unknown status");
    // Values above and below the known codes must both give the fallback text, so a caller can
    // print any status without checking it first.
    EXPECT_STREQ(sigma400_status_text(99), "unknown status");
    EXPECT_STREQ(sigma400_status_text(-1), "unknown status");
}

}  // namespace
}  // namespace sigma400::lib::test
