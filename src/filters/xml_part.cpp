/*
 * Parses office-package XML parts with one fixed set of pugixml options, writes them back without
 * adding layout, and gives the filters shared helpers to find elements and attributes and to read
 * and replace text. Reading first makes sure pugixml sees valid UTF-8. Writing turns a carriage
 * return back into a character reference so that it survives the next read. setTextOf drops every
 * character XML 1.0 cannot carry, so a part it edits can still be parsed.
 */
#include "filters/xml_part.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "xliff/xml_text.h"

#include <cstring>

namespace lumo {

namespace {

// parse_full keeps the declaration, comments and processing instructions as nodes; parse_ws_pcdata
// keeps whitespace-only text, so a lone space between runs survives a round trip.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_ws_pcdata;

}  // namespace

std::unique_ptr<pugi::xml_document> parseXmlPart(const QByteArray& bytes, const QString& partName) {
    auto document = std::make_unique<pugi::xml_document>();
    // Valid input is used as it is; otherwise the trip through QString replaces malformed
    // sequences with U+FFFD.
    const QByteArray utf8 = bytes.isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
    const pugi::xml_parse_result result =
        document->load_buffer(utf8.constData(), size_t(utf8.size()), kParseOptions, pugi::encoding_utf8);
    // The offset counts bytes in the buffer that was parsed, which is the re-encoded one when the
    // input was not valid UTF-8.
    if (!result)
        throw FormatError(
            messages::xmlPartInvalid(partName, qint64(result.offset), QString::fromUtf8(result.description())));
    return document;
}

QByteArray printXmlPart(const pugi::xml_document& document, qsizetype sizeHint) {
    QByteArray out;
    // Reserves an eighth above the hint plus 256 bytes, e.g. a hint of 8000 reserves 9256.
    out.reserve(sizeHint + sizeHint / 8 + 256);
    xml::ByteArrayWriter writer(out);
    // format_raw adds no indentation or line breaks, so mixed content keeps its exact whitespace;
    // a declaration that was read is printed as an ordinary node of the tree.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    if (out.contains('\r')) out.replace("\r", "&#13;");
    return out;
}

std::vector<pugi::xml_node> elementsNamed(const pugi::xml_node& node, const char* local) {
    std::vector<pugi::xml_node> found;
    // The node itself is checked before the walk, so it comes first in document order.
    if (xml::hasLocalName(node, local)) found.push_back(node);
    xml::walkBelow(node, [&](const pugi::xml_node& n) {
        if (xml::hasLocalName(n, local)) found.push_back(n);
        return true;
    });
    return found;
}

pugi::xml_node childNamed(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (xml::hasLocalName(c, local)) return c;
    return {};
}

QString attributeValue(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(a.name(), name) == 0 || std::strcmp(xml::localName(a.name()), name) == 0)
            return QString::fromUtf8(a.value());
    return {};
}

QString textOf(const pugi::xml_node& element) {
    // Most runs hold exactly one text node: convert it without a buffer.
    const pugi::xml_node only = element.first_child();
    if (only && !only.next_sibling() && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata))
        return QString::fromUtf8(only.value());
    return QString::fromUtf8(xml::descendantText(element));
}

void clearElement(pugi::xml_node element) {
    while (pugi::xml_node child = element.first_child()) element.remove_child(child);
}

QString withoutInvalidXmlChars(const QString& text) {
    const auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0x10FFFF);
    };
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is kept as a pair; a surrogate without its
        // partner matches neither branch and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            kept += c;
            kept += text[++i];
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            kept += c;
        }
    }
    return kept;
}

void setTextOf(pugi::xml_node element, const QString& text) {
    clearElement(element);
    element.append_child(pugi::node_pcdata).set_value(withoutInvalidXmlChars(text).toUtf8().constData());
    // The check uses the unfiltered text: " a" differs from its trimmed form, so the element is
    // marked preserve.
    if (text != text.trimmed()) {
        pugi::xml_attribute space = element.attribute("xml:space");
        // An existing xml:space attribute is reused, so the element never gets it twice.
        if (!space) space = element.append_attribute("xml:space");
        space.set_value("preserve");
    }
}

}  // namespace lumo
