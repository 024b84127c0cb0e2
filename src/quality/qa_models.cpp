/*
 * Implements the QA report's summaries: severity names, per-segment fixability and worst severity,
 * and document-wide counts. The counts walk every result's issues. Because error has the lowest
 * enum value, taking the minimum finds the most severe severity.
 */
#include "quality/qa_models.h"

#include <algorithm>

namespace lumo {

QString severityName(QaSeverity severity) {
    switch (severity) {
        case QaSeverity::error: return QStringLiteral("error");
        case QaSeverity::warning: return QStringLiteral("warning");
        // Breaking out rather than returning here means any value outside the three named ones
        // also falls through to "info".
        case QaSeverity::info: break;
    }
    return QStringLiteral("info");
}

QString QaIssue::toString() const { return u'[' + code + QStringLiteral("] ") + message; }

bool QaSegmentResult::isFixable() const {
    return std::any_of(issues.begin(), issues.end(), [](const QaIssue& i) { return i.fix.has_value(); });
}

QaSeverity QaSegmentResult::worst() const {
    QaSeverity worst = QaSeverity::info;
    // A lower enum value is more severe. For example, a segment with info, error and warning
    // issues ends at error (0).
    for (const QaIssue& issue : issues) worst = std::min(worst, issue.severity);
    return worst;
}

// Counts issues, not segments: one segment with two errors adds 2.
int QaReport::countOf(QaSeverity severity) const {
    int count = 0;
    for (const QaSegmentResult& r : results)
        count += static_cast<int>(std::count_if(r.issues.begin(), r.issues.end(),
                                                [severity](const QaIssue& i) { return i.severity == severity; }));
    return count;
}

int QaReport::issueCount() const {
    int count = 0;
    for (const QaSegmentResult& r : results) count += static_cast<int>(r.issues.size());
    return count;
}

std::vector<const QaSegmentResult*> QaReport::withIssues() const {
    std::vector<const QaSegmentResult*> out;
    for (const QaSegmentResult& r : results)
        if (r.hasIssues()) out.push_back(&r);
    return out;
}

// Counts segments with at least one issue carrying a fix, however many such issues each has.
int QaReport::fixableCount() const {
    return static_cast<int>(std::count_if(results.begin(), results.end(),
                                          [](const QaSegmentResult& r) { return r.isFixable(); }));
}

}  // namespace lumo
