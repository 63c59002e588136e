#include "host/dxf/convert.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/dxf/reader.h"
#include "host/dxf/scene.h"
#include "host/dxf/script_sink.h"

namespace sigma400::dxf {

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The script's name for a file: printable ASCII, so that a comment line stays one line.
std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    return out;
}

}  // namespace

namespace {

// The conversion of a drawing read, or of one that failed to read.
Conversion Convert(bool read, const Drawing& drawing, const ScanError& error,
                   const std::string& name, std::ostream& script) {
    Conversion result;
    if (!read) {
        result.error = name + ":";
        if (error.line > 0) result.error += std::to_string(error.line) + ":";
        if (error.code >= -5 && error.line > 0 && error.code != -1)
            result.error += " group code " + std::to_string(error.code) + ":";
        result.error += " " + error.message;
        return result;
    }

    // First the extents of what is drawn, then the calls that draw it fitted to the screen.
    Warnings ignored, warnings;
    BoundsSink bounds;
    Walk(drawing, bounds, ignored);
    const Fit fit = FitExtents(bounds);

    ScriptSink sink(fit, script);
    sink.Comment("sigma400 dxf " + Printable(name) + ": extents (" + Number(bounds.minX) + ", " +
                 Number(bounds.minY) + ") to (" + Number(bounds.maxX) + ", " + Number(bounds.maxY) +
                 ") drawing units; 1 drawing unit = " + Number(fit.scale) +
                 " world units; world units are screen pixels (zoom 1), y grows downwards");
    sink.Comment("the picture: " + std::to_string(fit.width + 1) + " x " +
                 std::to_string(fit.height + 1) + " pixels with its top left corner at (" +
                 std::to_string(fit.originX) + ", " + std::to_string(fit.originY) + ")");
    sink.Call("OpenDisplay 1");
    if (bounds.Empty()) {
        warnings.Add(Warning::Empty);
        sink.Call("CloseDisplay");
    } else {
        // The window reaches kSlack pixels beyond the extents, into the margin, for what the
        // rounding to whole pixels moves outwards (a circle's centre and radius, each rounded).
        const std::string low = std::to_string(-kSlack);
        sink.Call("SetWindow " + low + " " + low + " " + std::to_string(fit.width + kSlack) + " " +
                  std::to_string(fit.height + kSlack));
        sink.Call("SetOrigin " + std::to_string(fit.originX - kSlack) + " " +
                  std::to_string(fit.originY - kSlack));
        sink.Call("SetZoom 1");
        result.entities = Walk(drawing, sink, warnings).entities;
    }
    result.calls = sink.Calls();
    for (const std::string& m : warnings.Messages())
        result.warnings.push_back(name + ": warning: " + m);
    result.ok = true;
    return result;
}

}  // namespace

Conversion ConvertDxf(const std::string& path, const std::string& name, std::ostream& script) {
    Drawing drawing;
    ScanError error;
    const bool read = ReadDrawing(path, &drawing, &error);
    return Convert(read, drawing, error, name, script);
}

Conversion ConvertDxfText(std::string_view text, const std::string& name, std::ostream& script) {
    // libdxflib reads its pairs, and hands each to the converter, only from a file: the text
    // goes into a temporary one first (the page's module keeps it in memory).
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/sigma400-dxf-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        Conversion failed;
        failed.error = name + ": no temporary file to read it from: " + std::strerror(errno);
        return failed;
    }
    bool written = true;
    for (size_t at = 0; at < text.size() && written;) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        written = n > 0;
        if (written) at += static_cast<size_t>(n);
    }
    ::close(fd);
    Conversion result;
    if (written) {
        result = ConvertDxf(path, name, script);
    } else {
        result.error = name + ": no room for a temporary file to read it from";
    }
    ::unlink(path.c_str());
    return result;
}

}  // namespace sigma400::dxf
