/*
 * Before receives the driver's state as a call finds it, picks checks by the slot's use flags and
 * by the member function it runs, and passes each finding to Warn, which counts it and prints it
 * while its limit's quota lasts. After handles what shows only once OpenDisplay or PrepareBuffers
 * has run: a nonzero status, and the maxZoom a new ZoomTable was built for. Between calls the
 * checker remembers the last SetWindow line, the first call that wrote over a saved rectangle and
 * that maxZoom, so calls must arrive in the order they run, with Before ahead of its After. Finish
 * comes last and reports what Warn held back.
 */
#include "host/check/host_check.h"

#include <cstdlib>
#include <iterator>
#include <utility>

#include "frame/zoom_table.h"
#include "text/bitmap_transform.h"

namespace sigma400::host {

namespace {

// By HostLimit, in its order.
constexpr const char* kTags[] = {
    "display-closed", "window-unset", "window-reversed", "view-off-screen", "zoom",
    "open-status",    "no-scratch",   "point-count",     "bitmap-data",     "bitmap-shape",
    "bitmap-size",    "region",       "colour",          "byte-range",      "grid-spacing",
    "text-length",    "colour-zero",  "region-spoiled",  "text-zoom",       "text-size",
};

// kTags takes its size from its initialisers, so a limit added without a tag stops the build here
// instead of letting HostLimitTag read past the array.
static_assert(std::size(kTags) == kHostLimitCount, "a tag for every limit");
// This works because TextSize is the last enumerator; a limit added after it must take its place
// here, and the tag order must follow the enum order, which no assertion can test.
static_assert(static_cast<int>(HostLimit::TextSize) + 1 == kHostLimitCount,
              "kHostLimitCount counts every limit");

// The slot that `Fn` runs, found by its member function, so that the checks below follow a
// slot that is renamed or renumbered instead of silently missing it.
template <auto Fn>
bool Is(const SlotInfo& slot) {
    return slot.invoke == &detail::Adapter<Fn>::Invoke;
}

// The limits are held as int32_t so that comparisons with signed coordinates stay signed; against
// an unsigned type a coordinate of -1 would turn into a huge value.
constexpr int32_t kScreenMaxX = Driver::kMaxX;
constexpr int32_t kScreenMaxY = Driver::kMaxY;
constexpr int32_t kScratchWhole = kScratchBytes;
constexpr int32_t kScratchHalfBytes = kTransformHalfBytes;
// The messages below name these limits in words.
static_assert(kScreenMaxX == 639 && kScreenMaxY == 399, "(0, 0)-(639, 399)");
static_assert(kScratchWhole == 16384 && kScratchHalfBytes == 8192, "16,384 and 8,192 bytes");
static_assert(kTransformMaxStride == 127, "rows of at most 127 bytes");
// 16384 / 80 is 204 with 64 bytes left over: 204 rows take 16,320 bytes, and a 205th would need
// 16,400.
static_assert(CardFacts::kRowBytes == 80 && kScratchWhole / CardFacts::kRowBytes == 204,
              "1 to 204 rows of 80 bytes");

// Going through int32_t makes a uint8_t come out as a number; streamed or appended directly it
// would be taken as a character.
std::string Num(int32_t v) {
    return std::to_string(v);
}
std::string Pair(int32_t x, int32_t y) {
    return "(" + Num(x) + ", " + Num(y) + ")";
}

// A script argument's word taken as signed.
int16_t Signed(const ScriptArg& a) {
    // The word 0xFFFF becomes -1 and 0x8000 becomes -32768; words up to 0x7FFF keep their value.
    return static_cast<int16_t>(a.word);
}

// What a nonzero status of OpenDisplay or PrepareBuffers means, from the state the call left:
// no card, or the blocks of the call's maxZoom that are not in place.
std::string OpenStatusCause(uint16_t status, const ScriptCall& call, const DriverState& s) {
    // All three conditions are needed: the same status from PrepareBuffers, or with the display
    // active, does not point to a missing card and falls through to the memory and DOS causes
    // below.
    if (status == static_cast<uint16_t>(DosError::UnknownUnit) && s.graphicsActive == 0 &&
        Is<&Driver::OpenDisplay>(*call.slot)) {
        return " (no SIGMA 400 card: the BIOS did not take mode 42h or left the card's query "
               "unanswered): the display stays closed";
    }
    const bool noScratch = s.scratchFirstHalf.segment == 0;
    // A maxZoom of 1 asks for no table, so a zoomTableSegment of 0 counts as a failure only for
    // other values.
    const bool noTable = call.args[0].word != 1 && s.zoomTableSegment == 0;
    return std::string(status == 8 ? " (not enough memory)" : " (an error of DOS)") +
           (noScratch && noTable ? ": neither the ZoomTable nor the ScratchBuffer is in place"
            : noScratch          ? ": there is no ScratchBuffer"
                                 : ": the ZoomTable was not built");
}

}  // namespace

// The tag is a string literal, so the pointer stays valid for the whole run and the caller frees
// nothing.
const char* HostLimitTag(HostLimit limit) {
    return kTags[static_cast<int>(limit)];
}

// The stream is kept by reference and must outlive the checker; the path is the checker's own
// copy.
HostChecker::HostChecker(std::string shownPath, std::ostream& err)
    : path_(std::move(shownPath)), err_(err) {}

// Every warning goes through here, so the counts cover printed and suppressed ones alike. The
// column is the one the caller blames: an argument's where one is at fault, otherwise the call's
// own.
void HostChecker::Warn(const ScriptCall& call, int column, HostLimit limit,
                       const std::string& message) {
    ++total_;
    // The count goes up before the test, so warnings 1 to 20 of a limit are printed and the 21st
    // is the first one held back. Each limit has its own quota, so a frequent one cannot hide a
    // rare one.
    if (++counts_[static_cast<int>(limit)] > kShownPerLimit) return;
    err_ << path_ << ':' << call.line << ':' << column << ": warning: " << message << " ["
         << HostLimitTag(limit) << "]\n";
}

void HostChecker::Finish() {
    for (int i = 0; i < kHostLimitCount; ++i) {
        // A limit broken exactly 20 times was shown in full and gets no line; one broken 25 times
        // is reported as 5 more, 25 in all.
        if (counts_[i] <= kShownPerLimit) continue;
        err_ << path_ << ": warning: " << counts_[i] - kShownPerLimit << " more calls broke ["
             << kTags[i] << "] (" << counts_[i] << " in all; the first " << kShownPerLimit
             << " are shown)\n";
    }
    err_.flush();
}

void HostChecker::Before(const ScriptCall& call, const DriverState& s) {
    const SlotInfo& slot = *call.slot;
    const std::string name = slot.name;
    // Kept for After, which compares it with the segment the call leaves behind to tell whether
    // the call built the table.
    tableBefore_ = s.zoomTableSegment;

    // Byte arguments: the driver reads the low byte only.
    int index = 0;
    // The slot's argument list includes out pointers but the script's does not, so the two need
    // separate indexes: a walks the slot, and index moves on only for arguments the script wrote.
    // Byte 300, for example, is reported as read as 44.
    for (int a = 0; a < slot.argCount; ++a) {
        if (IsOutPointer(slot.args[a].kind)) continue;
        const ScriptArg& arg = call.args[index++];
        if (slot.args[a].kind == ArgKind::Byte && arg.word > 255) {
            Warn(call, arg.column, HostLimit::ByteRange,
                 "argument '" + std::string(slot.args[a].name) + "' of " + name +
                     " is a byte, but " + Num(arg.word) + " is above 255; the driver reads " +
                     Num(arg.word & 0xFF));
        }
    }

    const uint8_t use = slot.use;
    if ((use & (kDrawsWorld | kDrawsScreen)) && s.graphicsActive == 0) {
        Warn(call, call.column, HostLimit::DisplayClosed,
             name +
                 " draws while the display is closed: call OpenDisplay first, so that the "
                 "card is in its graphics mode");
    }
    if (use & kDrawsWorld) CheckView(call, s);
    // The display must be active for this one, so a call already reported as drawing on a closed
    // display does not also get advice about its colour. Draw modes other than Or are left alone,
    // since there colour 0 may change pixels.
    if ((use & kDrawsInColour) && s.graphicsActive != 0 && s.hardwareColour == 0 &&
        s.drawMode == DrawMode::Or) {
        Warn(call, call.column, HostLimit::ColourZero,
             name +
                 " draws in colour 0, which sets no bit in normal drawing: nothing changes on "
                 "the screen (ClearRect clears to colour 0)");
    }
    // This runs for every call, drawing or not, because it has to see each SaveRegion, each
    // RestoreRegion and whatever comes between them.
    CheckSavedRegion(call, s);
    if (Is<&Driver::SetWindow>(slot)) windowSetOn_ = call.line;
    // The flag stands for a need that holds whatever the arguments are. Slanted tracks,
    // transformed bitmaps and RestoreRegion need the buffer only in certain cases and are tested
    // further down.
    if ((use & kNeedsScratch) && s.scratchFirstHalf.segment == 0) {
        Warn(call, call.column, HostLimit::NoScratch,
             name +
                 " works in the ScratchBuffer, but there is none (OpenDisplay or "
                 "PrepareBuffers allocates it)");
    }

    if (Is<&Driver::SetColour>(slot)) {
        const ScriptArg& c = call.args[0];
        // The low byte alone is judged here, as the driver sees it: 261 counts as colour 5 and
        // passes this test, while 16 does not.
        if ((c.word & 0xFF) > 15) {
            Warn(call, c.column, HostLimit::Colour,
                 "colour " + Num(c.word & 0xFF) +
                     " is above 15: SetColour ignores it and the colour stays " + Num(s.colour));
        }
    } else if (Is<&Driver::SetZoom>(slot) || Is<&Driver::RestoreSettings>(slot)) {
        CheckZoom(call, s);
    } else if (Is<&Driver::PlotPoints>(slot)) {
        const ScriptArg& count = call.args[0];
        // A pair is two 16-bit words, four bytes; leftover bytes at the end do not make a pair.
        const size_t pairs = call.args[1].Data().size() / 4;
        // The driver reads pair k for k below count, and stops at a (0, 0) pair.
        const std::span<const uint8_t> b = call.args[1].Data();
        // The walk starts at 1, so pair 0 is never taken as the end mark. With 3 nonzero pairs and
        // a count of 5, k stops at 3, which is not below the pairs given, and the call is
        // reported; if pair 2 were (0, 0), k would stop at 2 and the call would pass.
        int32_t k = 1;
        for (; k < Signed(count) && static_cast<size_t>(k) < pairs; ++k) {
            if ((b[4 * k] | b[4 * k + 1] | b[4 * k + 2] | b[4 * k + 3]) == 0) break;
        }
        // No pairs at all is reported whatever the count, even 0 or a negative one, since the loop
        // alone would not catch that.
        if (pairs == 0 || (k < Signed(count) && static_cast<size_t>(k) >= pairs)) {
            Warn(call, count.column, HostLimit::PointCount,
                 "PlotPoints count " + Num(Signed(count)) + " reaches beyond the " +
                     Num(static_cast<int32_t>(pairs)) +
                     " pairs given: the driver reads pairs up to the count or a (0, 0) pair");
        }
    } else if (Is<&Driver::DrawBitmap>(slot)) {
        CheckBitmap(call, s);
    } else if (Is<&Driver::DrawTrack>(slot) || Is<&Driver::DrawTrackRel>(slot)) {
        const bool rel = Is<&Driver::DrawTrackRel>(slot);
        // The relative slot gives the differences directly, the absolute one gives two end points.
        // Subtracting in 32 bits matters: from -32768 to 32767 is 65535, which 16 bits cannot
        // hold.
        const int32_t dx = rel ? Signed(call.args[0]) : Signed(call.args[2]) - Signed(call.args[0]);
        const int32_t dy = rel ? Signed(call.args[1]) : Signed(call.args[3]) - Signed(call.args[1]);
        const uint8_t style = call.args[rel ? 3 : 5].word & 0xFF;
        // Horizontal, vertical and exactly diagonal tracks do not use the buffer for their body:
        // (10, 0) and (10, -10) are not general, (10, 4) is. CheckSavedRegion repeats this
        // condition and must change along with it.
        const bool general = dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy);
        if (general && style != 0 && s.scratchFirstHalf.segment == 0) {
            Warn(call, call.column, HostLimit::NoScratch,
                 name +
                     " fills a slanted body in the ScratchBuffer, but there is none: the "
                     "body is left unfilled");
        }
    } else if (Is<&Driver::DrawGrid>(slot) || Is<&Driver::DrawGridOffset>(slot)) {
        if (call.args[0].word == 0) {
            Warn(call, call.args[0].column, HostLimit::GridSpacing,
                 name + " with spacing 0: the grid's counts divide by the spacing");
        }
    } else if (Is<&Driver::RestoreRegion>(slot)) {
        if (s.regionSaved && s.scratchFirstHalf.segment == 0) {
            Warn(call, call.column, HostLimit::NoScratch,
                 "RestoreRegion copies back from the ScratchBuffer, but it was released after "
                 "SaveRegion");
        }
    } else if (Is<&Driver::SaveRegion>(slot) || Is<&Driver::SnapshotRows>(slot)) {
        CheckRegion(call);
    } else if (name == "BitmapText" || name == "BitmapTextRel" || name == "StrokeText" ||
               name == "StrokeTextRel") {
        CheckText(call);
    }
    if (s.graphicsActive != 0) CheckTextDrawn(call, s);
}

