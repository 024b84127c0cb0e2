/*
 * Tests the Markdown QA report and its file name. qaReportMarkdown writes a heading and a summary
 * of date, checked segment count and per-severity counts. After that comes one section per segment
 * that has issues, each listing code, severity name and message. localTime builds the timestamp
 * from a local ISO string plus extra microseconds, so the printed precision can be pinned.
 * qaReportFileName derives the report's name from the input file name.
 */
#include "quality/qa_report_file.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

// The ISO text has no offset, so QDateTime reads it as local time, and the expected output does
// not depend on the time zone. Microseconds are added afterwards because QDateTime holds only
// milliseconds.
std::chrono::system_clock::time_point localTime(const char* text, int extraMicros) {
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(t.toMSecsSinceEpoch()) +
                                                 std::chrono::microseconds(extraMicros));
}

}  // namespace

TEST(QaReportFileTest, CleanReportHoldsOnlyTheSummary) {
    QaReport report;
    // A result with no issues still counts as checked but gets no section.
    report.results.push_back({SegmentRef{"f", "u1", std::nullopt}, 0, {}});
    // With zero extra microseconds the date shows three fractional digits.
    EXPECT_EQ(QString::fromUtf8(qaReportMarkdown(report, localTime("2024-03-05T14:07:09.120", 0))),
              QStringLiteral("# گزارش کنترل کیفیت\n"
                             "\n"
                             "- تاریخ: 2024-03-05 14:07:09.120\n"
                             "- سگمنت\u200cهای بررسی\u200cشده: 1\n"
                             "- خطا: 0 · هشدار: 0 · اطلاع: 0\n"
                             "\n"));
}

TEST(QaReportFileTest, SegmentsWithIssuesListSeverityNamesAndMessages) {
    QaReport report;
    report.results.push_back({SegmentRef{"f", "u1", std::nullopt}, 0, {}});
    // A section's title is the result's index plus one: index 1 gives "2" and index 11 gives "12".
    // The fix field is not printed.
    report.results.push_back({SegmentRef{"f", "u2", std::nullopt},
                              1,
                              {{"empty", QaSeverity::error, QStringLiteral("سگمنت ترجمه نشده است."), {}}}});
    report.results.push_back({SegmentRef{"f", "u3", std::nullopt},
                              11,
                              {{"numbers", QaSeverity::warning, QStringLiteral("م۱"), {}},
                               {"spacing", QaSeverity::info, QStringLiteral("م۲"), QStringLiteral("x")}}});
    const QString text = QString::fromUtf8(qaReportMarkdown(report, localTime("2024-12-31T23:59:59.005", 42)));
    // 5 ms plus 42 extra microseconds prints as six fractional digits, .005042.
    EXPECT_TRUE(text.contains(QStringLiteral("- تاریخ: 2024-12-31 23:59:59.005042\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("- سگمنت\u200cهای بررسی\u200cشده: 3\n"
                                             "- خطا: 1 · هشدار: 1 · اطلاع: 1\n"
                                             "\n"
                                             "## سگمنت 2\n"
                                             "- `empty` (error): سگمنت ترجمه نشده است.\n"
                                             "\n"
                                             "## سگمنت 12\n"
                                             "- `numbers` (warning): م۱\n"
                                             "- `spacing` (info): م۲\n"
                                             "\n")))
        << text.toStdString();
}

TEST(QaReportFileTest, FileNameDropsTheExtension) {
    // Only the last extension is replaced, so "manual.en.xlf" keeps ".en". A name without an
    // extension just gets "-qa.md" appended.
    EXPECT_EQ(qaReportFileName(QStringLiteral("manual.en.xlf")), QStringLiteral("manual.en-qa.md"));
    EXPECT_EQ(qaReportFileName(QStringLiteral("notes")), QStringLiteral("notes-qa.md"));
}
