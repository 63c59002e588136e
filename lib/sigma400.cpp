// The C API over the command's runner: machines, the load, slot calls, memory and the
// driver state. The screen is in screen.cpp, scripts in script_api.cpp.
#include "sigma400/sigma400.h"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "handles.h"
#include "host/outputs/outputs.h"
#include "host/run/state_fields.h"
#include "host/script/call_data.h"
#include "host/script_run.h"

using namespace sigma400;
using sigma400::lib::Embedded;
using sigma400::lib::Fail;
using sigma400::lib::Guard;
using sigma400::lib::OnMachine;

namespace {

// Puts a C interface over the runner: each function checks its arguments, works on the machine's
// current session and turns the outcome into a status code. sigma400_create opens a session and
// registers the handle, sigma400_load loads the driver into it, and only then does sigma400_call
// accept slot calls. Memory, state and console can be read without a load. The functions share the
// Embedded record, which owns the session, the console text and the last state JSON; text pointers
// handed out from it last only until the record changes. The slot queries need no machine, since
// they read the constant slot table.
static_assert(SIGMA400_SLOT_COUNT == kSlotCount);
static_assert(SIGMA400_MEMORY_BYTES == HostMemory::kSize);
static_assert(SIGMA400_PLANE_BYTES == Card::kPlaneBytes);
// The kinds reach the C enums through plain casts in sigma400_call, sigma400_slot and
// sigma400_slot_argument, so the numbering on both sides has to agree.
static_assert(static_cast<int>(SIGMA400_ARG_OUT_DESCRIPTOR) ==
              static_cast<int>(ArgKind::OutDescriptor));
static_assert(static_cast<int>(SIGMA400_RESULT_FAR) == static_cast<int>(ResultKind::Far));

// The options as far as the caller's struct reaches: a caller built against an older,
// shorter struct gets the defaults for the fields it does not know.
template <typename T>
bool Copy(const T* given, T* out, const char* what, sigma400_status* status) {
    // A size under four bytes could not even cover the size field, and one above sizeof(T) would
    // make the memcpy write past out.
    if (given->struct_size < sizeof(uint32_t) || given->struct_size > sizeof(T)) {
        *status = Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                       std::string(what) + ".struct_size is " + std::to_string(given->struct_size) +
                           ", not the size of " + what + " (use its _init function)");
        return false;
    }
    std::memcpy(static_cast<void*>(out), given, given->struct_size);
    // The copy has just put the caller's size here; from now on the struct is a full one, so it
    // gets the full size.
    out->struct_size = sizeof(T);
    return true;
}

// Goes by the session in use now, so a script run that replaces the session also changes the
// answer.
sigma400_status Loaded(const Embedded& m) {
    if (m.session && m.session->loaded) return SIGMA400_OK;
    return Fail(SIGMA400_ERROR_NOT_LOADED, "the driver is not loaded yet (call sigma400_load)");
}

// Has to come before any use of kSlots[slot], because the table is indexed without a further
// check.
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

#if defined(__EMSCRIPTEN__)
// The page has no file system of its own and no x86 engine.
std::string FindImage() {
    return "sigma400.drv";
}
#else
// The folders of the running program's run path (DT_RUNPATH, or DT_RPATH), with $ORIGIN as
// the program's folder. A program linked with the static library through the package's
// sigma400-static.pc or its CMake target carries the package's libdir there.
std::vector<std::string> RunPath(const std::string& programFolder) {
    std::vector<std::string> lists;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            const ElfW(Dyn)* dyn = nullptr;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
                    dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr +
                                                             info->dlpi_phdr[i].p_vaddr);
            }
            if (!dyn) return 1;  // a wholly static program: no run path
            uintptr_t strings = 0;
            std::vector<uintptr_t> at;
            for (; dyn->d_tag != DT_NULL; ++dyn) {
                if (dyn->d_tag == DT_STRTAB) strings = dyn->d_un.d_ptr;
                if (dyn->d_tag == DT_RUNPATH || dyn->d_tag == DT_RPATH)
                    at.push_back(dyn->d_un.d_val);
            }
            // The loader moves the table's address by the program's base where the dynamic
            // section is writable; elsewhere it is left as linked.
            if (strings != 0 && strings < info->dlpi_addr) strings += info->dlpi_addr;
            auto& out = *static_cast<std::vector<std::string>*>(data);
            for (uintptr_t offset : at) {
                if (strings) out.emplace_back(reinterpret_cast<const char*>(strings + offset));
            }
            return 1;  // the first object is the program: the rest are its libraries
        },
        &lists);
    std::vector<std::string> folders;
    for (const std::string& list : lists) {
        size_t from = 0;
        while (from <= list.size()) {
            const size_t to = std::min(list.find(':', from), list.size());
            std::string folder = list.substr(from, to - from);
            for (const char* origin : {"${ORIGIN}", "$ORIGIN"}) {
                for (size_t o = folder.find(origin); o != std::string::npos;
                     o = folder.find(origin))
                    folder.replace(o, std::strlen(origin), programFolder);
            }
            if (!folder.empty()) folders.push_back(std::move(folder));
            from = to + 1;
        }
    }
    return folders;
}

