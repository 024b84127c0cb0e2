/*
 * Implements xmlDifference by parsing both texts with pugixml and walking the two trees in step.
 * Parsing keeps comments, processing instructions, declarations and whitespace-only text. compare
 * checks type, name, value, attributes in order, then children in order. It returns the first
 * mismatch with the node's path and numeric type, or an empty string when the trees match.
 */
#include "xml_equivalence.h"

#include <pugixml.hpp>

namespace {

std::string describe(const pugi::xml_node& n) {
    // The document node's path is empty, so it is shown as /.
    return std::string(n.path().empty() ? "/" : n.path()) + " (" + std::to_string(n.type()) + ")";
}

std::string compare(const pugi::xml_node& a, const pugi::xml_node& b) {
    if (a.type() != b.type()) return "node type differs at " + describe(a);
    if (std::string(a.name()) != b.name()) return "name differs at " + describe(a);
    if (std::string(a.value()) != b.value())
        return "value differs at " + describe(a) + ": [" + a.value() + "] vs [" + b.value() + "]";
    pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute())
        if (std::string(x.name()) != y.name() || std::string(x.value()) != y.value())
            return "attribute differs at " + describe(a) + ": " + x.name();
    // An attribute left over on either side after the paired walk means the counts differ;
    // attributes are compared by position, so order matters.
    if (x || y) return "attribute count differs at " + describe(a);
    pugi::xml_node c = a.first_child(), d = b.first_child();
    for (; c && d; c = c.next_sibling(), d = d.next_sibling())
        if (auto diff = compare(c, d); !diff.empty()) return diff;
    if (c || d) return "child count differs at " + describe(a);
    return {};
}

}  // namespace

std::string xmlDifference(const std::string& a, const std::string& b) {
    // parse_ws_pcdata keeps whitespace-only text nodes, so any change in indentation counts as a
    // difference.
    constexpr unsigned kParse = pugi::parse_full | pugi::parse_ws_pcdata;
    pugi::xml_document da, db;
    if (!da.load_string(a.c_str(), kParse)) return "first text does not parse";
    if (!db.load_string(b.c_str(), kParse)) return "second text does not parse";
    return compare(da, db);
}
