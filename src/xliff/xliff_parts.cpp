#include "xliff/xliff_parts.h"

#include "xliff/xml_text.h"

namespace lumo {

UnitParts unitParts(const pugi::xml_node& unit) {
    UnitParts parts;
    for (pugi::xml_node c = unit.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* local = xml::localName(c.name());
        if (!parts.source && std::strcmp(local, "source") == 0) parts.source = c;
        else if (!parts.segSource && std::strcmp(local, "seg-source") == 0) parts.segSource = c;
        else if (!parts.target && std::strcmp(local, "target") == 0) parts.target = c;
        else if (!parts.note && std::strcmp(local, "note") == 0) parts.note = c;
    }
    return parts;
}

QHash<QString, pugi::xml_node> targetMarksOf(const pugi::xml_node& target, QList<QString>* firstSeenOrder) {
    QHash<QString, pugi::xml_node> marks;
    for (pugi::xml_node c = target.first_child(); c; c = c.next_sibling()) {
        if (!xml::hasExactName(c, "mrk")) continue;
        const pugi::xml_attribute mid = c.attribute("mid");
        if (!mid) continue;
        const QString key = xml::qs(mid.value());
        if (firstSeenOrder && !marks.contains(key)) firstSeenOrder->append(key);
        marks.insert(key, c);
    }
    return marks;
}

}  // namespace lumo