// Text that the driver takes and then draws nothing of: bitmap text at any zoom but 1, and
// stroke text of size 0 (the pen moves all the same). StrokeText's marker (a length of 0
// and FFh) draws nothing by design.
void HostChecker::CheckTextDrawn(const ScriptCall& call, const DriverState& s) {
    const SlotInfo& slot = *call.slot;
    const std::string name = slot.name;
    if (s.zoom != 1 && (Is<&Driver::BitmapText>(slot) || Is<&Driver::BitmapTextRel>(slot) ||
                        Is<&Driver::BitmapTextZ>(slot) || Is<&Driver::BitmapTextZRel>(slot))) {
        Warn(call, call.column, HostLimit::TextZoom,
             name + " draws nothing at zoom " + Num(s.zoom) +
                 ": bitmap text is drawn at zoom 1 only (SetZoom 1 first, or use StrokeText, "
                 "whose size scales the characters); the pen moves all the same");
        return;
    }
    const bool stroke = Is<&Driver::StrokeText>(slot) || Is<&Driver::StrokeTextRel>(slot) ||
                        Is<&Driver::StrokeTextZ>(slot) || Is<&Driver::StrokeTextZRel>(slot);
    // The test of stroke comes first for a reason: args.back() is undefined on an empty list, and
    // slots without arguments also pass through here. The size is the last script argument of each
    // stroke text slot.
    if (!stroke || call.args.back().word != 0) return;
    if (Is<&Driver::StrokeText>(slot)) {
        const std::span<const uint8_t> text = call.args[0].Data();
        if (text.size() >= 2 && text[0] == 0 && text[1] == 0xFF) return;
    }
    Warn(call, call.args.back().column, HostLimit::TextSize,
         name +
             " of size 0 draws nothing: a size of 1 or more draws characters that many units "
             "large, a negative size draws them as a column; the pen moves all the same");
}

