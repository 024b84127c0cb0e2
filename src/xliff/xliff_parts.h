#pragma once
// The parts of one trans-unit element that reading and writing look for.

#include <QHash>
#include <QList>
#include <QString>
#include <pugixml.hpp>

namespace lumo {

struct UnitParts {
    pugi::xml_node source;     // first child with local name "source"; empty when none
    pugi::xml_node segSource;  // first "seg-source"
    pugi::xml_node target;     // first "target"
    pugi::xml_node note;       // first "note"
};

UnitParts unitParts(const pugi::xml_node& unit);

// The mrk children of a target that carry a mid, keyed by mid (a later mark
// with the same mid wins). `firstSeenOrder`, when given, receives each mid once,
// in the order first met.
QHash<QString, pugi::xml_node> targetMarksOf(const pugi::xml_node& target, QList<QString>* firstSeenOrder = nullptr);

}  // namespace lumo
