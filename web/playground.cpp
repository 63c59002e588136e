// The playground's entry points: plain C functions that the page calls in the WebAssembly
// module. They stand on libsigma400's C API (sigma400/sigma400.h) alone, as any embedder
// does: one machine, a script run per change, and the run's outcome gathered into one JSON
// text. Which lines of a script are calls, and which world coordinates each screen pixel
// shows, come from the library, so that the page never reads a script or maps a view of its
// own.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "sigma400/sigma400.h"

namespace {

using Json = nlohmann::ordered_json;

struct Playground {
    sigma400_machine* machine = nullptr;
    std::string report;
    std::string facts;
    std::string view;
    // The calls of the last script checked, as [line, slot name], and whether it checked
    // without errors; kept while the text stays the same, so that moving the step slider
    // checks the script only once.
    std::string checkedText;
    bool checkedOk = false;
    Json calls = Json::array();
    uint8_t pixels[SIGMA400_INDEX_BYTES] = {};
    uint8_t palette[64] = {};
    sigma400_world_span columns[SIGMA400_SCREEN_WIDTH] = {};
    sigma400_world_span rows[SIGMA400_SCREEN_HEIGHT] = {};
};

Playground& Page() {
    static Playground p;
    return p;
}

std::string Text(const char* text) {
    return text ? text : "";
}

// Checks `text` through the library, as a run checks it, keeping its calls. An @PATH
// literal is refused, as the run refuses it; its error comes from the run.
void CheckCalls(Playground& p, std::string_view text, const sigma400_script_options& options) {
    if (p.checkedText.size() == text.size() && p.checkedText == text) return;
    p.checkedText.assign(text);
    p.checkedOk =
        sigma400_check_script(p.machine, text.data(), text.size(), &options) == SIGMA400_OK;
    p.calls = Json::array();
    size_t count = 0;
    sigma400_script_call_count(p.machine, &count);
    for (size_t i = 0; i < count; ++i) {
        sigma400_script_call call;
        sigma400_slot_info slot;
        if (sigma400_script_call_at(p.machine, i, &call) != SIGMA400_OK ||
            sigma400_slot(call.slot, &slot) != SIGMA400_OK)
            break;
        p.calls.push_back(Json::array({call.line, slot.name}));
    }
}

// How the run went, in the words the page acts on: "ran" (the picture is the script's),
// "driver" (the driver failed a call: the picture is the machine at the failure), "script"
// (the script has errors and nothing ran) or "failed" (the run could not start).
const char* Outcome(sigma400_status status) {
    switch (status) {
        case SIGMA400_OK:
            return "ran";
        case SIGMA400_ERROR_DRIVER:
            return "driver";
        case SIGMA400_ERROR_SCRIPT:
            return "script";
        default:
            return "failed";
    }
}

// The world range a screen column or row shows as [first, last], or null when it shows none.
Json Span(const sigma400_world_span& span) {
    if (span.first > span.last) return nullptr;
    return Json::array({span.first, span.last});
}

}  // namespace

