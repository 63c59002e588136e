/*
 * libsigma400: the SIGMA 400 display driver and its machine, for embedding.
 *
 * A machine holds 1 MiB of real-mode host memory with DOS's memory services over it, the
 * video BIOS and the SIGMA 400 card (640 x 400 pixels, four bit planes). The driver image is
 * loaded into it and serves the 52 far-called entry points of its EntryTable; this library
 * is the host that calls them.
 *
 * A typical embedder (examples/embed/embed.c is a whole one):
 *
 *     sigma400_machine* m;
 *     sigma400_create(NULL, &m);               the machine, the image in its memory
 *     sigma400_load(m, NULL);                  LoadEntry, the EntryTable copied
 *     uint16_t seg, off, room;
 *     sigma400_data_area(m, &seg, &off, &room);
 *     uint16_t open[5] = {seg, off, 8, seg, off + 2};   OpenDisplay's words in push order
 *     sigma400_call(m, 0, open, 5, NULL);
 *     uint16_t colour[1] = {14}, box[4] = {10, 10, 100, 50};
 *     sigma400_call(m, 8, colour, 1, NULL);    SetColour 14
 *     sigma400_call(m, 44, box, 4, NULL);      FillRect 10 10 100 50
 *     sigma400_screen_rgba(m, pixels, SIGMA400_RGBA_BYTES);
 *     sigma400_destroy(m);
 *
 * or, with a call script as `sigma400 run` reads it:
 *
 *     sigma400_run_script(m, text, strlen(text), NULL);
 *     sigma400_script_output(m, &json);        the JSON result lines
 *
 * Conventions
 * - Every function returns a sigma400_status; SIGMA400_OK (0) is success. Nothing throws
 *   and nothing aborts. On failure no out parameter is changed unless its description says
 *   otherwise, and sigma400_last_error() gives a sentence that names what was wrong.
 * - A handle that is NULL gets SIGMA400_ERROR_NULL_HANDLE; one that was destroyed, or was
 *   never made by sigma400_create, gets SIGMA400_ERROR_INVALID_HANDLE. Handle values are
 *   never reused, so a stale handle stays invalid.
 * - Text handed out (const char*) is zero-terminated, owned by the machine, and valid until
 *   the next call that makes the same kind of text on that machine, or its destruction.
 * - One machine is used by one thread at a time; different machines are independent. The
 *   library starts no threads and opens no files except the ones a script's @PATH literals
 *   name, and then only when the caller allows it.
 * - All words are 16-bit, little-endian in host memory; far pointers are segment:offset.
 */
#ifndef SIGMA400_SIGMA400_H
#define SIGMA400_SIGMA400_H

#include <stddef.h>
#include <stdint.h>

#if defined(SIGMA400_STATIC)
#define SIGMA400_API
#elif defined(_WIN32)
#if defined(SIGMA400_BUILDING)
#define SIGMA400_API __declspec(dllexport)
#else
#define SIGMA400_API __declspec(dllimport)
#endif
#else
#define SIGMA400_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ---------------------------------------------------------------------------- */

#define SIGMA400_VERSION_MAJOR 1
#define SIGMA400_VERSION_MINOR 0
#define SIGMA400_VERSION_PATCH 0
#define SIGMA400_VERSION_STRING "1.0.0"
/* MAJOR * 10000 + MINOR * 100 + PATCH, for comparisons in the preprocessor. */
#define SIGMA400_VERSION_NUMBER \
    (SIGMA400_VERSION_MAJOR * 10000 + SIGMA400_VERSION_MINOR * 100 + SIGMA400_VERSION_PATCH)

/* The version of the library linked at run time, as SIGMA400_VERSION_STRING and as
 * SIGMA400_VERSION_NUMBER. The major version changes only with an incompatible ABI. */
SIGMA400_API const char* sigma400_version(void);
SIGMA400_API int sigma400_version_number(void);

/* ---- Status codes ----------------------------------------------------------------------- */

