#pragma once
// What a QA run produces: findings per segment and the report over a document.
// All values are immutable once built.

#include "domain/segment.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumo {

// In ranking order, most severe first.
enum class QaSeverity { error = 0, warning = 1, info = 2 };

// "error", "warning" or "info".
QString severityName(QaSeverity severity);

struct QaIssue {
    QString code;
    QaSeverity severity;
    QString message;  // Persian, ready to show
    // The whole target as corrected by every automatic fix; present only for
    // fixable rules and only when the fixes change the target.
    std::optional<QString> fix;

    // "[code] message"
    QString toString() const;
};

struct QaSegmentResult {
    SegmentRef ref;
    int index = 0;  // zero-based position in the document
    std::vector<QaIssue> issues;  // in rule order

    bool hasIssues() const { return !issues.empty(); }
    bool isFixable() const;
    // The most severe severity among the issues; info when there is none.
    QaSeverity worst() const;
};

struct QaReport {
    std::vector<QaSegmentResult> results;  // one per checked segment, document order

    int errorCount() const { return countOf(QaSeverity::error); }
    int warningCount() const { return countOf(QaSeverity::warning); }
    int infoCount() const { return countOf(QaSeverity::info); }
    int issueCount() const;
    bool isClean() const { return issueCount() == 0; }
    std::vector<const QaSegmentResult*> withIssues() const;
    // Segments (not issues) that have at least one fix.
    int fixableCount() const;

private:
    int countOf(QaSeverity severity) const;
};

}  // namespace lumo
