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

}  // namespace lumo
