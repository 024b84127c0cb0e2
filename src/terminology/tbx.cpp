#include "terminology/tbx.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/text_encoding.h"
#include "memory/xml_escape.h"
#include "xliff/xml_text.h"

#include <QStringList>
#include <pugixml.hpp>

namespace lumo {

namespace {

using xml::hasLocalName;
using xml::qs;

// All text and CDATA below node, markup dropped.
QString textContent(const pugi::xml_node& node) { return QString::fromUtf8(xml::descendantText(node)); }

QString attribute(const pugi::xml_node& node, const char* name) { return qs(node.attribute(name).value()); }

QString languageOf(const pugi::xml_node& langSet) {
    const QString lang = attribute(langSet, "xml:lang");
    return lang.isEmpty() ? attribute(langSet, "lang") : lang;
}

bool _sameLanguage(const QString& a, const QString& b) {
    const QString x = a.toLower(), y = b.toLower();
    return x == y || x.startsWith(y + u'-') || y.startsWith(x + u'-');
}

pugi::xml_node firstChild(const pugi::xml_node& node, const char* local) {
    for (const pugi::xml_node& c : node.children())
        if (hasLocalName(c, local)) return c;
    return {};
}

// The "term" of a term group: "tig/term" or "ntig/termGrp/term".
pugi::xml_node termElementOf(const pugi::xml_node& group) {
    if (hasLocalName(group, "tig")) return firstChild(group, "term");
    if (hasLocalName(group, "ntig")) return firstChild(firstChild(group, "termGrp"), "term");
    return {};
}

// The first non-empty trimmed text of the term of a direct term group.
QString termOf(const pugi::xml_node& langSet) {
    for (const pugi::xml_node& group : langSet.children()) {
        const QString text = textContent(termElementOf(group)).trimmed();
        if (!text.isEmpty()) return text;
    }
    return {};
}

// Descendant elements of node with the local name, in document order.
template <typename Visit>
void forEachDescendant(const pugi::xml_node& node, const char* local, Visit&& visit) {
    xml::walkBelow(node, [&](const pugi::xml_node& n) { return !hasLocalName(n, local) || visit(n); });
}

bool anyDescendant(const pugi::xml_node& node, const char* local, const auto& test) {
    bool found = false;
    forEachDescendant(node, local, [&](const pugi::xml_node& n) {
        found = test(n);
        return !found;
    });
    return found;
}

QString normalizedText(const pugi::xml_node& n) { return textContent(n).trimmed().toLower(); }

bool _isDeprecated(const pugi::xml_node& langSet) {
    if (anyDescendant(langSet, "termNote", [](const pugi::xml_node& n) {
            const QString t = normalizedText(n);
            return t == u"deprecated" || t == u"forbidden";
        }))
        return true;
    return anyDescendant(langSet, "descrip", [](const pugi::xml_node& n) {
        return attribute(n, "type") == u"status" && normalizedText(n) == u"deprecated";
    });
}

std::optional<QString> definitionOf(const pugi::xml_node& langSet) {
    for (const pugi::xml_node& d : langSet.children()) {
        if (!hasLocalName(d, "descrip") || attribute(d, "type") != u"definition") continue;
        const QString text = textContent(d).trimmed();
        if (!text.isEmpty()) return text;
    }
    return std::nullopt;
}

}  // namespace

QString buildTbx(const std::vector<Term>& terms) {
    QString out = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<tbx xmlns=\"urn:oasis:names:tc:TBX:2.0\" type=\"TBX-Basic\" style=\"arbitrary\" xml:lang=\"en\">\n"
        "  <body>\n");
    int number = 0;
    for (const Term& t : terms) {
        out += QStringLiteral("    <termEntry id=\"e%1\">\n").arg(++number);
        out += QStringLiteral("      <langSet xml:lang=\"") + escapeXml(t.sourceLang) + QStringLiteral("\">");
        if (t.definition && !t.definition->isEmpty())
            out += QStringLiteral("<descrip type=\"definition\">") + escapeXml(*t.definition) + QStringLiteral("</descrip>");
        if (t.forbidden) out += QStringLiteral("<termNote type=\"administrativeStatus\">deprecated</termNote>");
        if (t.caseSensitive) out += QStringLiteral("<descrip type=\"caseSensitive\">yes</descrip>");
        out += QStringLiteral("<tig><term>") + escapeXml(t.sourceTerm) + QStringLiteral("</term></tig></langSet>\n");
        out += QStringLiteral("      <langSet xml:lang=\"") + escapeXml(t.targetLang) + QStringLiteral("\"><tig><term>") +
               escapeXml(t.targetTerm) + QStringLiteral("</term></tig></langSet>\n");
        out += QStringLiteral("    </termEntry>\n");
    }
    out += QStringLiteral("  </body>\n</tbx>\n");
    return out;
}

TbxImportResult parseTbx(const QByteArray& bytes, const QString& sourceLang, const QString& targetLang) {
    pugi::xml_document doc;
    const QByteArray utf8 = decodeTextFile(bytes).toUtf8();
    const pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) throw FormatError(messages::tbxNotWellFormed(qs(parsed.description()), parsed.offset));
    TbxImportResult result;
    forEachDescendant(doc, "termEntry", [&](const pugi::xml_node& entry) {
        TbxEntry e;
        forEachDescendant(entry, "langSet", [&](const pugi::xml_node& langSet) {
            const QString lang = languageOf(langSet);
            const QString term = termOf(langSet);
            if (lang.isEmpty() || term.isEmpty()) return true;
            if (_sameLanguage(lang, sourceLang)) {
                e.sourceTerm = term;
                e.sourceLang = lang;
                e.definition = definitionOf(langSet);
                e.deprecated = _isDeprecated(langSet);
            } else if (_sameLanguage(lang, targetLang)) {
                e.targetTerm = term;
                e.targetLang = lang;
            }
            return true;
        });
        if (e.sourceTerm.isEmpty() || e.targetTerm.isEmpty()) {
            ++result.skipped;
            return true;
        }
        e.caseSensitive = anyDescendant(entry, "descrip", [](const pugi::xml_node& n) {
            return attribute(n, "type") == u"caseSensitive" && normalizedText(n) == u"yes";
        });
        result.entries.push_back(std::move(e));
        return true;
    });
    return result;
}

}  // namespace lumo
