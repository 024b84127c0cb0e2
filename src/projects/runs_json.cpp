#include "projects/runs_json.h"

#include <nlohmann/json.hpp>

namespace lumo {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

Json toJson(const RunList& runs) {
    Json out = Json::array();
    for (const RunPtr& run : runs) {
        if (!run->isInline()) {
            out.push_back({{"t", "text"}, {"v", utf8(run->plainText())}});
            continue;
        }
        const auto& tag = static_cast<const InlineRun&>(*run);
        Json attrs = Json::object();
        for (const Attribute& a : tag.attributes()) attrs[utf8(a.name)] = utf8(a.value);
        out.push_back({{"t", "inline"},
                       {"tag", utf8(tag.tag())},
                       {"attrs", std::move(attrs)},
                       {"self", tag.selfClosing()},
                       {"children", toJson(tag.children())}});
    }
    return out;
}

// A JSON value as text: strings as they are, anything else as its JSON.
QString asText(const Json& value) {
    return fromUtf8(value.is_string() ? value.get<std::string>() : value.dump());
}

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

QString runsToJson(const RunList& runs) {
    return fromUtf8(toJson(runs).dump(-1, ' ', false, Json::error_handler_t::replace));
}

RunList runsFromJson(const QString& json) {
    if (json.isEmpty() || json == QLatin1String("[]")) return {};
    const QByteArray bytes = json.toUtf8();
    return fromJson(Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false));
}

}  // namespace lumo
