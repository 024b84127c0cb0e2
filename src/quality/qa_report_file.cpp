/*
 * Builds the Markdown QA report and the name offered for saving it. The header gives the
 * timestamp, the number of segments checked and the counts per severity. After it comes one block
 * per segment with issues, each issue on its own line. The text is built as a QString, with a line
 * feed after every line, and returned as UTF-8.
 */
#include "quality/qa_report_file.h"

#include "domain/messages.h"

#include <QDateTime>

namespace lumo {

namespace {

// "2024-03-05 14:07:09.123", then three more digits when the microseconds
// within the millisecond are not zero.
QString reportTimestamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    // Rounds toward negative infinity so the leftover stays in 0..999 before the epoch too. For
    // example, -1500 µs gives -2 ms and 500 extra µs.
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const qint64 extraMicros = micros - millis * 1000;
    QString text = QDateTime::fromMSecsSinceEpoch(millis).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The leftover is zero-padded to three digits, so 7 µs adds "007" after the milliseconds.
    if (extraMicros != 0) text += QStringLiteral("%1").arg(extraMicros, 3, 10, QChar(u'0'));
    return text;
}

}  // namespace

QByteArray qaReportMarkdown(const QaReport& report, std::chrono::system_clock::time_point now) {
    QString text;
    const auto line = [&text](const QString& content) { text += content + u'\n'; };
    line(messages::qaReportHeading());
    line({});
    line(messages::qaReportDate(reportTimestamp(now)));
    line(messages::qaReportChecked(static_cast<int>(report.results.size())));
    line(messages::qaReportCounts(report.errorCount(), report.warningCount(), report.infoCount()));
    line({});
    for (const QaSegmentResult* result : report.withIssues()) {
        // Segments are numbered from one in the report, while the index is zero-based.
        line(messages::qaReportSegment(result->index + 1));
        for (const QaIssue& issue : result->issues)
            line(QStringLiteral("- `%1` (%2): ").arg(issue.code, severityName(issue.severity)) + issue.message);
        line({});
    }
    return text.toUtf8();
}

QString qaReportFileName(const QString& documentDisplayName) {
    const qsizetype dot = documentDisplayName.lastIndexOf(u'.');
    // A dot at position 0 does not count as an extension, so ".notes" becomes ".notes-qa.md".
    // "a.b.docx" becomes "a.b-qa.md".
    const QString base = dot > 0 ? documentDisplayName.left(dot) : documentDisplayName;
    return base + QStringLiteral("-qa.md");
}

}  // namespace lumo