void HostChecker::CheckText(const ScriptCall& call) {
    const ScriptArg& text = call.args[0];
    const std::span<const uint8_t> bytes = text.Data();
    // Subtracting 1 from the size of an empty literal would wrap to a huge unsigned number, hence
    // the separate 0. A literal of 3 bytes that starts with 5 has 2 bytes after its length and is
    // reported.
    const size_t after = bytes.empty() ? 0 : bytes.size() - 1;
    if (!bytes.empty() && bytes[0] <= after) return;
    const std::string name = call.slot->name;
    Warn(call, text.column, HostLimit::TextLength,
         bytes.empty()
             ? name + " is given no bytes at all: its length byte is read from beyond the literal"
             : name + " reads " + Num(bytes[0]) + " bytes of text (the literal's first byte, " +
                   "its length), but the literal holds " + Num(static_cast<int32_t>(after)) +
                   " after it: the rest is read from beyond the literal ('\"...\"' gets its "
                   "length byte from the runner)");
}

// SaveRegion keeps its rectangle at the start of the ScratchBuffer, where SnapshotRows, the
// arc band's row list, a transformed bitmap and a slanted track's fill also work: after any of
// them RestoreRegion puts back other bytes.
void HostChecker::CheckSavedRegion(const ScriptCall& call, const DriverState& s) {
    const std::string name = call.slot->name;
    // A new save writes fresh bytes over whatever was there, so the earlier overwrite no longer
    // matters.
    if (name == "SaveRegion") {
        spoiledOn_ = 0;
        return;
    }
    if (name == "RestoreRegion") {
        if (s.regionSaved && spoiledOn_ != 0) {
            Warn(call, call.column, HostLimit::RegionSpoiled,
                 "RestoreRegion puts back the saved rectangle from the ScratchBuffer, but " +
                     spoiledBy_ + " on line " + Num(spoiledOn_) +
                     " wrote over it there: other bytes come back");
        }
        // The mark is cleared after the restore, so one overwrite gives one warning and not one
        // for each later RestoreRegion.
        spoiledOn_ = 0;
        return;
    }
    // The first overwrite since the save is the one remembered; later ones would not change the
    // outcome, and naming the first leads the reader to where the rectangle was lost.
    if (!s.regionSaved || spoiledOn_ != 0) return;
    bool writes = name == "SnapshotRows" || name == "DrawArcBand";
    // Transform 0 draws straight from the given data and leaves the buffer alone.
    if (name == "DrawBitmap") writes = (call.args[7].word & 0xFF) != 0;
    if (name == "DrawTrack" || name == "DrawTrackRel") {
        const bool rel = name == "DrawTrackRel";
        const int32_t dx = rel ? Signed(call.args[0]) : Signed(call.args[2]) - Signed(call.args[0]);
        const int32_t dy = rel ? Signed(call.args[1]) : Signed(call.args[3]) - Signed(call.args[1]);
        writes = dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy) &&
                 (call.args[rel ? 3 : 5].word & 0xFF) != 0;
    }
    if (!writes) return;
    spoiledOn_ = call.line;
    spoiledBy_ = name;
}

