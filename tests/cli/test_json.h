// The command's JSON output as the tests read it: a parsed document and views into it, with
// nlohmann/json's spelling for the few things the tests do (index, compare, convert, dump).
// The parser is compiled once, in test_json.cpp, so that the test files stay quick to build.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sigma400::host::test {

class Json {
  public:
    // Throws on text that is not one JSON value.
    static Json parse(const std::string& text);

    // A missing key, an index past the end or indexing a non-container gives null, which
    // compares unequal to every number and string.
    Json operator[](const char* key) const;
    Json operator[](std::size_t index) const;
    std::size_t size() const;
    std::vector<std::pair<std::string, Json>> items() const;  // an object's members in order
    std::string dump() const;                                 // compact, members in order
    bool is_null() const;

    // A number as an integer type; throws if the value is no integer or does not fit.
    template <std::integral T>
    operator T() const {
        if constexpr (std::is_same_v<T, bool>)
            return Boolean();
        else if constexpr (std::is_signed_v<T>)
            return static_cast<T>(
                Signed(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        else
            return static_cast<T>(Unsigned(std::numeric_limits<T>::max()));
    }

    friend bool operator==(const Json& a, const Json& b);
    friend bool operator==(const Json& a, std::string_view s) { return a.IsString(s); }
    friend bool operator==(const Json& a, const char* s) { return a.IsString(s); }
    friend bool operator==(const Json& a, bool b) { return a.IsBoolean(b); }
    template <std::integral T>
    requires(!std::is_same_v<T, bool>) friend bool operator==(const Json& a, T v) {
        return a.Compare(Wide(v)) == std::partial_ordering::equivalent;
    }
    template <std::integral T>
    requires(!std::is_same_v<T, bool>) friend std::partial_ordering operator<=>(const Json& a,
                                                                                T v) {
        return a.Compare(Wide(v));
    }
    friend std::ostream& operator<<(std::ostream& os, const Json& j);

  private:
    struct Wide {  // any integer, without loss
        template <std::integral T>
        explicit Wide(T v) : negative(v < 0), magnitude(Magnitude(v)) {}
        bool negative;
        unsigned long long magnitude;
        template <std::integral T>
        static unsigned long long Magnitude(T v) {
            if constexpr (std::is_signed_v<T>)
                return v < 0 ? 0ull - static_cast<unsigned long long>(v)
                             : static_cast<unsigned long long>(v);
            else
                return v;
        }
    };
    Json(std::shared_ptr<const nlohmann::ordered_json> document, const nlohmann::ordered_json* node)
        : document_(std::move(document)), node_(node) {}
    bool Boolean() const;
    long long Signed(long long min, long long max) const;
    unsigned long long Unsigned(unsigned long long max) const;
    bool IsString(std::string_view s) const;
    bool IsBoolean(bool b) const;
    std::partial_ordering Compare(Wide v) const;  // unordered unless an integer

    std::shared_ptr<const nlohmann::ordered_json> document_;  // keeps node_ alive
    const nlohmann::ordered_json* node_ = nullptr;            // null: no such value
};

}  // namespace sigma400::host::test
