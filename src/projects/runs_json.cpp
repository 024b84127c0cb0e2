#include "projects/runs_json.h"

#include "domain/json_text.h"

#include <nlohmann/json.hpp>

namespace lumo {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Appends text as a quoted JSON string (the library does the escaping).
void appendString(std::string& out, const QString& text) {
    out += Json(utf8(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Written by hand around the library's string escaping: the autosave turns
// every changed segment into this form, and a document tree per run costs
// more than the database write itself.
void appendRuns(std::string& out, const RunList& runs) {
    out += '[';
    for (const RunPtr& run : runs) {
        if (out.back() != '[') out += ',';
        if (!run->isInline()) {
            out += R"({"t":"text","v":)";
            appendString(out, run->plainText());
            out += '}';
            continue;
        }
        const auto& tag = static_cast<const InlineRun&>(*run);
        out += R"({"t":"inline","tag":)";
        appendString(out, tag.tag());
        out += R"(,"attrs":{)";
        bool first = true;
        for (const Attribute& a : tag.attributes()) {
            if (!first) out += ',';
            first = false;
            appendString(out, a.name);
            out += ':';
            appendString(out, a.value);
        }
        out += tag.selfClosing() ? R"(},"self":true,"children":)" : R"(},"self":false,"children":)";
        appendRuns(out, tag.children());
        out += '}';
    }
    out += ']';
}

// A JSON value as text: strings as they are, anything else as its JSON.
QString asText(const Json& value) { return fromUtf8(value.is_string() ? value.get<std::string>() : value.dump()); }

// Tags nest a few levels in real documents; a row nested deeper than this
// (only a crafted package has one) loses the excess instead of the stack.
constexpr int kMaxDepth = 256;

RunList fromJson(const Json& value, int depth = 0) {
    RunList runs;
    if (!value.is_array() || depth > kMaxDepth) return runs;
    for (const Json& item : value) {
        if (!item.is_object()) continue;
        const auto kind = item.find("t");
        if (kind != item.end() && kind->is_string() && kind->get<std::string>() == "text") {
            const auto text = item.find("v");
            runs.push_back(makeText(text != item.end() ? asText(*text) : QString()));
            continue;
        }
        const auto children = item.find("children");
        RunList inner = children != item.end() ? fromJson(*children, depth + 1) : RunList();
        const auto tag = item.find("tag");
        AttributeList attributes;
        if (const auto attrs = item.find("attrs"); attrs != item.end() && attrs->is_object())
            for (const auto& [name, v] : attrs->items()) attributes.push_back({fromUtf8(name), asText(v)});
        const auto self = item.find("self");
        const bool selfClosing = self != item.end() && self->is_boolean() ? self->get<bool>() : inner.empty();
        runs.push_back(makeInline(tag != item.end() ? asText(*tag) : QStringLiteral("g"), std::move(attributes),
                                  std::move(inner), selfClosing));
    }
    return runs;
}

}  // namespace

std::string runsToJson(const RunList& runs) {
    std::string out;
    appendRuns(out, runs);
    return out;
}

RunList runsFromJson(std::string_view utf8) {
    if (utf8.empty() || utf8 == "[]") return {};
    // Two levels of JSON per level of runs: deeper ones are cut while parsing.
    return fromJson(parseJsonCut<Json>(utf8, 2 * kMaxDepth + 2));
}

}  // namespace lumo