typedef enum sigma400_status {
    SIGMA400_OK = 0,
    SIGMA400_ERROR_NULL_HANDLE = 1,         /* the machine handle is NULL */
    SIGMA400_ERROR_INVALID_HANDLE = 2,      /* destroyed, or never made by sigma400_create */
    SIGMA400_ERROR_NULL_ARGUMENT = 3,       /* a required pointer argument is NULL */
    SIGMA400_ERROR_INVALID_ARGUMENT = 4,    /* an option or argument out of its range */
    SIGMA400_ERROR_OUT_OF_RANGE = 5,        /* an address range outside the 1 MiB of memory */
    SIGMA400_ERROR_BUFFER_TOO_SMALL = 6,    /* the caller's buffer cannot hold the answer */
    SIGMA400_ERROR_NOT_LOADED = 7,          /* the driver is not loaded (sigma400_load) */
    SIGMA400_ERROR_ALREADY_LOADED = 8,      /* sigma400_load on a machine already loaded */
    SIGMA400_ERROR_NO_ROOM = 9,             /* conventional memory cannot hold the image */
    SIGMA400_ERROR_BAD_SLOT = 10,           /* no slot of that number */
    SIGMA400_ERROR_BAD_ARGUMENT_COUNT = 11, /* not the slot's number of argument words */
    SIGMA400_ERROR_DRIVER = 12,             /* the driver failed the call (see last_error) */
    SIGMA400_ERROR_SCRIPT = 13,             /* the script has errors; nothing ran */
    SIGMA400_ERROR_UNSUPPORTED = 14,        /* not available in this build (such as an engine) */
    SIGMA400_ERROR_NO_MEMORY = 15,          /* the library could not allocate */
    SIGMA400_ERROR_INTERNAL = 16,           /* a fault inside the library; see last_error */
    SIGMA400_ERROR_IMAGE = 17               /* the x86 engine's image is unreadable or no image */
} sigma400_status;

/* A short fixed English name of a status ("invalid handle"), never NULL; "unknown status"
 * for a number that is none. */
SIGMA400_API const char* sigma400_status_text(int status);

/* The message of the last failed call on this thread, such as "slot 60 does not exist (the
 * slots are 0 to 51)"; "" after a success. The text is valid until the next call into the
 * library on this thread. */
SIGMA400_API const char* sigma400_last_error(void);

/* ---- Machines --------------------------------------------------------------------------- */

typedef struct sigma400_machine sigma400_machine;

/* How the driver is run: the driver compiled for this machine, or the 16-bit image
 * (sigma400.drv) on an emulated x86 processor, its INT and OUT instructions served by the
 * same machine models. Everything the API reports is the same on both but LoadEntry's
 * resident size and the EntryTable's place. A build without the x86 engine refuses it at
 * sigma400_create, with the reason in sigma400_last_error(). */
typedef enum sigma400_engine {
    SIGMA400_ENGINE_NATIVE = 0,
    SIGMA400_ENGINE_X86 = 1
} sigma400_engine;

#define SIGMA400_MEMORY_BYTES 1048576u /* the host's real-mode address space */

/* The options of `sigma400 run`. Fill with sigma400_options_init, then change fields. */
typedef struct sigma400_options {
    uint32_t struct_size;     /* sizeof(sigma400_options), set by sigma400_options_init */
    uint16_t conventional_kb; /* conventional memory in KB, 1 to 640 (default 640) */
    uint16_t host_magic;      /* the HandshakeRecord's hostMagic word (default 0xA55A) */
    /* The embedder's own SIGMA400_MEMORY_BYTES of host memory, such as an emulator's RAM, or
     * NULL for memory of the machine's own (zeroed). The driver reads and writes it directly;
     * it must stay valid until the machine is destroyed. Its contents are kept, except that
     * DOS's memory control blocks are written from segment 0060h up when the machine is made
     * and at every sigma400_run_script. The frame buffer is the card's, not these bytes. */
    uint8_t* memory;
    int engine; /* a sigma400_engine; default SIGMA400_ENGINE_NATIVE */
    /* The x86 engine's image file; NULL for sigma400.drv in the running program's folder. */
    const char* image_path;
    /* x86 engine: 1 to count the instructions each call executes in the image (then
     * sigma400_last_instructions, and an "instructions" field in a script's JSON lines). */
    int count_instructions;
} sigma400_options;

SIGMA400_API sigma400_status sigma400_options_init(sigma400_options* options);

/* Makes a machine (host memory with DOS's memory control blocks, the video BIOS, the card),
 * places the host's data block and the driver image in conventional memory, as DOS loads a
 * program, and leaves LoadEntry uncalled. `options` may be NULL for the defaults. On success
 * *machine is the new handle. SIGMA400_ERROR_NO_ROOM when conventional memory cannot hold
 * the image. */
SIGMA400_API sigma400_status sigma400_create(const sigma400_options* options,
                                             sigma400_machine** machine);

/* Frees the machine. The handle is invalid afterwards; an embedder's memory is left as the
 * driver left it. */
SIGMA400_API sigma400_status sigma400_destroy(sigma400_machine* machine);

/* ---- Loading ---------------------------------------------------------------------------- */