void HostChecker::After(const ScriptCall& call, const DriverState& s, const CallOuts& outs) {
    const SlotInfo& slot = *call.slot;
    const std::string name = slot.name;
    if (!Is<&Driver::OpenDisplay>(slot) && !Is<&Driver::PrepareBuffers>(slot)) return;
    // The maxZoom is recorded only when the table appears during this call. If a table was already
    // there, the earlier figure stands. It serves the text of CheckZoom's warning; the test there
    // goes by the table's real size.
    if (tableBefore_ == 0 && s.zoomTableSegment != 0) preparedFor_ = call.args[0].word;
    for (int a = 0; a < slot.argCount; ++a) {
        // outs.value is indexed by the slot's full argument list, out pointers included, unlike
        // call.args.
        if (slot.args[a].kind != ArgKind::OutByte || outs.value[a] == 0) continue;
        const uint16_t status = outs.value[a];
        Warn(call, call.column, HostLimit::OpenStatus,
             name + " reported status " + Num(status) + OpenStatusCause(status, call, s));
    }
}

// The tests run from the most basic to the most derived, and all but the last return after
// warning, so a call gets at most one view warning. Later steps rely on the earlier ones: the
// division by zoom needs zoom 0 to be gone, and the widths need a window that is not reversed.
void HostChecker::CheckView(const ScriptCall& call, const DriverState& s) {
    const std::string name = call.slot->name;
    if (s.windowXMin == 0 && s.windowYMin == 0 && s.windowXMax == 0 && s.windowYMax == 0) {
        Warn(call, call.column, HostLimit::WindowUnset,
             windowSetOn_ != 0
                 ? name + " draws through the window (0, 0)-(0, 0) that SetWindow set on line " +
                       Num(windowSetOn_) + ": a single point, so at most one pixel shows"
                 : name +
                       " draws while the window is still the single point (0, 0)-(0, 0) it "
                       "starts as: call SetWindow first");
        return;
    }
    if (s.windowXMin > s.windowXMax || s.windowYMin > s.windowYMax) {
        Warn(call, call.column, HostLimit::WindowReversed,
             name + " draws through a reversed window " + Pair(s.windowXMin, s.windowYMin) + "-" +
                 Pair(s.windowXMax, s.windowYMax) +
                 ": its minimum must not lie beyond its maximum, so nothing is drawn");
        return;
    }
    // Both ends are 16-bit, so the width can reach 65535 and is computed in 32 bits. It is the
    // offset of the last column, one less than the number of columns.
    const int32_t w = int32_t{s.windowXMax} - s.windowXMin;
    const int32_t h = int32_t{s.windowYMax} - s.windowYMin;
    if (s.zoom == 0) {
        Warn(call, call.column, HostLimit::Zoom, name + " draws at zoom 0, which is no divisor");
        return;
    }
    if (s.zoom != 1) {
        // The zoom can be out of step with the table because RestoreSettings puts a zoom back
        // without refilling it.
        if (s.zoomTableSegment == 0 || s.zoomTableFor != s.zoom) {
            Warn(call, call.column, HostLimit::Zoom,
                 name + " draws at zoom " + Num(s.zoom) + " but the ZoomTable holds " +
                     (s.zoomTableSegment == 0 ? std::string("nothing")
                                              : "the values of zoom " + Num(s.zoomTableFor)));
            return;
        }
        const int32_t entries = static_cast<int32_t>(ZoomTableEntries(s.zoom));
        // Offsets index the table from 0, so the largest must stay below the entry count: at zoom
        // 2 there are 1280 entries, and a window from 0 to 1279 just fits.
        if (w >= entries || h >= entries) {
            Warn(call, call.column, HostLimit::Zoom,
                 name + " draws through a window " + Num(w + 1) + " x " + Num(h + 1) +
                     " units large at zoom " + Num(s.zoom) + ", beyond the " + Num(entries) +
                     " entries of the ZoomTable");
            return;
        }
    }
    // The window's minimum lands on the origin and its maximum at the origin plus the divided
    // width. With origin x 100, window x 0 to 599 and zoom 2, the right edge is 100 + 599 / 2 =
    // 399.
    const int32_t right = s.originX + w / s.zoom;
    const int32_t bottom = s.originY + h / s.zoom;
    if (s.originX < 0 || s.originY < 0 || right > kScreenMaxX || bottom > kScreenMaxY) {
        Warn(call, call.column, HostLimit::ViewOffScreen,
             name + " draws through the window " + Pair(s.windowXMin, s.windowYMin) + "-" +
                 Pair(s.windowXMax, s.windowYMax) + ", which the origin " +
                 Pair(s.originX, s.originY) + " and zoom " + Num(s.zoom) +
                 " map onto the screen at " + Pair(s.originX, s.originY) + "-" +
                 Pair(right, bottom) + ", not inside (0, 0)-(639, 399)");
    }
}

