#pragma once
// The parts of one trans-unit element that reading and writing look for.

#include <QHash>
#include <QList>
#include <QString>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace lumo {

struct UnitParts {
    pugi::xml_node source;     // first child with local name "source"; empty when none
    pugi::xml_node segSource;  // first "seg-source"
    pugi::xml_node target;     // first "target"
    pugi::xml_node note;       // first "note"
};

UnitParts unitParts(const pugi::xml_node& unit);

// The prefixes that name XLIFF 1.2 elements at one place in a document: those
// bound there to the XLIFF 1.2 namespace, and "" when the default namespace is
// XLIFF's or none. A unit is parsed on its own, away from the declarations
// around it, so the reader records the prefixes of the place each unit stands in.
using XliffPrefixes = std::vector<std::string>;
XliffPrefixes xliffPrefixesAt(const pugi::xml_node& node);

// True for an element named `local` in the XLIFF 1.2 namespace or in no
// namespace. Its prefix is resolved by the declarations on the element and on
// its ancestors in its own tree; one declared nowhere there is looked up in
// `outer`, the prefixes of the place the tree stands in (by default only the
// unprefixed name, in no namespace).
bool isXliffElement(const pugi::xml_node& element, const char* local, const XliffPrefixes& outer = {std::string()});

// The XLIFF mrk children of a target (see isXliffElement) that carry a mid,
// keyed by mid (a later mark with the same mid wins). `firstSeenOrder`, when
// given, receives each mid once, in the order first met.
QHash<QString, pugi::xml_node> targetMarksOf(const pugi::xml_node& target, const XliffPrefixes& outer,
                                             QList<QString>* firstSeenOrder = nullptr);

// The prefix of an element's name with its colon ("x:"), or "" when it has none.
std::string prefixOf(const pugi::xml_node& element);

}  // namespace lumo
