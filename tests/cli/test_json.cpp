/*
 * Parses JSON text once and hands out light views into it: a shared pointer to the whole document
 * plus a raw pointer to one node. Indexing and items() pass the shared pointer on, so a view stays
 * valid after the one it came from is gone. A null node stands for a missing value and is carried
 * through further indexing, so only the conversions to integer or boolean throw on it. Range
 * checks and comparisons with integers both rest on Compare.
 */
#include "test_json.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

namespace sigma400::host::test {

using Document = nlohmann::ordered_json;

Json Json::parse(const std::string& text) {
    auto document = std::make_shared<const Document>(Document::parse(text));
    // Taken before the move below empties the pointer; the document itself stays where it is.
    const Document* root = document.get();
    return Json(std::move(document), root);
}

Json Json::operator[](const char* key) const {
    if (node_ == nullptr || !node_->is_object()) return Json(document_, nullptr);
    const auto it = node_->find(key);
    return Json(document_, it == node_->end() ? nullptr : &*it);
}

Json Json::operator[](std::size_t index) const {
    if (node_ == nullptr || !node_->is_array() || index >= node_->size())
        return Json(document_, nullptr);
    return Json(document_, &(*node_)[index]);
}

std::size_t Json::size() const {
    // The library counts a number, boolean or string as 1, not by its length, and a JSON null as
    // 0.
    return node_ == nullptr ? 0 : node_->size();
}

std::vector<std::pair<std::string, Json>> Json::items() const {
    std::vector<std::pair<std::string, Json>> members;
    if (node_ == nullptr || !node_->is_object()) return members;
    for (const auto& [key, value] : node_->items())
        members.emplace_back(key, Json(document_, &value));
    return members;
}

std::string Json::dump() const {
    return node_ == nullptr ? "null" : node_->dump();
}

bool Json::is_null() const {
    return node_ == nullptr || node_->is_null();
}

bool Json::Boolean() const {
    if (node_ == nullptr || !node_->is_boolean())
        throw std::runtime_error("JSON value " + dump() + " is no boolean");
    return node_->get<bool>();
}

long long Json::Signed(long long min, long long max) const {
    const std::partial_ordering low = Compare(Wide(min)), high = Compare(Wide(max));
    // Unordered needs its own test, because for a string or a fraction both low < 0 and high > 0
    // are false.
    if (low == std::partial_ordering::unordered || low < 0 || high > 0)
        throw std::runtime_error("JSON value " + dump() + " is no integer in [" +
                                 std::to_string(min) + ", " + std::to_string(max) + "]");
    return node_->get<long long>();
}

unsigned long long Json::Unsigned(unsigned long long max) const {
    const std::partial_ordering low = Compare(Wide(0)), high = Compare(Wide(max));
    if (low == std::partial_ordering::unordered || low < 0 || high > 0)
        throw std::runtime_error("JSON value " + dump() + " is no integer in [0, " +
                                 std::to_string(max) + "]");
    return node_->get<unsigned long long>();
}

bool Json::IsString(std::string_view s) const {
    return node_ != nullptr && node_->is_string() && node_->get_ref<const std::string&>() == s;
}

bool Json::IsBoolean(bool b) const {
    return node_ != nullptr && node_->is_boolean() && node_->get<bool>() == b;
}

std::partial_ordering Json::Compare(Wide v) const {
    if (node_ == nullptr) return std::partial_ordering::unordered;
    Wide own(0);
    // Unsigned comes first because is_number_integer() is true for unsigned numbers too, and those
    // above the long long range would be misread as signed.
    if (node_->is_number_unsigned())
        own = Wide(node_->get<unsigned long long>());
    else if (node_->is_number_integer())
        own = Wide(node_->get<long long>());
    else
        return std::partial_ordering::unordered;
    if (own.magnitude == 0) own.negative = false;
    if (v.magnitude == 0) v.negative = false;
    if (own.negative != v.negative)
        return own.negative ? std::partial_ordering::less : std::partial_ordering::greater;
    const std::partial_ordering m = own.magnitude <=> v.magnitude;
    // Below zero the larger magnitude is the smaller number: for -5 against -3, m is greater and 0
    // <=> m turns it into less.
    return own.negative ? 0 <=> m : m;
}

bool operator==(const Json& a, const Json& b) {
    // Two missing values are equal, but a missing one differs from a JSON null in the document,
    // though is_null() holds for both.
    if (a.node_ == nullptr || b.node_ == nullptr) return a.node_ == b.node_;
    return *a.node_ == *b.node_;
}

std::ostream& operator<<(std::ostream& os, const Json& j) {
    return os << j.dump();
}

}  // namespace sigma400::host::test
