/*
 * Builds JSON objects, one a line, in a buffer that reaches the stream in large pieces. Begin and
 * End frame a line, and one flag, shared by all nesting levels, says whether the next key needs a
 * comma. Finished lines can wait in the buffer until Flush.
 */
#include "host/run/json_lines.h"

#include <cstring>

namespace sigma400::host {

namespace {
constexpr size_t kFlushBytes = size_t{64} << 10;
}

void JsonLines::Begin() {
    buffer_ += '{';
    first_ = true;
}

void JsonLines::Key(const char* key) {
    if (!first_) buffer_ += ',';
    first_ = false;
    buffer_ += '"';
    buffer_ += key;
    buffer_ += "\":";
}

void JsonLines::Number(int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    // Negated as unsigned, so the lowest int64_t, which has no positive counterpart, keeps its
    // magnitude.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits come last first: -12 stores 2, 1, then the sign; zero still gets one digit.
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) *--p = '-';
    buffer_.append(p, end);
}

void JsonLines::Int(const char* key, int64_t value) {
    Key(key);
    Number(value);
}

void JsonLines::Bool(const char* key, bool value) {
    Key(key);
    buffer_ += value ? "true" : "false";
}

void JsonLines::Text(const char* key, const char* text) {
    Key(key);
    buffer_ += '"';
    buffer_ += text;
    buffer_ += '"';
}

void JsonLines::Pointer(const char* key, FarPtr pointer) {
    Open(key);
    Int("segment", pointer.segment);
    Int("offset", pointer.offset);
    Close();
}

void JsonLines::Open(const char* key) {
    Key(key);
    buffer_ += '{';
    first_ = true;
}

void JsonLines::Close() {
    buffer_ += '}';
    // The enclosing object now has a member, even if the nested one was empty.
    first_ = false;
}

void JsonLines::End() {
    buffer_ += "}\n";
    if (buffer_.size() >= kFlushBytes) {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
}

void JsonLines::Flush() {
    if (!buffer_.empty()) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    out_.flush();
}

}  // namespace sigma400::host
