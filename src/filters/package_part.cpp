/*
 * Holds what the package filters share: reading one XML part together with its byte size, writing
 * back only the parts a merge changed, and listing numbered parts in numeric order. A part read
 * here starts unchanged; merge code sets changed after editing its tree, and writeChangedParts
 * then replaces only those entries before it writes the whole archive.
 */
#include "filters/package_part.h"

#include "filters/xml_part.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace lumo {

XmlPart readXmlPart(const ZipPackage& archive, const QString& path) {
    const QByteArray bytes = archive.read(path);
    return {path, parseXmlPart(bytes, path), bytes.size(), false};
}

QByteArray writeChangedParts(ZipPackage& archive, const std::vector<XmlPart*>& parts) {
    for (XmlPart* part : parts)
        if (part->xml && part->changed) archive.replace(part->path, printXmlPart(*part->xml, part->size));
    return archive.write();
}

std::vector<std::pair<QString, quint64>> numberedEntries(const ZipPackage& archive, const QString& prefix,
                                                         const QString& stem) {
    const QRegularExpression number(QRegularExpression::escape(stem) + QStringLiteral("([0-9]+)\\.xml$"));
    std::vector<std::pair<QString, quint64>> found;
    for (const QString& name : archive.entryNames()) {
        if (!name.startsWith(prefix) || !name.endsWith(QStringLiteral(".xml"))) continue;
        const QRegularExpressionMatch m = number.match(name);
        quint64 n = 0;
        if (m.hasMatch()) {
            bool ok = false;
            n = m.captured(1).toULongLong(&ok);
            if (!ok) n = std::numeric_limits<quint64>::max();  // more digits than fit: after every other
        }
        found.emplace_back(name, n);
    }
    // stable_sort keeps package order among equal numbers, including every name without one (0).
    // Example: slide10.xml and slide2.xml come out as 2, then 10, not in text order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return found;
}

}  // namespace lumo
