/*
 * Finds the trans-unit children that reading and writing use, and decides whether an element is
 * XLIFF 1.2 when its subtree is parsed apart from the document's namespace declarations.
 * xliffPrefixesAt records which prefixes are XLIFF at one node. isXliffElement tries the
 * declarations inside the element's own tree first and falls back to that record. targetMarksOf
 * relies on it to key a target's mrk children by mid.
 */
#include "xliff/xliff_parts.h"

#include "xliff/xml_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace lumo {

UnitParts unitParts(const pugi::xml_node& unit) {
    UnitParts parts;
    for (pugi::xml_node c = unit.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* local = xml::localName(c.name());
        // The !parts tests keep the first match, so a repeated child, or one whose name matches
        // none of these, is skipped.
        if (!parts.source && std::strcmp(local, "source") == 0) parts.source = c;
        else if (!parts.segSource && std::strcmp(local, "seg-source") == 0) parts.segSource = c;
        else if (!parts.target && std::strcmp(local, "target") == 0) parts.target = c;
        else if (!parts.note && std::strcmp(local, "note") == 0) parts.note = c;
    }
    return parts;
}

namespace {

constexpr const char* kXliff12 = "urn:oasis:names:tc:xliff:document:1.2";

std::string_view prefixView(const char* name) {
    const char* colon = std::strchr(name, ':');
    // A name without a colon yields the empty view, the same value as the default namespace
    // prefix.
    return colon ? std::string_view(name, size_t(colon - name)) : std::string_view();
}

// The prefix an xmlns attribute declares ("" for the default namespace), or
// nothing when the attribute declares none.
std::optional<std::string_view> declaredPrefix(const pugi::xml_attribute& a) {
    const char* name = a.name();
    // Any name beginning with "xmlns" passes this test; the next two lines accept only "xmlns"
    // itself or "xmlns:p", so "xmlnsx" declares nothing.
    if (std::strncmp(name, "xmlns", 5) != 0) return std::nullopt;
    if (name[5] == 0) return std::string_view();
    if (name[5] == ':') return std::string_view(name + 6);
    return std::nullopt;
}

// The namespace the declarations on node and its ancestors bind the prefix to,
// or null when none of them declares it.
const char* boundNamespace(pugi::xml_node node, std::string_view prefix) {
    // The walk stops at the document node, so only element ancestors within this tree count.
    // Starting at node makes the nearest declaration win.
    for (; node && node.type() == pugi::node_element; node = node.parent())
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (declaredPrefix(a) == prefix) return a.value();
    return nullptr;
}

// An empty URI (xmlns="") means no namespace, which counts as XLIFF here.
bool isXliffNamespace(const char* uri) { return *uri == 0 || std::strcmp(uri, kXliff12) == 0; }

}  // namespace

XliffPrefixes xliffPrefixesAt(const pugi::xml_node& node) {
    std::vector<std::string_view> seen;
    XliffPrefixes prefixes;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const auto prefix = declaredPrefix(a);
            // seen holds every prefix met so far, XLIFF or not. For example, if an inner xmlns:x
            // binds another URI and an outer one binds XLIFF, x is left out.
            if (!prefix || std::find(seen.begin(), seen.end(), *prefix) != seen.end()) continue;
            seen.push_back(*prefix);  // the nearest declaration wins
            if (isXliffNamespace(a.value())) prefixes.emplace_back(*prefix);
        }
    // An undeclared default namespace is no namespace.
    if (std::find(seen.begin(), seen.end(), std::string_view()) == seen.end()) prefixes.emplace_back();
    return prefixes;
}

bool isXliffElement(const pugi::xml_node& element, const char* local, const XliffPrefixes& outer) {
    if (!xml::hasLocalName(element, local)) return false;
    const std::string_view prefix = prefixView(element.name());
    // A declaration inside the tree decides the matter; only an undeclared prefix is looked up in
    // outer.
    if (const char* uri = boundNamespace(element, prefix)) return isXliffNamespace(uri);
    return std::find(outer.begin(), outer.end(), prefix) != outer.end();
}

std::string prefixOf(const pugi::xml_node& element) {
    const std::string_view prefix = prefixView(element.name());
    return prefix.empty() ? std::string() : std::string(prefix) + ':';
}

QHash<QString, pugi::xml_node> targetMarksOf(const pugi::xml_node& target, const XliffPrefixes& outer,
                                             QList<QString>* firstSeenOrder) {
    QHash<QString, pugi::xml_node> marks;
    for (pugi::xml_node c = target.first_child(); c; c = c.next_sibling()) {
        if (!isXliffElement(c, "mrk", outer)) continue;
        const pugi::xml_attribute mid = c.attribute("mid");
        // A mrk without a mid cannot be paired, so it is left out.
        if (!mid) continue;
        const QString key = xml::qs(mid.value());
        // contains must be checked before insert, because after the insert every key would already
        // be present.
        if (firstSeenOrder && !marks.contains(key)) firstSeenOrder->append(key);
        marks.insert(key, c);
    }
    return marks;
}

}  // namespace lumo