/* What LoadEntry handed back, as the "LoadEntry" JSON line shows it. */
typedef struct sigma400_load_info {
    uint16_t result;              /* LoadEntry's result: the resident size in paragraphs */
    uint16_t interface_code;      /* the HandshakeRecord's interface code */
    uint16_t entry_table_segment; /* where the EntryTable is */
    uint16_t entry_table_offset;
    uint16_t colour_count; /* the HandshakeRecord's colour count (0xEEEE: left alone) */
    int sign_on_printed;   /* 1 when the driver printed its sign-on notice */
} sigma400_load_info;

/* Far-calls the image's LoadEntry (its offset 0) with a HandshakeRecord in the host's data
 * block, and copies the EntryTable it reports, as a host does once. `info` may be NULL. */
SIGMA400_API sigma400_status sigma400_load(sigma400_machine* machine, sigma400_load_info* info);

/* Where the host may put a call's data (texts, point lists, bitmaps, out pointers): part
 * of the host's data block, which the driver never claims. A script run clears it before
 * each of its calls. Any other memory the embedder knows to be free serves as well. */
SIGMA400_API sigma400_status sigma400_data_area(sigma400_machine* machine, uint16_t* segment,
                                                uint16_t* offset, uint16_t* bytes);

/* ---- Slots ------------------------------------------------------------------------------ */

#define SIGMA400_SLOT_COUNT 52

typedef enum sigma400_result_kind {
    SIGMA400_RESULT_NONE = 0,
    SIGMA400_RESULT_BYTE = 1, /* value holds the byte */
    SIGMA400_RESULT_WORD = 2, /* value holds the word */
    SIGMA400_RESULT_FAR = 3   /* segment:offset hold the far pointer */
} sigma400_result_kind;

typedef struct sigma400_result {
    sigma400_result_kind kind;
    uint16_t value;
    uint16_t segment;
    uint16_t offset;
} sigma400_result;

/* Far-calls slot `slot` (0 to 51) through the EntryTable with `count` argument words in push
 * order: the first argument first, a far pointer as its segment and then its offset. `count`
 * must be the slot's argument bytes / 2. Data that a far pointer points to must be in host
 * memory already; out pointers must point to room for what the slot writes. `result` may be
 * NULL. SIGMA400_ERROR_DRIVER when the table's entry is no entry point, or when the driver
 * failed inside the call (x86 engine: a processor fault, a runaway call, an unexpected
 * interrupt or port); after such a fault the machine refuses further calls. */
SIGMA400_API sigma400_status sigma400_call(sigma400_machine* machine, int slot,
                                           const uint16_t* words, size_t count,
                                           sigma400_result* result);

typedef enum sigma400_arg_kind {
    SIGMA400_ARG_WORD = 0,          /* u16 */
    SIGMA400_ARG_SIGNED = 1,        /* s16 */
    SIGMA400_ARG_BYTE = 2,          /* a word whose low byte is read */
    SIGMA400_ARG_TEXT = 3,          /* far pointer to a length byte and the bytes */
    SIGMA400_ARG_TEXTZ = 4,         /* far pointer to zero-terminated bytes */
    SIGMA400_ARG_POINTS = 5,        /* far pointer to x,y word pairs */
    SIGMA400_ARG_BITS = 6,          /* far pointer to bitmap rows */
    SIGMA400_ARG_OUT_BYTE = 7,      /* far pointer the driver writes a byte through */
    SIGMA400_ARG_OUT_WORD = 8,      /* far pointer the driver writes a word through */
    SIGMA400_ARG_OUT_DESCRIPTOR = 9 /* far pointer the driver writes 3 words through */
} sigma400_arg_kind;

typedef struct sigma400_slot_arg {
    const char* name; /* as in the slot table: "xMin", "statusOut" */
    sigma400_arg_kind kind;
    const char* kind_name; /* as `sigma400 slots` writes it: "s16", "far-text" */
} sigma400_slot_arg;

typedef struct sigma400_slot_info {
    int number;
    const char* name; /* "LineRel" */
    int arg_count;    /* arguments, a far pointer counting once */
    int arg_bytes;    /* the argument words' bytes: 2 per word, 4 per pointer */
    sigma400_result_kind result;
    const char* result_name; /* "-", "8-bit", "16-bit", "far pointer" */
} sigma400_slot_info;

/* The slot table's row for slot `slot` (0 to 51), and its argument `arg` (0 to arg_count - 1).
 * The strings are static. A slot's number can also be found by name. */
SIGMA400_API sigma400_status sigma400_slot(int slot, sigma400_slot_info* info);
SIGMA400_API sigma400_status sigma400_slot_argument(int slot, int arg, sigma400_slot_arg* info);
SIGMA400_API sigma400_status sigma400_find_slot(const char* name, int* slot);

