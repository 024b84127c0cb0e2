#pragma once
// What the PPTX and XLSX filters share: parsed parts that are written back
// only once a merge changed them, and numbered part names (slide10.xml after
// slide2.xml).

#include "filters/zip_package.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <utility>
#include <vector>

namespace lumo {

// One XML part of a package, parsed. `xml` is null for a part the package
// lacks. `changed` is set once a merge has written into the tree.
struct XmlPart {
    QString path;
    std::unique_ptr<pugi::xml_document> xml;
    qsizetype size = 0;  // bytes as read, to size the output buffer
    bool changed = false;
};

// Reads and parses a part of the package (see parseXmlPart for errors).
XmlPart readXmlPart(const ZipPackage& archive, const QString& path);

// Puts every changed part back into the archive (compact UTF-8 XML, in place)
// and returns the bytes of the whole package.
QByteArray writeChangedParts(ZipPackage& archive, const std::vector<XmlPart*>& parts);

// The entries whose names start with prefix and end with ".xml", ordered by
// the number in "<stem>(\d+)\.xml$" (0 when there is none), ties in package
// order. The number goes with each name.
std::vector<std::pair<QString, quint64>> numberedEntries(const ZipPackage& archive, const QString& prefix,
                                                         const QString& stem);

}  // namespace lumo
