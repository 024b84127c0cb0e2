#include "projects/stored_time.h"

#include <chrono>

namespace lumo {

namespace {

QString timestamp(Qt::TimeSpec zone) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(micros / 1000, zone);
    QString text = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (const qint64 extra = micros % 1000) text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return zone == Qt::UTC ? text + u'Z' : text;
}

}  // namespace

QString utcTimestamp() { return timestamp(Qt::UTC); }
QString localTimestamp() { return timestamp(Qt::LocalTime); }

QDateTime parseTimestamp(const QString& text) { return QDateTime::fromString(text, Qt::ISODateWithMs); }

}  // namespace lumo