void HostChecker::CheckZoom(const ScriptCall& call, const DriverState& s) {
    // RestoreSettings takes no script arguments and SetZoom takes one, which is how the two
    // callers are told apart here.
    const bool restore = call.args.empty();
    const uint16_t z = restore ? s.savedSettings.zoom : call.args[0].word;
    const int column = restore ? call.column : call.args[0].column;
    if (z == 1) return;
    if (z == 0) {
        Warn(call, column, HostLimit::Zoom,
             std::string(restore ? "RestoreSettings puts back" : "SetZoom sets") +
                 " zoom 0, which is no divisor");
        return;
    }
    if (restore) {
        // A restored zoom works only if the table already holds its values, so the comparison is
        // with zoomTableFor and not with the table's size.
        if (z != s.zoomTableFor) {
            Warn(call, column, HostLimit::Zoom,
                 "RestoreSettings puts back zoom " + Num(z) +
                     " without refilling the "
                     "ZoomTable, which holds " +
                     (s.zoomTableFor == 0xFFFF ? std::string("no zoom's values")
                                               : "the values of zoom " + Num(s.zoomTableFor)) +
                     ": call SetZoom " + Num(z) + " after it");
        }
        return;
    }
    if (s.zoomTableSegment == 0) {
        Warn(call, column, HostLimit::Zoom,
             "SetZoom " + Num(z) +
                 " without a ZoomTable: OpenDisplay or PrepareBuffers with "
                 "maxZoom " +
                 Num(z) + " or more prepares one (maxZoom 1 prepares none)");
    } else if (ZoomTableEntries(z) > uint32_t{s.zoomTableParagraphs} * 8u) {
        Warn(call, column, HostLimit::Zoom,
             "SetZoom " + Num(z) + " is above the maximum zoom the ZoomTable was prepared for" +
                 (preparedFor_ ? " (maxZoom " + Num(preparedFor_) + ")" : std::string()));
    }
}

