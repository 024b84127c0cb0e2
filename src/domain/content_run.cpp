#include "domain/content_run.h"

#include <algorithm>

namespace lumo {

QString TextRun::toString() const {
    return QStringLiteral("TextRun(%1 chars)").arg(m_text.size());
}

QString InlineRun::attribute(const QString& name) const {
    for (const auto& a : m_attributes)
        if (a.name == name) return a.value;
    return {};
}

QString InlineRun::plainText() const { return lumo::plainText(m_children); }

QString InlineRun::toString() const {
    return QStringLiteral("InlineRun(%1, %2 attrs)").arg(m_tag).arg(m_attributes.size());
}

RunPtr makeText(QString text) { return std::make_shared<TextRun>(std::move(text)); }

RunPtr makeInline(QString tag, AttributeList attributes, RunList children, bool selfClosing) {
    return std::make_shared<InlineRun>(std::move(tag), std::move(attributes), std::move(children),
                                       selfClosing);
}

QString plainText(const RunList& runs) {
    if (runs.size() == 1) return runs.front()->plainText();
    QString out;
    for (const auto& r : runs) out += r->plainText();
    return out;
}

bool hasContent(const RunList& runs) {
    for (const auto& r : runs) {
        if (r->isInline()) return true;
        if (!static_cast<const TextRun&>(*r).text().trimmed().isEmpty()) return true;
    }
    return false;
}

bool hasTopLevelTag(const RunList& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const RunPtr& r) { return r->isInline(); });
}

bool sameRuns(const RunList& a, const RunList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RunPtr& x, const RunPtr& y) {
        if (x == y) return true;
        if (x->kind() != y->kind()) return false;
        if (x->isText()) return static_cast<const TextRun&>(*x).text() == static_cast<const TextRun&>(*y).text();
        const auto& p = static_cast<const InlineRun&>(*x);
        const auto& q = static_cast<const InlineRun&>(*y);
        return p.tag() == q.tag() && p.selfClosing() == q.selfClosing() && p.attributes() == q.attributes() &&
               sameRuns(p.children(), q.children());
    });
}

}  // namespace lumo