/* ---- Memory, planes, screen ------------------------------------------------------------- */

/* Copies `length` bytes of host memory from / to linear address `address` (segment * 16 +
 * offset). The range must lie inside the 1 MiB. */
SIGMA400_API sigma400_status sigma400_read_memory(sigma400_machine* machine, uint32_t address,
                                                  void* bytes, size_t length);
SIGMA400_API sigma400_status sigma400_write_memory(sigma400_machine* machine, uint32_t address,
                                                   const void* bytes, size_t length);

#define SIGMA400_SCREEN_WIDTH 640
#define SIGMA400_SCREEN_HEIGHT 400
#define SIGMA400_PLANE_BYTES 32768u /* one plane as the card's window holds it */
#define SIGMA400_PLANES_BYTES (4u * SIGMA400_PLANE_BYTES)
#define SIGMA400_INDEX_BYTES (640u * 400u)
#define SIGMA400_RGBA_BYTES (640u * 400u * 4u)

/* The four planes as the card holds them, plane 0 first (the bytes of `--planes`); `size`
 * at least SIGMA400_PLANES_BYTES. */
SIGMA400_API sigma400_status sigma400_read_planes(sigma400_machine* machine, uint8_t* planes,
                                                  size_t size);

/* The screen, row by row from the top left: one byte a pixel holding its 4-bit value, bit p
 * from plane p (the PNG's palette index); `size` at least SIGMA400_INDEX_BYTES. */
SIGMA400_API sigma400_status sigma400_screen_indices(sigma400_machine* machine, uint8_t* pixels,
                                                     size_t size);

/* The screen as the card displays it: R, G, B, A bytes a pixel (A = 255), each value shown
 * through HardwareColourMap and the RGBI palette, as in the PNG; `size` at least
 * SIGMA400_RGBA_BYTES. */
SIGMA400_API sigma400_status sigma400_screen_rgba(sigma400_machine* machine, uint8_t* rgba,
                                                  size_t size);

/* The screen as the PNG file `sigma400 run -o` writes: 640 x 400 indexed, each pixel
 * repeated `scale` (1 to 16) times in x and y. The bytes belong to the machine and stay
 * valid until its next sigma400_screen_png. */
SIGMA400_API sigma400_status sigma400_screen_png(sigma400_machine* machine, int scale,
                                                 const uint8_t** png, size_t* size);

/* The colour shown for pixel value 0 to 15, as R, G, B, A bytes into rgba[4 * 16]. */
SIGMA400_API sigma400_status sigma400_palette_rgba(uint8_t rgba[64]);

/* ---- Driver state ----------------------------------------------------------------------- */

/* The fields of `--state`, with the same names in snake case and the same values (flags are
 * the driver's bytes, such as 0xFF for an active display). */
typedef struct sigma400_saved_settings {
    uint8_t colour;
    uint16_t zoom;
    int16_t pen_x, pen_y;
    int16_t window_x_min, window_y_min, window_x_max, window_y_max;
    int16_t origin_x, origin_y;
} sigma400_saved_settings;

typedef struct sigma400_state {
    int16_t pen_x, pen_y;
    uint8_t colour;
    uint8_t hardware_colour;
    int draw_mode_xor; /* drawMode: 0 "Or", 1 "Xor" */
    uint8_t colour_map[16];
    uint16_t zoom;
    uint16_t zoom_table_for;
    uint16_t zoom_table_segment;
    int16_t window_x_min, window_y_min, window_x_max, window_y_max;
    int16_t origin_x, origin_y;
    int16_t cursor_x, cursor_y;
    uint8_t cursor_shown;
    uint8_t cursor_style;
    int16_t cursor_size;
    sigma400_saved_settings saved_settings;
    uint8_t graphics_active;
    uint8_t saved_video_mode;
    uint8_t saved_video_page;
    uint8_t region_saved;
    uint16_t saved_region_bytes_per_row;
    uint16_t saved_region_rows;
    uint8_t alt_glyph_pending;
    uint16_t scratch_segment; /* 0 when there is none */
    uint8_t video_mode;       /* the display's current mode and page */
    uint8_t video_page;
    uint16_t plane_select_port;
} sigma400_state;

SIGMA400_API sigma400_status sigma400_read_state(sigma400_machine* machine, sigma400_state* state);

/* The driver state as `--state` writes it: one JSON object and a line end. */
SIGMA400_API sigma400_status sigma400_state_json(sigma400_machine* machine, const char** json);

/* ---- Scripts ---------------------------------------------------------------------------- */

