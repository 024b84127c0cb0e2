#pragma once
// Times as the project databases and packages write them: ISO-8601 with
// milliseconds, followed by microseconds when those are not zero.

#include <QDateTime>
#include <QString>

namespace lumo {

// Now in UTC with a trailing "Z", e.g. 2025-03-01T09:15:02.123456Z.
QString utcTimestamp();
// Now in local time without a zone suffix.
QString localTimestamp();
// A stored time; invalid for text that is not ISO-8601.
QDateTime parseTimestamp(const QString& text);

}  // namespace lumo
