#pragma once
// JSON text that comes from outside the program: files and server answers.
// An ordered object copies its members whenever it grows, and copying a
// value recurses once per level of its nesting, so text nested deep enough
// would exhaust the stack while it is parsed. Such text is refused instead.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lumo {

// Far deeper than anything this program writes or its servers answer.
inline constexpr int kMaxJsonDepth = 100;

namespace detail {

// Json::parse of the text that leaves out every value more than maxDepth
// levels below the top one (so nothing deeper is ever built) and tells
// whether it did;
// a discarded value, with the reason in error, when the text is not JSON.
template <typename Json>
Json parseJsonWithin(std::string_view text, int maxDepth, bool& cut, std::string* error) {
    cut = false;
    const auto within = [&](int depth, typename Json::parse_event_t, Json&) {
        if (depth <= maxDepth) return true;
        cut = true;
        return false;
    };
    try {
        return Json::parse(text.begin(), text.end(), within);
    } catch (const typename Json::exception& e) {  // a parse error, or a number out of range
        if (error) *error = e.what();
    }
    return Json(Json::value_t::discarded);
}

}  // namespace detail

// The value of the text as Json::parse reads it, or a discarded value
// (is_discarded()) when the text is not JSON or holds a value more than
// kMaxJsonDepth levels below the top one; error, when given, then tells why. Never throws a
// parse error.
template <typename Json>
Json parseJsonText(std::string_view text, std::string* error = nullptr) {
    bool cut = false;
    Json value = detail::parseJsonWithin<Json>(text, kMaxJsonDepth, cut, error);
    if (!cut) return value;
    if (error) *error = "JSON nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    return Json(Json::value_t::discarded);
}

// The value of the text with every value more than maxDepth levels below the
// top one left out (a member whose value is left out is dropped with it); a
// discarded value when the text is not JSON. Never throws a parse error.
template <typename Json>
Json parseJsonCut(std::string_view text, int maxDepth) {
    bool cut = false;
    return detail::parseJsonWithin<Json>(text, maxDepth, cut, nullptr);
}

}  // namespace lumo