typedef struct sigma400_script_options {
    uint32_t struct_size; /* sizeof(sigma400_script_options), set by ..._init */
    /* The name the script has in messages, and its folder for @PATH literals. */
    const char* path;  /* default "script" */
    int allow_files;   /* 0 (default): an @PATH literal is an error; 1: files are read */
    size_t call_limit; /* make at most this many calls after LoadEntry; 0: all */
} sigma400_script_options;

SIGMA400_API sigma400_status sigma400_script_options_init(sigma400_script_options* options);

/* Runs a whole call script, as `sigma400 run` does: every line is checked first, then the
 * machine starts afresh with the machine's options, the driver is loaded and the calls are
 * made. Afterwards the machine holds what the run left, loaded, and slot calls may go on.
 * The text is read where it lies (twice: checked, then run) and is not copied; the JSON
 * result lines are kept for sigma400_script_output.
 *
 * Returns SIGMA400_OK when the script ran, SIGMA400_ERROR_SCRIPT when it has errors (no call
 * is made and the machine is unchanged), SIGMA400_ERROR_DRIVER when the driver failed a
 * call (the machine holds the state at the failure; after a fault inside the x86 engine's
 * image it takes no more slot calls), SIGMA400_ERROR_NO_ROOM when the
 * conventional memory cannot hold the image, SIGMA400_ERROR_IMAGE when the x86 engine's
 * image can no longer be read, SIGMA400_ERROR_NO_MEMORY when the library could not allocate
 * what the run needed, its output included (the output and messages are then empty: a run
 * is never reported as whole with its output cut short). `options` may be NULL. `text`
 * need not be zero-terminated. */
SIGMA400_API sigma400_status sigma400_run_script(sigma400_machine* machine, const char* text,
                                                 size_t length,
                                                 const sigma400_script_options* options);

/* Receives one JSON result line of a run: `length` bytes without the line end, followed by a
 * zero byte. The line is the library's until the callback returns. */
typedef void (*sigma400_line_callback)(void* context, const char* line, size_t length);

/* sigma400_run_script with each JSON result line handed to `on_line` as soon as it is made,
 * as `sigma400 run` streams them, instead of kept: the library holds neither the script nor
 * its output, so a run of millions of calls takes no more memory than one of a few.
 * sigma400_script_output is then empty. The statuses are sigma400_run_script's; after
 * SIGMA400_ERROR_NO_MEMORY, lines handed on before it are all that came. `on_line` must not
 * call the library on the same machine. */
SIGMA400_API sigma400_status sigma400_run_script_lines(sigma400_machine* machine, const char* text,
                                                       size_t length,
                                                       const sigma400_script_options* options,
                                                       sigma400_line_callback on_line,
                                                       void* context);

/* The last run's JSON result lines, as `sigma400 run` prints them on standard output. */
SIGMA400_API sigma400_status sigma400_script_output(sigma400_machine* machine, const char** json);

/* The last run's messages, as `sigma400 run` prints them on standard error: the script's
 * errors as "PATH:LINE:COLUMN: error: message" lines, the sign-on notice, a driver failure. */
SIGMA400_API sigma400_status sigma400_script_messages(sigma400_machine* machine, const char** text);

/* The last run's script errors, one by one (count 0 when it had none). */
typedef struct sigma400_script_error {
    int line;            /* from 1 */
    int column;          /* from 1; 0 when the error is about the whole line or script */
    const char* message; /* without the place */
} sigma400_script_error;

SIGMA400_API sigma400_status sigma400_script_error_count(sigma400_machine* machine, size_t* count);
SIGMA400_API sigma400_status sigma400_script_error_at(sigma400_machine* machine, size_t index,
                                                      sigma400_script_error* error);

/* What the driver printed through DOS (its sign-on notice) during the last sigma400_load
 * and the sigma400_call calls after it, with CR LF line ends made plain; the last 64 KB of
 * it when the driver printed more. */
SIGMA400_API sigma400_status sigma400_console(sigma400_machine* machine, const char** text);

/* The instructions the last call (LoadEntry or a slot) executed inside the image, on an x86
 * engine made with count_instructions; SIGMA400_ERROR_UNSUPPORTED otherwise. */
SIGMA400_API sigma400_status sigma400_last_instructions(sigma400_machine* machine, uint64_t* count);

/* The number of slot calls the machine has made since the driver was loaded (a script's
 * calls, then any made by sigma400_call). */
SIGMA400_API sigma400_status sigma400_calls_made(sigma400_machine* machine, size_t* count);

#ifdef __cplusplus
}
#endif

#endif /* SIGMA400_SIGMA400_H */