void HostChecker::CheckBitmap(const ScriptCall& call, const DriverState& s) {
    const ScriptArg& bits = call.args[0];
    const uint32_t rows = call.args[1].word;
    const uint32_t bytesPerRow = call.args[2].word;
    const uint32_t lastColumn = call.args[5].word;
    const uint32_t lastRow = call.args[6].word;
    const ScriptArg& code = call.args[7];
    const uint8_t t = code.word & 0xFF;
    const uint32_t given = static_cast<uint32_t>(bits.Data().size());
    if (t > 7) {
        Warn(call, code.column, HostLimit::BitmapShape,
             "DrawBitmap transform " + Num(t) + " is no transform code (0 to 7)");
        return;
    }
    if (t == 0) {
        if (rows * bytesPerRow > given) {
            Warn(call, bits.column, HostLimit::BitmapData,
                 "DrawBitmap draws " + Num(rows) + " rows of " + Num(bytesPerRow) + " bytes (" +
                     Num(rows * bytesPerRow) + " bytes), but " + Num(given) + " bytes are given");
        }
        return;
    }
    // The transform measures its source by lastColumn and lastRow, both inclusive. For lastColumn
    // 9 and lastRow 19 the source rows take 2 bytes, rows of the turned image take 3, and the
    // source is 20 x 2 = 40 bytes.
    const uint32_t srcStride = lastColumn / 8 + 1;
    const uint32_t dstStride = lastRow / 8 + 1;
    const uint32_t source = (lastRow + 1) * srcStride;
    if (source > given) {
        Warn(call, bits.column, HostLimit::BitmapData,
             "DrawBitmap transform " + Num(t) + " reads a source of " + Num(lastRow + 1) +
                 " rows of " + Num(srcStride) + " bytes (lastColumn " + Num(lastColumn) +
                 ", lastRow " + Num(lastRow) + ": " + Num(source) + " bytes), but " + Num(given) +
                 " bytes are given");
    }
    // The host passes rows and bytesPerRow of the image as drawn.
    const bool turned = t == 1 || t == 3 || t == 5 || t == 7;
    const uint32_t wantRows = turned ? lastColumn + 1 : lastRow + 1;
    const uint32_t wantBytes = turned ? dstStride : srcStride;
    if (rows != wantRows || bytesPerRow != wantBytes) {
        Warn(call, call.args[1].column, HostLimit::BitmapShape,
             "DrawBitmap transform " + Num(t) + " of a source " + Num(lastColumn + 1) + " x " +
                 Num(lastRow + 1) + " draws " + Num(wantRows) + " rows of " + Num(wantBytes) +
                 " bytes: rows and bytesPerRow are of the image as drawn, but " + Num(rows) +
                 " and " + Num(bytesPerRow) + " are given");
    }
    // The function counts words, hence the factor 2. The cleared area is checked apart from the
    // image because it can have a different size, and transform 6 is exempt from that one test.
    const uint64_t cleared = 2 * TransformClearWords(lastColumn, lastRow);
    const uint32_t result = turned ? (lastColumn + 1) * dstStride : source;
    if (srcStride > kTransformMaxStride || dstStride > kTransformMaxStride ||
        source > kScratchHalfBytes || result > kScratchHalfBytes ||
        (t != 6 && cleared > kScratchHalfBytes)) {
        Warn(call, call.args[5].column, HostLimit::BitmapSize,
             "DrawBitmap transform " + Num(t) + " of a source " + Num(lastColumn + 1) + " x " +
                 Num(lastRow + 1) + " does not fit a half of the ScratchBuffer (8,192 bytes, " +
                 "rows of at most 127 bytes)");
    }
    if (s.scratchFirstHalf.segment == 0) {
        Warn(call, code.column, HostLimit::NoScratch,
             "DrawBitmap transform " + Num(t) +
                 " builds the image in the ScratchBuffer, but there is none");
    }
}

