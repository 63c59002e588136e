// The slot table's rows, one per slot in slot order (frame/slot_table.h includes them). They
// are in a header so that every file sees each row's invoker as a constant: a dispatcher can
// then call a slot's adapter directly (the 16-bit image's does).
#pragma once

#include "frame/slot_table.h"

namespace sigma400 {

namespace slot_rows {
// Short names for the rows, kept inside slot_rows so that they do not spread through sigma400. A
// kind describes an argument to the table's readers and takes no part in decoding: the adapter
// converts each word by the member's parameter type. KindFits ties the two together, accepting W
// for uint16_t alone; a wrong pairing reaches SlotRowDisagreesWithItsMember, which is not
// constexpr, and the build stops. A word of 0xFFF6 arrives here as 65526. In OpenDisplay's row
// maxZoom sits between two far pointers, so the slot takes 2 + 1 + 2 = 5 words, 10 bytes.
constexpr ArgKind W = ArgKind::Word;
// Pairs with int16_t parameters, so the word 0xFFF6 arrives as -10. DrawOval uses both word kinds:
// its centre may be negative and is S, its radii are unsigned and are W. When a member's parameter
// changes between int16_t and uint16_t, its row must change in the same edit or the table no
// longer compiles. The argument bytes stay the same, since either kind fills one word: WideLine's
// four S arguments make 4 words, and the 8 bytes derived from them are what WriteDriverImage puts
// into that slot's far return.
constexpr ArgKind S = ArgKind::SignedWord;
// Pairs with uint8_t parameters. The argument still fills a whole word of the call, and the
// conversion keeps its low half: 0x0141 arrives as 0x41, whatever the high half holds. So a B
// counts as 2 bytes, not 1, in what the slot removes: PlaceCursor, with one B and two S, removes
// 6. DrawBitmap has a two-word pointer and seven single words, 9 words or 18 bytes. Its eight
// arguments also fill SlotInfo::args completely, so a slot with a ninth would need that array
// enlarged first.
constexpr ArgKind B = ArgKind::Byte;

// The last argument of a drawing slot's row says how it draws (SlotUse).

// constexpr: every row is built, and its kinds checked, at compile time.
inline constexpr SlotInfo kRows[kSlotCount] = {
    MakeSlot<&Driver::OpenDisplay>(
        0, "OpenDisplay",
        {{"scratchSegmentOut", ArgKind::OutWord}, {"maxZoom", W}, {"statusOut", ArgKind::OutByte}}),
    MakeSlot<&Driver::CloseDisplay>(1, "CloseDisplay", {}),
    MakeSlot<&Driver::PrepareBuffers>(
        2, "PrepareBuffers",
        {{"scratchSegmentOut", ArgKind::OutWord}, {"maxZoom", W}, {"statusOut", ArgKind::OutByte}}),
    MakeSlot<&Driver::ReleaseBuffers>(3, "ReleaseBuffers", {}),
    MakeSlot<&Driver::GetScratchBuffer>(4, "GetScratchBuffer", {}),
    MakeSlot<&Driver::ShowSignOn>(5, "ShowSignOn", {}, kDrawsScreen),
    MakeSlot<&Driver::GetScreenLimits>(
        6, "GetScreenLimits", {{"maxXOut", ArgKind::OutWord}, {"maxYOut", ArgKind::OutWord}}),
    MakeSlot<&Driver::GetColour>(7, "GetColour", {}),
    MakeSlot<&Driver::SetColour>(8, "SetColour", {{"colour", B}}),
    MakeSlot<&Driver::GetZoom>(9, "GetZoom", {}),
    MakeSlot<&Driver::SetZoom>(10, "SetZoom", {{"zoom", W}}),
    MakeSlot<&Driver::SetWindow>(11, "SetWindow",
                                 {{"xMin", S}, {"yMin", S}, {"xMax", S}, {"yMax", S}}),
    MakeSlot<&Driver::SetOrigin>(12, "SetOrigin", {{"x", S}, {"y", S}}),
    MakeSlot<&Driver::PlaceCursor>(13, "PlaceCursor", {{"show", B}, {"x", S}, {"y", S}},
                                   kDrawsWorld),
    MakeSlot<&Driver::SetCursorStyle>(14, "SetCursorStyle", {{"style", B}, {"size", S}}),
    MakeSlot<&Driver::SaveSettings>(15, "SaveSettings", {}),
    MakeSlot<&Driver::RestoreSettings>(16, "RestoreSettings", {}),
    MakeSlot<&Driver::DrawArcBand>(17, "DrawArcBand",
                                   {{"centreX", S},
                                    {"centreY", S},
                                    {"startX", S},
                                    {"startY", S},
                                    {"endX", S},
                                    {"endY", S},
                                    {"radius", S},
                                    {"width", S}},
                                   kDrawsWorld | kNeedsScratch | kDrawsInColour),
    MakeSlot<&Driver::Reserved18>(18, "Reserved18", {{"a", W}, {"b", W}, {"c", W}}),
    MakeSlot<&Driver::WideLine>(19, "WideLine", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}},
                                kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::WideLineRel>(20, "WideLineRel", {{"dx", S}, {"dy", S}},
                                   kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::DrawOval>(
        21, "DrawOval",
        {{"centreX", S}, {"centreY", S}, {"radiusX", W}, {"radiusY", W}, {"fill", B}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::DrawOvalRel>(
        22, "DrawOvalRel", {{"dx", S}, {"dy", S}, {"radiusX", W}, {"radiusY", W}, {"fill", B}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::PatternLine>(23, "PatternLine", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}},
                                   kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::PatternLineRel>(24, "PatternLineRel", {{"dx", S}, {"dy", S}},
                                      kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::DrawGrid>(25, "DrawGrid", {{"spacing", W}}, kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::DrawGridOffset>(26, "DrawGridOffset",
                                      {{"spacing", W}, {"offsetX", W}, {"offsetY", W}},
                                      kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::PlotPoints>(27, "PlotPoints", {{"count", S}, {"points", ArgKind::Points}},
                                  kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::Line>(28, "Line", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}},
                            kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::LineRel>(29, "LineRel", {{"dx", S}, {"dy", S}}, kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::MoveTo>(30, "MoveTo", {{"x", S}, {"y", S}}),
    MakeSlot<&Driver::MoveRel>(31, "MoveRel", {{"dx", S}, {"dy", S}}),
    MakeSlot<&Driver::DrawBitmap>(32, "DrawBitmap",
                                  {{"bits", ArgKind::Bits},
                                   {"rows", W},
                                   {"bytesPerRow", W},
                                   {"dx", S},
                                   {"dy", S},
                                   {"lastColumn", W},
                                   {"lastRow", W},
                                   {"transform", B}},
                                  kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::BitmapTextZ>(
        33, "BitmapTextZ", {{"maxIndex", S}, {"text", ArgKind::TextZero}, {"x", S}, {"y", S}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::BitmapTextZRel>(
        34, "BitmapTextZRel", {{"maxIndex", S}, {"text", ArgKind::TextZero}, {"dx", S}, {"dy", S}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::StrokeTextZ>(
        35, "StrokeTextZ",
        {{"maxIndex", S}, {"text", ArgKind::TextZero}, {"x", S}, {"y", S}, {"size", S}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::StrokeTextZRel>(
        36, "StrokeTextZRel",
        {{"maxIndex", S}, {"text", ArgKind::TextZero}, {"dx", S}, {"dy", S}, {"size", S}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::BitmapText>(37, "BitmapText",
                                  {{"text", ArgKind::TextCounted}, {"x", S}, {"y", S}},
                                  kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::BitmapTextRel>(38, "BitmapTextRel",
                                     {{"text", ArgKind::TextCounted}, {"dx", S}, {"dy", S}},
                                     kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::StrokeText>(39, "StrokeText",
                                  {{"text", ArgKind::TextCounted}, {"x", S}, {"y", S}, {"size", S}},
                                  kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::StrokeTextRel>(
        40, "StrokeTextRel", {{"text", ArgKind::TextCounted}, {"dx", S}, {"dy", S}, {"size", S}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::DrawTrack>(
        41, "DrawTrack", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}, {"width", W}, {"style", B}},
        kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::DrawTrackRel>(42, "DrawTrackRel",
                                    {{"dx", S}, {"dy", S}, {"width", W}, {"style", B}},
                                    kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::ClearRect>(43, "ClearRect", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}},
                                 kDrawsWorld),
    MakeSlot<&Driver::FillRect>(44, "FillRect", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}},
                                kDrawsWorld | kDrawsInColour),
    MakeSlot<&Driver::InvertRect>(45, "InvertRect", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}},
                                  kDrawsWorld),
    MakeSlot<&Driver::SetHighlightMode>(46, "SetHighlightMode", {}),
    MakeSlot<&Driver::SetNormalMode>(47, "SetNormalMode", {}),
    MakeSlot<&Driver::SetXorMode>(48, "SetXorMode", {}),
    MakeSlot<&Driver::SaveRegion>(49, "SaveRegion", {{"x1", S}, {"y1", S}, {"x2", S}, {"y2", S}},
                                  kDrawsScreen | kNeedsScratch),
    MakeSlot<&Driver::RestoreRegion>(50, "RestoreRegion", {}, kDrawsScreen),
    MakeSlot<&Driver::SnapshotRows>(
        51, "SnapshotRows",
        {{"firstRow", W}, {"rowCount", W}, {"descriptorOut", ArgKind::OutDescriptor}},
        kDrawsScreen | kNeedsScratch),
};

}  // namespace slot_rows

inline constexpr const SlotInfo (&kSlots)[kSlotCount] = slot_rows::kRows;

}  // namespace sigma400
