/*
 * Produces the local wall-clock timestamps stored in project data, with milliseconds plus three
 * more microsecond digits when those are nonzero, and parses stored text back as ISO-8601.
 */
#include "projects/stored_time.h"

#include <chrono>

namespace lumo {

// Now in local time without a zone suffix.
QString localTimestamp() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    QString text = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // For a time 12.345678 s into a minute, zzz prints 345 and the remainder 678 is appended; a
    // remainder of 5 is written "005", and a remainder of 0 adds nothing.
    if (const qint64 extra = micros % 1000) text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

QDateTime parseTimestamp(const QString& text) { return QDateTime::fromString(text, Qt::ISODateWithMs); }

}  // namespace lumo
