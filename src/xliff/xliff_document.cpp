#include "xliff/xliff_document.h"

namespace lumo {

QString XliffDiagnostic::toString() const {
    QString s = QStringLiteral("[XliffSeverity.") +
                (severity == XliffSeverity::error ? QStringLiteral("error") : QStringLiteral("warning")) + u'/' +
                code + QStringLiteral("] ") + message;
    if (unitId) {
        s += QStringLiteral(" (unit ") + *unitId;
        if (mid) s += QStringLiteral(", mid ") + *mid;
        s += u')';
    }
    return s;
}

Segment* XliffDocument::findSegment(const SegmentRef& ref) {
    // Bindings and segments are built together; the ordinal is the position.
    if (!m_bindings.contains(ref)) return nullptr;
    for (auto& s : m_segments)
        if (s.ref() == ref) return &s;
    return nullptr;
}

int XliffDocument::translatedCount() const {
    int n = 0;
    for (const auto& s : m_segments)
        if (countsAsTranslated(s.state())) ++n;
    return n;
}

double XliffDocument::progress() const {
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
