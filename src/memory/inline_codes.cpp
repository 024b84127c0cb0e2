#include "memory/inline_codes.h"

#include "domain/errors.h"
#include "domain/json_text.h"
#include "domain/messages.h"
#include "memory/xml_escape.h"

#include <nlohmann/json.hpp>

namespace lumo {

namespace {

using Json = nlohmann::json;

// The element's name in the stored form.
constexpr std::pair<InlineCode::Element, const char*> kElementNames[] = {
    {InlineCode::Element::pair, "pair"},
    {InlineCode::Element::highlight, "hi"},
    {InlineCode::Element::placeholder, "ph"},
    {InlineCode::Element::isolatedBegin, "it-begin"},
    {InlineCode::Element::isolatedEnd, "it-end"},
};

[[noreturn]] void damaged(const QString& detail) { throw FormatError(messages::tmTagCodesDamaged(detail)); }

std::string toUtf8(const QString& text) { return text.toStdString(); }

Json codeJson(const NativeCode& code) {
    Json pieces = Json::array();
    for (const CodePiece& piece : code) {
        if (piece.sub) pieces.push_back({{"sub", toUtf8(piece.text)}});
        else pieces.push_back(toUtf8(piece.text));
    }
    return pieces;
}

NativeCode codeFromJson(const Json& pieces) {
    if (!pieces.is_array()) damaged(QStringLiteral("code is not a list"));
    NativeCode code;
    for (const Json& piece : pieces) {
        if (piece.is_string()) {
            code.push_back({QString::fromStdString(piece.get<std::string>()), false});
        } else if (piece.is_object() && piece.contains("sub") && piece["sub"].is_string()) {
            code.push_back({QString::fromStdString(piece["sub"].get<std::string>()), true});
        } else {
            damaged(QStringLiteral("a piece of code is neither text nor a sub-flow"));
        }
    }
    return code;
}

Json codesJson(const std::vector<InlineCode>& codes) {
    Json list = Json::array();
    for (const InlineCode& c : codes) {
        Json item = {{"n", c.number}};
        for (const auto& [element, name] : kElementNames)
            if (element == c.element) item["element"] = name;
        if (!c.code.empty()) item["code"] = codeJson(c.code);
        if (!c.endCode.empty()) item["end"] = codeJson(c.endCode);
        if (!c.type.isEmpty()) item["type"] = toUtf8(c.type);
        list.push_back(std::move(item));
    }
    return list;
}

std::vector<InlineCode> codesFromJson(const Json& list) {
    if (!list.is_array()) damaged(QStringLiteral("codes are not a list"));
    std::vector<InlineCode> codes;
    for (const Json& item : list) {
        if (!item.is_object() || !item.contains("n") || !item["n"].is_number_integer() || !item.contains("element") ||
            !item["element"].is_string())
            damaged(QStringLiteral("a code without its number or element"));
        InlineCode c;
        c.number = item["n"].get<qint64>();
        const std::string element = item["element"].get<std::string>();
        bool known = false;
        for (const auto& [value, name] : kElementNames)
            if (element == name) {
                c.element = value;
                known = true;
            }
        if (!known) damaged(QString::fromStdString(element));
        if (item.contains("code")) c.code = codeFromJson(item["code"]);
        if (item.contains("end")) c.endCode = codeFromJson(item["end"]);
        if (item.contains("type")) {
            if (!item["type"].is_string()) damaged(QStringLiteral("type is not text"));
            c.type = QString::fromStdString(item["type"].get<std::string>());
        }
        codes.push_back(std::move(c));
    }
    return codes;
}

// The tag as its file writes it: "<g id=…>" and "</g>", or "<x …/>".
InlineCode codeOfRun(const InlineRun& run, qint64 number) {
    QString open = u'<' + run.tag();
    for (const Attribute& a : run.attributes()) open += u' ' + a.name + QStringLiteral("=\"") + escapeXml(a.value) + u'"';
    InlineCode code;
    code.number = number;
    code.type = run.attribute(QStringLiteral("ctype"));
    if (run.selfClosing()) {
        code.element = InlineCode::Element::placeholder;
        code.code = {{open + QStringLiteral("/>"), false}};
    } else {
        code.element = InlineCode::Element::pair;
        code.code = {{open + u'>', false}};
        code.endCode = {{QStringLiteral("</") + run.tag() + u'>', false}};
    }
    return code;
}

void collectCodes(const InlineCodec& codec, const RunList& runs, std::vector<InlineCode>& into) {
    for (const auto& run : runs) {
        if (!run->isInline()) continue;
        const auto& tag = static_cast<const InlineRun&>(*run);
        if (const qint64 n = codec.numberOf(run.get())) into.push_back(codeOfRun(tag, n));
        collectCodes(codec, tag.children(), into);
    }
}

}  // namespace

const InlineCode* PairCodes::find(qint64 number, bool onTarget) const {
    if (onTarget)
        for (const InlineCode& c : target)
            if (c.number == number) return &c;
    for (const InlineCode& c : source)
        if (c.number == number) return &c;
    return nullptr;
}

QString PairCodes::toJson() const {
    if (empty()) return {};
    Json json = Json::object();
    if (!source.empty()) json["source"] = codesJson(source);
    if (!target.empty()) json["target"] = codesJson(target);
    return QString::fromStdString(json.dump());
}

PairCodes PairCodes::fromJson(const QString& text) {
    if (text.isEmpty()) return {};
    std::string error;
    const Json json = parseJsonText<Json>(text.toStdString(), &error);
    if (json.is_discarded()) damaged(QString::fromStdString(error));
    if (!json.is_object()) damaged(QStringLiteral("not an object"));
    PairCodes codes;
    if (json.contains("source")) codes.source = codesFromJson(json["source"]);
    if (json.contains("target")) codes.target = codesFromJson(json["target"]);
    return codes;
}

PairCodes codesOfRuns(const InlineCodec& codec, const RunList& source, const RunList& target) {
    PairCodes codes;
    collectCodes(codec, source, codes.source);
    std::vector<InlineCode> targetCodes;
    collectCodes(codec, target, targetCodes);
    for (InlineCode& c : targetCodes) {
        const InlineCode* sourceCode = codes.find(c.number, false);
        if (!sourceCode || !(*sourceCode == c)) codes.target.push_back(std::move(c));
    }
    return codes;
}

}  // namespace lumo
