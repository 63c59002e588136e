// The C API over the command's runner: machines, the load, slot calls, memory and the
// driver state. The screen is in screen.cpp, scripts in script_api.cpp.
#include "sigma400/sigma400.h"

#include <cstring>

#include "handles.h"
#include "host/call_data.h"
#include "host/outputs.h"
#include "host/script_run.h"

using namespace sigma400;
using sigma400::lib::Embedded;
using sigma400::lib::Fail;
using sigma400::lib::Guard;
using sigma400::lib::OnMachine;

namespace {

static_assert(SIGMA400_SLOT_COUNT == kSlotCount);
static_assert(SIGMA400_MEMORY_BYTES == HostMemory::kSize);
static_assert(SIGMA400_PLANE_BYTES == Card::kPlaneBytes);
static_assert(static_cast<int>(SIGMA400_ARG_OUT_DESCRIPTOR) ==
              static_cast<int>(ArgKind::OutDescriptor));
static_assert(static_cast<int>(SIGMA400_RESULT_FAR) == static_cast<int>(ResultKind::Far));

// The options as far as the caller's struct reaches: a caller built against an older,
// shorter struct gets the defaults for the fields it does not know.
template <typename T>
bool Copy(const T* given, T* out, const char* what, sigma400_status* status) {
    if (given->struct_size < sizeof(uint32_t) || given->struct_size > sizeof(T)) {
        *status = Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                       std::string(what) + ".struct_size is " + std::to_string(given->struct_size) +
                           ", not the size of " + what + " (use its _init function)");
        return false;
    }
    std::memcpy(static_cast<void*>(out), given, given->struct_size);
    out->struct_size = sizeof(T);
    return true;
}

sigma400_status Loaded(const Embedded& m) {
    if (m.session && m.session->loaded) return SIGMA400_OK;
    return Fail(SIGMA400_ERROR_NOT_LOADED, "the driver is not loaded yet (call sigma400_load)");
}

sigma400_status CheckSlot(int slot) {
    if (slot >= 0 && slot < kSlotCount) return SIGMA400_OK;
    return Fail(SIGMA400_ERROR_BAD_SLOT, "slot " + std::to_string(slot) +
                                             " does not exist (the slots are 0 to " +
                                             std::to_string(kSlotCount - 1) + ")");
}

sigma400_status NullArgument(const char* name) {
    return Fail(SIGMA400_ERROR_NULL_ARGUMENT, std::string(name) + " is NULL");
}

sigma400_status CheckRange(uint32_t address, size_t length, const void* bytes) {
    if (length > HostMemory::kSize || address > HostMemory::kSize - length) {
        return Fail(SIGMA400_ERROR_OUT_OF_RANGE, std::to_string(length) + " bytes from address " +
                                                     std::to_string(address) +
                                                     " pass the end of the 1 MiB of host memory");
    }
    if (!bytes && length) return NullArgument("bytes");
    return SIGMA400_OK;
}

}  // namespace

