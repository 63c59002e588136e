// The result lines of a run: one JSON object per line, built in one buffer that goes to the
// stream in large pieces, so that a run of millions of calls writes in few system calls.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/far_ptr.h"

namespace sigma400::host {

class JsonLines {
  public:
    explicit JsonLines(std::ostream& out) : out_(out) {}
    ~JsonLines() { Flush(); }
    JsonLines(const JsonLines&) = delete;
    JsonLines& operator=(const JsonLines&) = delete;

    // One object: Begin, its fields (Int, Bool, Text, Pointer; Open and Close for an object
    // inside it), then End.
    void Begin();
    void Int(const char* key, int64_t value);
    void Bool(const char* key, bool value);
    void Text(const char* key, const char* text);   // plain text: no quote or backslash
    void Pointer(const char* key, FarPtr pointer);  // {"segment":S,"offset":O}
    void Open(const char* key);
    void Close();
    void End();

    // Hands what is buffered to the stream and flushes it.
    void Flush();

  private:
    void Key(const char* key);
    void Number(int64_t value);

    std::ostream& out_;
    std::string buffer_;
    bool first_ = true;  // no field yet at the current level
};

}  // namespace sigma400::host