// Where the driver image is, for an embedder that names none, in the order the header gives:
// beside the running program; the installed package's, from where the shared library lies or,
// for the static library, from the package's folder in the program's run path; beside the
// command in a build tree (the library in lib/); in the prefix the package was configured
// for. The first that exists; else the package's place.
std::string FindImage() {
    const std::string beside = host::DefaultImagePath();
    std::vector<std::string> places{beside};
    std::string packaged;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&sigma400_image_path), &info) != 0 && info.dli_fname) {
        char* library = ::realpath(info.dli_fname, nullptr);
        char* program = ::realpath("/proc/self/exe", nullptr);
        if (library && (!program || std::strcmp(library, program) != 0)) {
            std::string folder(library);
            folder.resize(folder.rfind('/'));
            packaged = folder + "/" SIGMA400_LIBDIR_TO_BINDIR "/sigma400.drv";
            places.push_back(packaged);
            places.push_back(folder + "/../sigma400.drv");
        } else if (program) {
            std::string folder(program);
            folder.resize(folder.rfind('/'));
            for (const std::string& libdir : RunPath(folder)) {
                places.push_back(libdir + "/" SIGMA400_LIBDIR_TO_BINDIR "/sigma400.drv");
                if (packaged.empty()) packaged = places.back();
            }
        }
        std::free(library);
        std::free(program);
    }
    places.push_back(SIGMA400_INSTALLED_IMAGE);
    if (packaged.empty()) packaged = SIGMA400_INSTALLED_IMAGE;
    for (const std::string& place : places) {
        if (::access(place.c_str(), R_OK) == 0) return place;
    }
    return packaged;
}
#endif

}  // namespace

namespace {

// A state field into its member of sigma400_state: numbers as they are, the drawing mode as
// 0 (Or) or 1 (Xor), the colour map byte by byte, the saved Settings member by member.
template <typename T, typename V>
void Put(T& member, V value) {
    member = static_cast<T>(value);
}
void Put(int& member, DrawMode mode) {
    member = mode == DrawMode::Xor ? 1 : 0;
}
void Put(uint8_t (&member)[16], const uint8_t (&map)[16]) {
    std::memcpy(member, map, sizeof member);
}
void Put(sigma400_saved_settings& member, const Settings& k) {
#define SIGMA400_C_SETTING(key, field, value) Put(member.field, value);
    SIGMA400_SETTINGS_FIELDS(SIGMA400_C_SETTING)
#undef SIGMA400_C_SETTING
}

}  // namespace