extern "C" {

const char* sigma400_version(void) {
    return SIGMA400_VERSION_STRING;
}

int sigma400_version_number(void) {
    return SIGMA400_VERSION_NUMBER;
}

const char* sigma400_status_text(int status) {
    switch (status) {
        case SIGMA400_OK:
            return "ok";
        case SIGMA400_ERROR_NULL_HANDLE:
            return "null handle";
        case SIGMA400_ERROR_INVALID_HANDLE:
            return "invalid handle";
        case SIGMA400_ERROR_NULL_ARGUMENT:
            return "null argument";
        case SIGMA400_ERROR_INVALID_ARGUMENT:
            return "invalid argument";
        case SIGMA400_ERROR_OUT_OF_RANGE:
            return "out of range";
        case SIGMA400_ERROR_BUFFER_TOO_SMALL:
            return "buffer too small";
        case SIGMA400_ERROR_NOT_LOADED:
            return "driver not loaded";
        case SIGMA400_ERROR_ALREADY_LOADED:
            return "driver already loaded";
        case SIGMA400_ERROR_NO_ROOM:
            return "no room for the driver";
        case SIGMA400_ERROR_BAD_SLOT:
            return "no such slot";
        case SIGMA400_ERROR_BAD_ARGUMENT_COUNT:
            return "wrong number of argument words";
        case SIGMA400_ERROR_DRIVER:
            return "driver failure";
        case SIGMA400_ERROR_SCRIPT:
            return "script error";
        case SIGMA400_ERROR_UNSUPPORTED:
            return "unsupported";
        case SIGMA400_ERROR_NO_MEMORY:
            return "out of memory";
        case SIGMA400_ERROR_INTERNAL:
            return "internal error";
        case SIGMA400_ERROR_IMAGE:
            return "unusable driver image";
    }
    return "unknown status";
}

const char* sigma400_last_error(void) {
    return lib::LastError();
}

sigma400_status sigma400_options_init(sigma400_options* options) {
    return Guard([&]() -> sigma400_status {
        if (!options) return NullArgument("options");
        *options = sigma400_options{};
        options->struct_size = sizeof *options;
        options->conventional_kb = cli::kMaxConventionalKb;
        options->host_magic = cli::kQuietHostMagic;
        options->engine = SIGMA400_ENGINE_NATIVE;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_create(const sigma400_options* options, sigma400_machine** machine) {
    return Guard([&]() -> sigma400_status {
        if (!machine) return NullArgument("machine");
        sigma400_options o;
        sigma400_options_init(&o);
        sigma400_status status = SIGMA400_OK;
        if (options && !Copy(options, &o, "sigma400_options", &status)) return status;
        if (o.conventional_kb < cli::kMinConventionalKb ||
            o.conventional_kb > cli::kMaxConventionalKb) {
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                        "conventional_kb is " + std::to_string(o.conventional_kb) + ", outside " +
                            std::to_string(cli::kMinConventionalKb) + " to " +
                            std::to_string(cli::kMaxConventionalKb));
        }
        if (o.engine != SIGMA400_ENGINE_NATIVE && o.engine != SIGMA400_ENGINE_X86) {
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                        "engine " + std::to_string(o.engine) +
                            " is neither SIGMA400_ENGINE_NATIVE nor SIGMA400_ENGINE_X86");
        }
        auto m = std::make_unique<Embedded>();
        m->options.conventionalKb = o.conventional_kb;
        m->options.hostMagic = o.host_magic;
        m->options.hostMemory = o.memory;
        if (o.engine == SIGMA400_ENGINE_X86) {
            m->options.engine.kind = cli::EngineKind::X86;
            if (o.image_path) m->options.engine.imagePath = o.image_path;
            m->options.engine.countInstructions = o.count_instructions != 0;
        }
        cli::RunResult opened = cli::OpenSession(m->options);
        if (!opened.session) {
            return Fail(opened.outcome == cli::RunOutcome::NoEngine ? SIGMA400_ERROR_IMAGE
                                                                    : SIGMA400_ERROR_NO_ROOM,
                        opened.error);
        }
        m->session = std::move(opened.session);
        *machine = lib::Register(std::move(m));
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_destroy(sigma400_machine* machine) {
    return Guard([&]() -> sigma400_status {
        sigma400_status status = SIGMA400_OK;
        std::unique_ptr<Embedded> m = lib::Unregister(machine, &status);
        return m ? SIGMA400_OK : status;
    });
}

sigma400_status sigma400_load(sigma400_machine* machine, sigma400_load_info* info) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (m.session->loaded) {
            return Fail(SIGMA400_ERROR_ALREADY_LOADED, "the driver is loaded already");
        }
        std::ostringstream console;
        cli::LoadInfo loaded;
        std::string error;
        const bool ok = cli::LoadDriver(*m.session, m.options.hostMagic, console, &loaded, &error);
        m.console = console.str();
        if (!ok) return Fail(SIGMA400_ERROR_DRIVER, error);
        if (info) {
            info->result = loaded.result;
            info->interface_code = loaded.interfaceCode;
            info->entry_table_segment = loaded.entryTable.segment;
            info->entry_table_offset = loaded.entryTable.offset;
            info->colour_count = loaded.colourCount;
            info->sign_on_printed = loaded.signOnPrinted ? 1 : 0;
        }
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_data_area(sigma400_machine* machine, uint16_t* segment, uint16_t* offset,
                                   uint16_t* bytes) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!segment || !offset || !bytes) return NullArgument("segment, offset or bytes");
        *segment = m.session->dataSegment;
        *offset = cli::kCallDataOffset;
        *bytes = static_cast<uint16_t>(cli::kRunnerDataBytes - cli::kCallDataOffset);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_call(sigma400_machine* machine, int slot, const uint16_t* words,
                              size_t count, sigma400_result* result) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (const sigma400_status s = Loaded(m)) return s;
        if (const sigma400_status s = CheckSlot(slot)) return s;
        if (m.session->faulted) {
            return Fail(SIGMA400_ERROR_DRIVER,
                        "the driver failed in an earlier call, so nothing it left can be trusted "
                        "(make a new machine, or run a script)");
        }
        const SlotInfo& info = kSlots[slot];
        if (count != info.bytes / 2u) {
            return Fail(SIGMA400_ERROR_BAD_ARGUMENT_COUNT,
                        std::string(info.name) + " takes " + std::to_string(info.bytes / 2) +
                            " argument words, not " + std::to_string(count));
        }
        if (count && !words) return NullArgument("words");
        SlotResult r;
        std::string error;
        const bool ok = cli::CallSlot(*m.session, slot, words, count, m.consoleSink, &r, &error);
        if (m.consoleSink.tellp() > 0) {  // the driver printed: rare, so the sink is kept
            m.console += m.consoleSink.str();
            m.consoleSink.str({});
        }
        // What a long session prints is kept as its last 64 KB.
        constexpr size_t kConsoleKept = 64 * 1024;
        if (m.console.size() > kConsoleKept) m.console.erase(0, m.console.size() - kConsoleKept);
        if (!ok) return Fail(SIGMA400_ERROR_DRIVER, error);
        if (result) {
            result->kind = static_cast<sigma400_result_kind>(r.kind);
            result->value = r.value;  // a byte result is its byte alone, as CallSlot keeps it
            result->segment = r.pointer.segment;
            result->offset = r.pointer.offset;
        }
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_slot(int slot, sigma400_slot_info* info) {
    return Guard([&]() -> sigma400_status {
        if (const sigma400_status s = CheckSlot(slot)) return s;
        if (!info) return NullArgument("info");
        const SlotInfo& s = kSlots[slot];
        info->number = s.number;
        info->name = s.name;
        info->arg_count = s.argCount;
        info->arg_bytes = s.bytes;
        info->result = static_cast<sigma400_result_kind>(s.result);
        info->result_name = cli::ResultText(s.result);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_slot_argument(int slot, int arg, sigma400_slot_arg* info) {
    return Guard([&]() -> sigma400_status {
        if (const sigma400_status s = CheckSlot(slot)) return s;
        if (!info) return NullArgument("info");
        const SlotInfo& s = kSlots[slot];
        if (arg < 0 || arg >= s.argCount) {
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                        std::string(s.name) + " has " + std::to_string(s.argCount) +
                            " arguments; there is no argument " + std::to_string(arg));
        }
        info->name = s.args[arg].name;
        info->kind = static_cast<sigma400_arg_kind>(s.args[arg].kind);
        info->kind_name = cli::ArgKindBrief(s.args[arg].kind);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_find_slot(const char* name, int* slot) {
    return Guard([&]() -> sigma400_status {
        if (!name || !slot) return NullArgument("name or slot");
        const SlotInfo* s = FindSlot(name);
        if (!s) {
            return Fail(SIGMA400_ERROR_BAD_SLOT, std::string("no slot is named '") + name + "'");
        }
        *slot = s->number;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_read_memory(sigma400_machine* machine, uint32_t address, void* bytes,
                                     size_t length) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (const sigma400_status s = CheckRange(address, length, bytes)) return s;
        if (length) std::memcpy(bytes, m.session->machine->memory.Data() + address, length);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_write_memory(sigma400_machine* machine, uint32_t address,
                                      const void* bytes, size_t length) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (const sigma400_status s = CheckRange(address, length, bytes)) return s;
        if (length) std::memmove(m.session->machine->memory.Data() + address, bytes, length);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_read_state(sigma400_machine* machine, sigma400_state* state) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!state) return NullArgument("state");
        const DriverState s = DriverStateOf(*m.session);
        const VideoBios::ModeAndPage video = m.session->machine->bios.GetMode();
        sigma400_state o{};
        o.pen_x = s.penX;
        o.pen_y = s.penY;
        o.colour = s.colour;
        o.hardware_colour = s.hardwareColour;
        o.draw_mode_xor = s.drawMode == DrawMode::Xor ? 1 : 0;
        std::memcpy(o.colour_map, s.colourMap, sizeof o.colour_map);
        o.zoom = s.zoom;
        o.zoom_table_for = s.zoomTableFor;
        o.zoom_table_segment = s.zoomTableSegment;
        o.window_x_min = s.windowXMin;
        o.window_y_min = s.windowYMin;
        o.window_x_max = s.windowXMax;
        o.window_y_max = s.windowYMax;
        o.origin_x = s.originX;
        o.origin_y = s.originY;
        o.cursor_x = s.cursorX;
        o.cursor_y = s.cursorY;
        o.cursor_shown = s.cursorShown;
        o.cursor_style = s.cursorStyle;
        o.cursor_size = s.cursorSize;
        const Settings& k = s.savedSettings;
        o.saved_settings = sigma400_saved_settings{
            k.colour,     k.zoom,       k.penX,       k.penY,    k.windowXMin,
            k.windowYMin, k.windowXMax, k.windowYMax, k.originX, k.originY};
        o.graphics_active = s.graphicsActive;
        o.saved_video_mode = s.savedVideoMode;
        o.saved_video_page = s.savedVideoPage;
        o.region_saved = s.regionSaved;
        o.saved_region_bytes_per_row = s.savedRegionBytesPerRow;
        o.saved_region_rows = s.savedRegionRows;
        o.alt_glyph_pending = s.altGlyphPending;
        o.scratch_segment = s.scratchFirstHalf.segment;
        o.video_mode = video.mode;
        o.video_page = video.page;
        o.plane_select_port = s.planeSelectPort;
        *state = o;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_state_json(sigma400_machine* machine, const char** json) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!json) return NullArgument("json");
        m.stateJson = cli::StateJson(*m.session);
        *json = m.stateJson.c_str();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_console(sigma400_machine* machine, const char** text) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!text) return NullArgument("text");
        *text = m.console.c_str();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_last_instructions(sigma400_machine* machine, uint64_t* count) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!count) return NullArgument("count");
        if (!m.session->engine->CountsInstructions()) {
            return Fail(SIGMA400_ERROR_UNSUPPORTED,
                        "instructions are counted only on an x86 engine made with "
                        "count_instructions");
        }
        *count = m.session->engine->LastInstructions();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_calls_made(sigma400_machine* machine, size_t* count) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!count) return NullArgument("count");
        *count = m.session->callsMade;
        return SIGMA400_OK;
    });
}

}  // extern "C"