void HostChecker::CheckRegion(const ScriptCall& call) {
    if (Is<&Driver::SnapshotRows>(*call.slot)) {
        const uint32_t first = call.args[0].word;
        const uint32_t count = call.args[1].word;
        if (first > kScreenMaxY) {
            Warn(call, call.args[0].column, HostLimit::Region,
                 "SnapshotRows from row " + Num(first) + ", below the last screen row 399");
        }
        if (count == 0 || uint32_t{CardFacts::kRowBytes} * count > kScratchWhole) {
            Warn(call, call.args[1].column, HostLimit::Region,
                 "SnapshotRows of " + Num(count) +
                     " rows: 1 to 204 rows of 80 bytes fit the 16,384-byte ScratchBuffer");
        }
        return;
    }
    // The corners are read as signed, so a word such as 0xFFFF is reported as -1, left of or above
    // the screen, and not as 65535.
    const int32_t x1 = Signed(call.args[0]), y1 = Signed(call.args[1]);
    const int32_t x2 = Signed(call.args[2]), y2 = Signed(call.args[3]);
    if (x1 > x2 || y1 > y2 || x1 < 0 || y1 < 0 || x2 > kScreenMaxX || y2 > kScreenMaxY) {
        Warn(call, call.args[0].column, HostLimit::Region,
             "SaveRegion " + Pair(x1, y1) + "-" + Pair(x2, y2) +
                 " is not a rectangle of the screen: screen coordinates, top left first, inside "
                 "(0, 0)-(639, 399)");
        return;
    }
    // Whole bytes are kept, so the left edge is rounded down to a multiple of 8. For x 10 to 20
    // that gives (20 - 8) / 8 + 1 = 2 bytes a row. At the full width of 80 bytes, 51 rows take
    // 16,320 bytes and a 52nd no longer fits.
    const int32_t bytesPerRow = (x2 - (x1 & ~7)) / 8 + 1;
    const int32_t bytes = 4 * (y2 - y1 + 1) * bytesPerRow;
    if (bytes > kScratchWhole) {
        Warn(call, call.args[0].column, HostLimit::Region,
             "SaveRegion " + Pair(x1, y1) + "-" + Pair(x2, y2) + " keeps 4 planes x " +
                 Num(y2 - y1 + 1) + " rows x " + Num(bytesPerRow) + " bytes = " + Num(bytes) +
                 " bytes, above the 16,384-byte ScratchBuffer");
    }
}

}  // namespace sigma400::host