extern "C" {

const char* sigma400_image_path(void) {
    static const std::string path = [] {
        try {
            return FindImage();
        } catch (...) {  // out of memory: the name alone, looked for in the current folder
            return std::string("sigma400.drv");
        }
    }();
    return path.c_str();
}

const char* sigma400_version(void) {
    return SIGMA400_VERSION_STRING;
}

int sigma400_version_number(void) {
    return SIGMA400_VERSION_NUMBER;
}

// Takes a plain int, so a number outside the enum is allowed and gets the text after the switch.
// The texts are string literals: they stay valid and must not be freed.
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
        options->conventional_kb = host::kMaxConventionalKb;
        options->host_magic = host::kQuietHostMagic;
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
        if (o.conventional_kb < host::kMinConventionalKb ||
            o.conventional_kb > host::kMaxConventionalKb) {
            return Fail(SIGMA400_ERROR_INVALID_ARGUMENT,
                        "conventional_kb is " + std::to_string(o.conventional_kb) + ", outside " +
                            std::to_string(host::kMinConventionalKb) + " to " +
                            std::to_string(host::kMaxConventionalKb));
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
            m->options.engine.kind = host::EngineKind::X86;
            m->options.engine.imagePath = o.image_path ? o.image_path : sigma400_image_path();
            m->options.engine.x86.countInstructions = o.count_instructions != 0;
        }
        host::RunResult opened = host::OpenSession(m->options);
        if (!opened.session) {
            return Fail(opened.outcome == host::RunOutcome::NoEngine ? SIGMA400_ERROR_IMAGE
                                                                     : SIGMA400_ERROR_NO_ROOM,
                        opened.error);
        }
        m->session = std::move(opened.session);
        *machine = lib::Machines().Add(std::move(m));
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_destroy(sigma400_machine* machine) {
    return Guard([&]() -> sigma400_status { return lib::Machines().Remove(machine); });
}

sigma400_status sigma400_load(sigma400_machine* machine, sigma400_load_info* info) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (m.session->loaded) {
            return Fail(SIGMA400_ERROR_ALREADY_LOADED, "the driver is loaded already");
        }
        std::ostringstream console;
        host::LoadInfo loaded;
        std::string error;
        const bool ok = host::LoadDriver(*m.session, m.options.hostMagic, console, &loaded, &error);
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
        *offset = host::kCallDataOffset;
        *bytes = static_cast<uint16_t>(host::kRunnerDataBytes - host::kCallDataOffset);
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
        const bool ok = host::CallSlot(*m.session, slot, words, count, m.consoleSink, &r, &error);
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
        info->result_name = host::ResultText(s.result);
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
        info->kind_name = host::ArgKindBrief(s.args[arg].kind);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_find_slot(const char* name, int* slot) {
    return Guard([&]() -> sigma400_status {
        if (!name || !slot) return NullArgument("name or slot");
        const SlotInfo* s = FindSlot(name);
        // An unknown name leaves the caller's slot number as it was, so the status must be checked
        // before it is used.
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
        // The address is a plain index into host memory, not a segment and offset pair. The whole
        // span must fit; nothing is copied in part.
        if (const sigma400_status s = CheckRange(address, length, bytes)) return s;
        // With length 0 the buffer may be NULL, and memcpy must not be given a NULL pointer even
        // for no bytes.
        if (length) std::memcpy(bytes, m.session->machine->memory.Data() + address, length);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_write_memory(sigma400_machine* machine, uint32_t address,
                                      const void* bytes, size_t length) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (const sigma400_status s = CheckRange(address, length, bytes)) return s;
        // memmove, unlike memcpy, allows the source to overlap the destination, as it does when
        // the caller passes bytes that lie in this same memory.
        if (length) std::memmove(m.session->machine->memory.Data() + address, bytes, length);
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_read_state(sigma400_machine* machine, sigma400_state* state) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!state) return NullArgument("state");
        const host::ReportedState r = host::ReportedStateOf(*m.session);
        sigma400_state o{};
#define SIGMA400_C_FIELD(key, member, value) Put(o.member, value);
        SIGMA400_STATE_FIELDS(SIGMA400_C_FIELD)
#undef SIGMA400_C_FIELD
        *state = o;
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_state_json(sigma400_machine* machine, const char** json) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!json) return NullArgument("json");
        m.stateJson = host::StateJson(*m.session);
        *json = m.stateJson.c_str();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_console(sigma400_machine* machine, const char** text) {
    // The pointer leads into live text: a load replaces it, a slot call may append to it or trim
    // it, and a script run may clear it. Copy the text before making such a call.
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!text) return NullArgument("text");
        *text = m.console.c_str();
        return SIGMA400_OK;
    });
}

sigma400_status sigma400_last_instructions(sigma400_machine* machine, uint64_t* count) {
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!count) return NullArgument("count");
        // Asks the session's engine rather than the options, so the answer fits the engine that is
        // really in use. The caller's count stays unwritten when there is none.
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
    // The count is kept by the session, so it no longer covers earlier calls once a script run has
    // put a new session in place.
    return OnMachine(machine, [&](Embedded& m) -> sigma400_status {
        if (!count) return NullArgument("count");
        *count = m.session->callsMade;
        return SIGMA400_OK;
    });
}

}  // extern "C"
