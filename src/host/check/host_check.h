// The host checker (--check-host): watches every call the runner makes and warns, as
// PATH:LINE:COLUMN: warning: ... [limit], wherever the script breaks a limit that the driver
// trusts its host to keep. It reads the driver's state as --state does and never changes
// what is drawn.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "host/run/runner.h"

namespace sigma400::host {

// The limits the checker names, as the tag at the end of each warning.
enum class HostLimit : uint8_t {
    DisplayClosed,   // drawing while the display is not open
    WindowUnset,     // drawing while the window is still (0, 0)-(0, 0)
    WindowReversed,  // drawing through a window whose minimum lies beyond its maximum
    ViewOffScreen,   // the window, origin and zoom map the window off the screen
    Zoom,            // a zoom the ZoomTable was not prepared for
    OpenStatus,      // OpenDisplay or PrepareBuffers reported a status other than 0
    NoScratch,       // a slot that needs the ScratchBuffer while there is none
    PointCount,      // a PlotPoints count beyond the pairs given
    BitmapData,      // DrawBitmap reads beyond the data given
    BitmapShape,     // rows and bytesPerRow that are not the drawn shape of a transform
    BitmapSize,      // a transformed image too large for a half of the ScratchBuffer
    Region,          // a SaveRegion or SnapshotRows beyond the screen or the buffer
    Colour,          // a colour above 15
    ByteRange,       // a byte argument above 255
    GridSpacing,     // a grid spacing of 0
    TextLength,      // a length-prefixed text whose length byte reaches past its literal
    ColourZero,      // drawing in colour 0 in normal drawing, which sets no bit
    RegionSpoiled,   // RestoreRegion after a call wrote over the saved rectangle
    TextZoom,        // bitmap text at a zoom other than 1, which draws nothing
    TextSize,        // stroke text of size 0, which draws nothing
};
inline constexpr int kHostLimitCount = 20;

// The tag of a limit, as warnings end in it ("display-closed", ...).
const char* HostLimitTag(HostLimit limit);

class HostChecker : public CallObserver {
  public:
    // Warnings go to `err`, naming the script as `shownPath`.
    HostChecker(std::string shownPath, std::ostream& err);

    void Before(const ScriptCall& call, const DriverState& state) override;
    void After(const ScriptCall& call, const DriverState& state, const CallOuts& outs) override;

    // Says how many warnings of each limit were not shown; call once after the run.
    void Finish();

    uint64_t Warnings() const { return total_; }
    uint64_t Warnings(HostLimit limit) const { return counts_[static_cast<int>(limit)]; }

    // The first warnings of each limit are shown, the rest only counted.
    static constexpr uint64_t kShownPerLimit = 20;

  private:
    void Warn(const ScriptCall& call, int column, HostLimit limit, const std::string& message);
    void CheckView(const ScriptCall& call, const DriverState& s);
    void CheckZoom(const ScriptCall& call, const DriverState& s);
    void CheckBitmap(const ScriptCall& call, const DriverState& s);
    void CheckRegion(const ScriptCall& call);
    void CheckText(const ScriptCall& call);
    void CheckTextDrawn(const ScriptCall& call, const DriverState& s);
    void CheckSavedRegion(const ScriptCall& call, const DriverState& s);

    std::string path_;
    std::ostream& err_;
    uint64_t counts_[kHostLimitCount] = {};
    uint64_t total_ = 0;
    uint16_t tableBefore_ = 0;  // zoomTableSegment before the current call
    uint16_t preparedFor_ = 0;  // the maxZoom the ZoomTable was built for
    int windowSetOn_ = 0;       // the line of the last SetWindow, or 0
    int spoiledOn_ = 0;         // the line of a call that wrote over the saved rectangle, or 0
    std::string spoiledBy_;     // that call's slot
};

}  // namespace sigma400::host
