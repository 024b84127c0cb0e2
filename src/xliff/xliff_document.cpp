/*
 * Lookups and counts over an opened document's segments; refs resolve to positions through a hash
 * that is built on first use.
 */
#include "xliff/xliff_document.h"

namespace lumo {

QString XliffDiagnostic::toString() const {
    QString s = QStringLiteral("[XliffSeverity.") +
                (severity == XliffSeverity::error ? QStringLiteral("error") : QStringLiteral("warning")) + u'/' +
                code + QStringLiteral("] ") + message;
    // The mid is printed only inside the unit's parentheses, so a diagnostic with a mid but no
    // unit id shows neither.
    if (unitId) {
        s += QStringLiteral(" (unit ") + *unitId;
        if (mid) s += QStringLiteral(", mid ") + *mid;
        s += u')';
    }
    return s;
}

int XliffDocument::_indexOf(const SegmentRef& ref) const {
    // The index is built whenever the hash is empty; when two segments share a ref, the later
    // segment's position wins.
    if (m_refIndex.isEmpty())
        for (size_t i = 0; i < m_segments.size(); ++i) m_refIndex.insert(m_segments[i].ref(), int(i));
    return m_refIndex.value(ref, -1);
}

int XliffDocument::unitOf(const SegmentRef& ref) const {
    const int i = _indexOf(ref);
    // unitOf and findSegment share the index, so a ref gives the same position in m_segments and
    // in m_segmentUnit.
    return i < 0 ? -1 : m_segmentUnit[size_t(i)];
}

Segment* XliffDocument::findSegment(const SegmentRef& ref) {
    const int i = _indexOf(ref);
    return i < 0 ? nullptr : &m_segments[size_t(i)];
}

int XliffDocument::translatedCount() const {
    int n = 0;
    for (const auto& s : m_segments)
        if (countsAsTranslated(s.state())) ++n;
    return n;
}

double XliffDocument::progress() const {
    // For example, 3 translated segments out of 4 gives 0.75.
    return m_segments.empty() ? 0.0 : double(translatedCount()) / double(m_segments.size());
}

std::vector<const Segment*> XliffDocument::changedSegments() const {
    std::vector<const Segment*> out;
    for (const auto& s : m_segments)
        if (s.isChanged()) out.push_back(&s);
    return out;
}

void XliffDocument::markSaved() {
    for (auto& s : m_segments) s.setChangeCount(0);
}

}  // namespace lumo
