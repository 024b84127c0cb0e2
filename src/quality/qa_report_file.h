#pragma once
// The Markdown QA report the editor offers to save: UTF-8, every line ended
// by a line feed, numbers in ASCII digits.

#include "quality/qa_models.h"

#include <QByteArray>
#include <QString>
#include <chrono>

namespace lumo {

// The report as written at `now` (shown in local time, with microseconds
// when they are not zero).
QByteArray qaReportMarkdown(const QaReport& report, std::chrono::system_clock::time_point now);

// The name offered for saving: the display name without its extension,
// then "-qa.md".
QString qaReportFileName(const QString& documentDisplayName);

}  // namespace lumo
