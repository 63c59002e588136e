// The playground's entry points: plain C functions that the page calls in the WebAssembly
// module. They sit on libsigma400's C API alone (sigma400/sigma400.h), as any embedder does:
// one machine, a script run per change, and the run's outcome gathered into one JSON text.
#include <nlohmann/json.hpp>
#include <string>

#include "sigma400/sigma400.h"

namespace {

using Json = nlohmann::ordered_json;

struct Playground {
    sigma400_machine* machine = nullptr;
    std::string report;
    std::string slots;
    uint8_t pixels[SIGMA400_INDEX_BYTES] = {};
    uint8_t palette[64] = {};
};

Playground& Page() {
    static Playground p;
    return p;
}

std::string Text(const char* text) {
    return text ? text : "";
}

}  // namespace

extern "C" {

// Checks the script `text` (named `name` in messages) and runs it on the page's machine:
// every call when `steps` is negative, none but LoadEntry when it is 0, else the first
// `steps` calls. Returns the library's status; s4p_report then describes the run.
int s4p_run(const char* name, const char* text, int length, int steps) {
    Playground& p = Page();
    Json report;
    sigma400_status status = SIGMA400_OK;
    if (!p.machine) status = sigma400_create(nullptr, &p.machine);
    if (status == SIGMA400_OK) {
        sigma400_script_options options;
        sigma400_script_options_init(&options);
        options.path = name;
        options.call_limit = steps > 0 ? static_cast<size_t>(steps) : 0;
        // Step 0 is the machine right after LoadEntry: what a script without calls leaves.
        // The whole script is still checked first, so that its errors are reported.
        status = sigma400_run_script(p.machine, text, static_cast<size_t>(length), &options);
        if (steps == 0 && status == SIGMA400_OK)
            status = sigma400_run_script(p.machine, "", 0, &options);
    }
    report["status"] = status;
    report["statusText"] = sigma400_status_text(status);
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
        report["state"] = Text(out);
        size_t calls = 0;
        sigma400_calls_made(p.machine, &calls);
        report["calls"] = calls;
        sigma400_screen_indices(p.machine, p.pixels, sizeof p.pixels);
    } else if (status != SIGMA400_ERROR_SCRIPT) {
        report["failure"] = sigma400_last_error();
    }
    p.report = report.dump();
    return status;
}

// The outcome of the last s4p_run as JSON text: status and statusText (the library's),
// messages (what `sigma400 run` writes on standard error), errors (line, column, message),
// and for a run that took place json (the result lines), state (the --state text), calls
// (how many were made); failure for a run that could not start.
const char* s4p_report() {
    return Page().report.c_str();
}

// The screen after the last run that took place: 640 x 400 bytes, row by row, each the
// pixel's 4-bit value (bit p from plane p).
const uint8_t* s4p_pixels() {
    return Page().pixels;
}

// 16 RGBA quadruples: the colour the card shows for each pixel value.
const uint8_t* s4p_palette() {
    Playground& p = Page();
    sigma400_palette_rgba(p.palette);
    return p.palette;
}

// The slot table as JSON: number, name, arguments (name, kind as `sigma400 slots` writes it,
// and whether the runner supplies it), argument bytes, result.
const char* s4p_slots() {
    Playground& p = Page();
    if (!p.slots.empty()) return p.slots.c_str();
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
    p.slots = slots.dump();
    return p.slots.c_str();
}

}  // extern "C"
