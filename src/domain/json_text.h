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

// The value of the text as Json::parse reads it, or a discarded value
// (is_discarded()) when the text is not JSON or nests containers more than
// kMaxJsonDepth deep; error, when given, then tells why. Never throws a
// parse error.
template <typename Json>
Json parseJsonText(std::string_view text, std::string* error = nullptr) {
    bool tooDeep = false;
    // Past the limit every value is dropped as it is read, so nothing deep
    // is ever built.
    const auto within = [&](int depth, typename Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        Json value = Json::parse(text.begin(), text.end(), within);
        if (!tooDeep) return value;
        if (error) *error = "JSON nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    } catch (const typename Json::exception& e) {  // a parse error, or a number out of range
        if (error) *error = e.what();
    }
    return Json(Json::value_t::discarded);
}

}  // namespace lumo
