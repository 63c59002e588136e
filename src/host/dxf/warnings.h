// What the converter could not draw as the drawing asks, counted by kind: one message per
// kind and file, naming how many entities it concerns.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sigma400::dxf {

enum class Warning {
    RotatedText,
    MissingGlyphs,
    PatternHatch,
    GradientFill,
    TrueColourFill,
    MissingBlock,
    RecursiveBlock,
    PaperSpace,
    OffPlane,
    Truncated,
    Empty,
};

class Warnings {
  public:
    void Add(Warning kind, int64_t count = 1) { counts_[kind] += count; }
    // An entity of a type the converter does not draw.
    void AddUnsupported(const std::string& type) { unsupported_[type] += 1; }
    int64_t Count(Warning kind) const;
    // One message per kind, in a fixed order, without the file's name.
    std::vector<std::string> Messages() const;

  private:
    std::map<Warning, int64_t> counts_;
    std::map<std::string, int64_t> unsupported_;
};

}  // namespace sigma400::dxf
