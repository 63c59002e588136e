// The driver state as a host reports it, listed once: the --state file writes these fields
// as JSON keys, and the C library's sigma400_read_state fills its struct's members of the
// same names in snake case, both in this order.
//
// SIGMA400_STATE_FIELDS(X) calls X(key, member, value) for every field, `value` an
// expression over a ReportedState `r`; SIGMA400_SETTINGS_FIELDS(X) does the same for the
// saved Settings, over a Settings `k`.
#pragma once

#include "frame/driver_state.h"
#include "platform/video_bios.h"

namespace sigma400::host {

struct Session;

// What the state reports: the driver's DriverState and the display's current mode and page.
struct ReportedState {
    DriverState driver;
    VideoBios::ModeAndPage video;
};

ReportedState ReportedStateOf(const Session& session);

}  // namespace sigma400::host

#define SIGMA400_SETTINGS_FIELDS(X)           \
    X(colour, colour, k.colour)               \
    X(zoom, zoom, k.zoom)                     \
    X(penX, pen_x, k.penX)                    \
    X(penY, pen_y, k.penY)                    \
    X(windowXMin, window_x_min, k.windowXMin) \
    X(windowYMin, window_y_min, k.windowYMin) \
    X(windowXMax, window_x_max, k.windowXMax) \
    X(windowYMax, window_y_max, k.windowYMax) \
    X(originX, origin_x, k.originX)           \
    X(originY, origin_y, k.originY)

// drawMode is a DrawMode, colourMap an array of 16 bytes and savedSettings a Settings: each
// client writes those three in its own form.
#define SIGMA400_STATE_FIELDS(X)                                                           \
    X(penX, pen_x, r.driver.penX)                                                          \
    X(penY, pen_y, r.driver.penY)                                                          \
    X(colour, colour, r.driver.colour)                                                     \
    X(hardwareColour, hardware_colour, r.driver.hardwareColour)                            \
    X(drawMode, draw_mode_xor, r.driver.drawMode)                                          \
    X(colourMap, colour_map, r.driver.colourMap)                                           \
    X(zoom, zoom, r.driver.zoom)                                                           \
    X(zoomTableFor, zoom_table_for, r.driver.zoomTableFor)                                 \
    X(zoomTableSegment, zoom_table_segment, r.driver.zoomTableSegment)                     \
    X(windowXMin, window_x_min, r.driver.windowXMin)                                       \
    X(windowYMin, window_y_min, r.driver.windowYMin)                                       \
    X(windowXMax, window_x_max, r.driver.windowXMax)                                       \
    X(windowYMax, window_y_max, r.driver.windowYMax)                                       \
    X(originX, origin_x, r.driver.originX)                                                 \
    X(originY, origin_y, r.driver.originY)                                                 \
    X(cursorX, cursor_x, r.driver.cursorX)                                                 \
    X(cursorY, cursor_y, r.driver.cursorY)                                                 \
    X(cursorShown, cursor_shown, r.driver.cursorShown)                                     \
    X(cursorStyle, cursor_style, r.driver.cursorStyle)                                     \
    X(cursorSize, cursor_size, r.driver.cursorSize)                                        \
    X(savedSettings, saved_settings, r.driver.savedSettings)                               \
    X(graphicsActive, graphics_active, r.driver.graphicsActive)                            \
    X(savedVideoMode, saved_video_mode, r.driver.savedVideoMode)                           \
    X(savedVideoPage, saved_video_page, r.driver.savedVideoPage)                           \
    X(regionSaved, region_saved, r.driver.regionSaved)                                     \
    X(savedRegionBytesPerRow, saved_region_bytes_per_row, r.driver.savedRegionBytesPerRow) \
    X(savedRegionRows, saved_region_rows, r.driver.savedRegionRows)                        \
    X(altGlyphPending, alt_glyph_pending, r.driver.altGlyphPending)                        \
    X(scratchSegment, scratch_segment, r.driver.scratchFirstHalf.segment)                  \
    X(videoMode, video_mode, r.video.mode)                                                 \
    X(videoPage, video_page, r.video.page)                                                 \
    X(planeSelectPort, plane_select_port, r.driver.planeSelectPort)
