#pragma once
// Times as packages write them and as the project databases are read back:
// ISO-8601 with milliseconds, followed by microseconds when those are not
// zero. The databases write UTC through db::currentTimestampText.

#include <QDateTime>
#include <QString>

namespace lumo {

// Now in local time without a zone suffix.
QString localTimestamp();
// A stored time; invalid for text that is not ISO-8601.
QDateTime parseTimestamp(const QString& text);

}  // namespace lumo
