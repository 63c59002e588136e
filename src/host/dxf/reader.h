// Reads a DXF file into a Drawing through libdxflib, after the frame check of scan.h.
#pragma once

#include <string>

#include "host/dxf/drawing.h"
#include "host/dxf/scan.h"

namespace sigma400::dxf {

// Reads `path`. False when the file cannot be opened or its frame is broken; `error` then
// names the line and the group code (error->line 0: the file could not be opened).
bool ReadDrawing(const std::string& path, Drawing* drawing, ScanError* error);

}  // namespace sigma400::dxf
