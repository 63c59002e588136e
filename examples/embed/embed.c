/* Draws the demo's title block through the driver's slots and writes the screen as a PPM:
 * the whole of an embedding, with nothing but libsigma400.  Usage: embed [OUT.ppm] */
#include <sigma400/sigma400.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static sigma400_machine* m;

static void check(sigma400_status s, const char* what) {
    if (s == SIGMA400_OK) return;
    fprintf(stderr, "embed: %s: %s (%s)\n", what, sigma400_status_text(s), sigma400_last_error());
    exit(1);
}

/* Calls the slot named `name` with its argument words in push order. */
static void call(const char* name, size_t count, const uint16_t* words) {
    int slot;
    check(sigma400_find_slot(name, &slot), name);
    check(sigma400_call(m, slot, words, count, NULL), name);
}
#define CALL(name, ...)                                              \
    call(name, sizeof((uint16_t[]){__VA_ARGS__}) / sizeof(uint16_t), \
         (const uint16_t[]){__VA_ARGS__})

int main(int argc, char** argv) {
    static const char title[] = "sigma400  -  SIGMA 400 Graphics Card 640x400, 16 colours";
    static uint8_t rgba[SIGMA400_RGBA_BYTES];
    uint16_t seg, off, room;
    uint8_t text[256];

    check(sigma400_create(NULL, &m), "create");
    check(sigma400_load(m, NULL), "load");
    check(sigma400_data_area(m, &seg, &off, &room), "data area");

    /* OpenDisplay writes the scratch segment and a status byte through two out pointers. */
    CALL("OpenDisplay", seg, off, 8, seg, (uint16_t)(off + 2));
    CALL("SetWindow", 0, 0, 639, 399);
    CALL("SetOrigin", 0, 0);
    CALL("SetZoom", 1);
    call("SetNormalMode", 0, NULL);
    CALL("SetColour", 1);
    CALL("FillRect", 0, 0, 639, 21);
    CALL("SetColour", 9);
    CALL("FillRect", 0, 20, 639, 21);
    CALL("SetColour", 15);
    text[0] = (uint8_t)strlen(title); /* BitmapText takes a length byte and the bytes */
    memcpy(text + 1, title, text[0]);
    check(sigma400_write_memory(m, seg * 16u + off + 4, text, 1u + text[0]), "text");
    CALL("BitmapText", seg, (uint16_t)(off + 4), 8, 14);
    CALL("SetColour", 7);
    CALL("FillRect", 0, 22, 639, 23);

    check(sigma400_screen_rgba(m, rgba, sizeof rgba), "screen");
    FILE* f = fopen(argc > 1 ? argv[1] : "title.ppm", "wb");
    if (!f) return perror("embed"), 1;
    fprintf(f, "P6\n%d %d\n255\n", SIGMA400_SCREEN_WIDTH, SIGMA400_SCREEN_HEIGHT);
    for (size_t i = 0; i < SIGMA400_RGBA_BYTES; i += 4) fwrite(rgba + i, 1, 3, f);
    if (ferror(f) | (fclose(f) != 0)) return perror("embed"), 1;
    return sigma400_destroy(m) == SIGMA400_OK ? 0 : 1;
}