extern "C" {

// Reads the script `text` (named `name` in messages) and runs it on the page's machine:
// every call when `steps` is negative, none when it is 0 (the machine right after
// LoadEntry), else the first `steps` calls. A script with errors runs no call; its errors
// are reported whatever `steps` is. Returns the library's status; s4p_report then
// describes the run, and s4p_pixels and s4p_view show its screen.
int s4p_run(const char* name, const char* text, int length, int steps) {
    Playground& p = Page();
    Json report;
    const std::string_view script(text, static_cast<size_t>(length));
    sigma400_status status = SIGMA400_OK;
    if (!p.machine) status = sigma400_create(nullptr, &p.machine);
    if (status == SIGMA400_OK) {
        sigma400_script_options options;
        sigma400_script_options_init(&options);
        options.path = name;
        CheckCalls(p, script, options);
        if (p.checkedOk && steps == 0) {
            // A script without calls leaves the machine as LoadEntry does.
            status = sigma400_run_script(p.machine, "", 0, &options);
        } else {
            const bool part =
                p.checkedOk && steps > 0 && static_cast<size_t>(steps) < p.calls.size();
            options.call_limit = part ? static_cast<size_t>(steps) : 0;  // 0: every call
            status = sigma400_run_script(p.machine, text, static_cast<size_t>(length), &options);
        }
    }
    report["status"] = status;
    report["statusText"] = sigma400_status_text(status);
    report["outcome"] = Outcome(status);
    if (!p.machine) {
        report["failure"] = sigma400_last_error();
        p.report = report.dump();
        return status;
    }
    const char* out = nullptr;
    sigma400_script_messages(p.machine, &out);
    report["messages"] = Text(out);
    Json errors = Json::array();
    size_t count = 0;
    sigma400_script_error_count(p.machine, &count);
    for (size_t i = 0; i < count; ++i) {
        sigma400_script_error e;
        if (sigma400_script_error_at(p.machine, i, &e) != SIGMA400_OK) break;
        errors.push_back({{"line", e.line}, {"column", e.column}, {"message", Text(e.message)}});
    }
    report["errors"] = errors;
    const bool ran = status == SIGMA400_OK || status == SIGMA400_ERROR_DRIVER;
    if (ran) {
        sigma400_script_output(p.machine, &out);
        report["json"] = Text(out);
        sigma400_state_json(p.machine, &out);
        report["state"] = Json::parse(Text(out));
        size_t made = 0;
        sigma400_calls_made(p.machine, &made);
        report["made"] = made;
        report["calls"] = p.calls;
        sigma400_screen_indices(p.machine, p.pixels, sizeof p.pixels);
        sigma400_screen_world(p.machine, p.columns, p.rows);
        Json columns = Json::array();
        Json rows = Json::array();
        for (const sigma400_world_span& span : p.columns) columns.push_back(Span(span));
        for (const sigma400_world_span& span : p.rows) rows.push_back(Span(span));
        p.view = Json{{"columns", columns}, {"rows", rows}}.dump();
    } else if (status != SIGMA400_ERROR_SCRIPT) {
        report["failure"] = sigma400_last_error();
    }
    p.report = report.dump();
    return status;
}

// The outcome of the last s4p_run as JSON text: status and statusText (the library's),
// outcome (what the page does with it: "ran", "driver", "script", "failed"), messages
// (what `sigma400 run` writes on standard error), errors (line, column, message); for a run
// that took place also json (the result lines), state (the --state object), made (how many
// calls were made) and calls (every call of the script as [line, slot name]); failure for
// a run that could not start.
const char* s4p_report() {
    return Page().report.c_str();
}

// The screen after the last run that took place: 640 x 400 bytes, row by row, each the
// pixel's 4-bit value (bit p from plane p).
const uint8_t* s4p_pixels() {
    return Page().pixels;
}

// The view of the last run that took place, as JSON text: "columns" (640) and "rows" (400),
// for each screen column or row the world coordinates it shows as [first, last], or null.
const char* s4p_view() {
    return Page().view.c_str();
}

// What the page takes from the library once, as JSON text: the screen's width and height,
// the 16 colours as RGBA quadruples (the colour the card shows for each pixel value), and
// the slot table: number, name, arguments (name, kind as `sigma400 slots` writes it, and
// whether the runner supplies it), argument bytes, result.
const char* s4p_facts() {
    Playground& p = Page();
    if (!p.facts.empty()) return p.facts.c_str();
    sigma400_palette_rgba(p.palette);
    Json palette = Json::array();
    for (uint8_t b : p.palette) palette.push_back(b);
    Json slots = Json::array();
    for (int n = 0; n < SIGMA400_SLOT_COUNT; ++n) {
        sigma400_slot_info slot;
        if (sigma400_slot(n, &slot) != SIGMA400_OK) break;
        Json args = Json::array();
        for (int a = 0; a < slot.arg_count; ++a) {
            sigma400_slot_arg arg;
            if (sigma400_slot_argument(n, a, &arg) != SIGMA400_OK) break;
            args.push_back({{"name", Text(arg.name)},
                            {"kind", Text(arg.kind_name)},
                            {"out", arg.kind >= SIGMA400_ARG_OUT_BYTE}});
        }
        slots.push_back({{"number", slot.number},
                         {"name", Text(slot.name)},
                         {"args", args},
                         {"bytes", slot.arg_bytes},
                         {"result", Text(slot.result_name)}});
    }
    p.facts = Json{
        {"width", SIGMA400_SCREEN_WIDTH},
        {"height", SIGMA400_SCREEN_HEIGHT},
        {"palette", palette},
        {"slots",
         slots}}.dump();
    return p.facts.c_str();
}

}  // extern "C"
