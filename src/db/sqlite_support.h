#pragma once
// SQLite plumbing shared by the memory and the glossary stores: opening a store
// file, the stored timestamp text, entry ids and the translation of SQLite
// failures into the product's errors. Header-only, so the glossary library
// builds without linking the memory library.

#include "domain/errors.h"
#include "domain/messages.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <optional>
#include <sqlite3.h>

namespace lumo::db {

// UTC ISO 8601 with milliseconds, three more microsecond digits only when they
// are not zero, and a trailing "Z": "2024-05-01T09:30:00.125Z",
// "2024-05-01T09:30:00.125250Z".
inline QString timestampText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const sys_time<microseconds> at = floor<microseconds>(time);
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<microseconds> clock{at - day};
    const long long micros = clock.subseconds().count();
    char text[32];
    int n = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03lld", int(date.year()),
                          unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                          int(clock.minutes().count()), int(clock.seconds().count()), micros / 1000);
    if (micros % 1000 != 0) n += std::snprintf(text + n, sizeof text - size_t(n), "%03lld", micros % 1000);
    text[n++] = 'Z';
    return QString::fromLatin1(text, n);
}

inline QString currentTimestampText() { return timestampText(std::chrono::system_clock::now()); }

// Reads timestamp text back (to millisecond precision). Raises FormatError for
// anything else, naming the value.
inline QDateTime parseTimestampText(const QString& text) {
    const auto fail = [&]() -> QDateTime { throw FormatError(messages::timestampMalformed(text)); };
    const qsizetype n = text.size();
    if ((n != 24 && n != 27) || !text.endsWith(u'Z')) return fail();
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.ddd";
    for (qsizetype i = 0; i < n - 1; ++i) {
        const char want = i < 23 ? kShape[i] : 'd';
        const QChar c = text[i];
        if (want == 'd' ? !(c >= u'0' && c <= u'9') : c != QLatin1Char(want)) return fail();
    }
    const auto num = [&](int from, int len) { return QStringView(text).mid(from, len).toInt(); };
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    const QTime time(num(11, 2), num(14, 2), num(17, 2), num(20, 3));
    if (!date.isValid() || !time.isValid()) return fail();
    return QDateTime(date, time, Qt::UTC);
}

// A random version-4 UUID in its canonical 36-character lower-case form.
inline QString newEntryId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The product's error for a failed database call: a busy or locked file gets
// the Persian explanation, anything else the file name and SQLite's reason.
inline IoError databaseError(const QString& path, const SQLite::Exception& e) {
    const int code = e.getErrorCode() & 0xff;
    const QString name = QFileInfo(path).fileName();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return IoError(messages::databaseLocked(name));
    return IoError(messages::databaseFailed(name, QString::fromUtf8(e.what())));
}

// Runs work, turning SQLite failures into databaseError(path, ...).
template <typename Work>
auto guarded(const QString& path, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const SQLite::Exception& e) {
        throw databaseError(path, e);
    }
}

// Creates the parent folder (with any missing ancestors), opens or creates the
// database and switches it to write-ahead logging. Raises IoError.
// extraFlags are added to the open flags (SQLite::OPEN_NOMUTEX for a
// connection never used by two threads at once).
inline std::unique_ptr<SQLite::Database> openStoreDatabase(const QString& path, int extraFlags = 0) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw IoError(messages::folderNotCreated(QDir::toNativeSeparators(folder)));
    return guarded(path, [&] {
        auto database = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | extraFlags);
        database->exec("PRAGMA journal_mode=WAL");
        return database;
    });
}

// Text of a column that may hold NULL: absent for NULL.
inline std::optional<QString> optionalText(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return QString::fromUtf8(column.getText());
}
inline QString requiredText(const SQLite::Column& column) { return QString::fromUtf8(column.getText()); }

// The names of a table's columns, in order: what a store checks before it
// adds a column that older databases lack.
inline QStringList columnNames(SQLite::Database& db, const std::string& table) {
    SQLite::Statement info(db, "PRAGMA table_info(" + table + ")");
    QStringList names;
    while (info.executeStep()) names << requiredText(info.getColumn("name"));
    return names;
}

// Binds values to the parameters 1, 2, ... of a statement: texts as UTF-8,
// absent optional texts as NULL, integers as integers.
inline void bindValue(SQLite::Statement& s, int index, const QString& v) { s.bind(index, v.toStdString()); }
inline void bindValue(SQLite::Statement& s, int index, const std::optional<QString>& v) {
    if (v) bindValue(s, index, *v);
    else s.bind(index);
}
inline void bindValue(SQLite::Statement& s, int index, qint64 v) { s.bind(index, static_cast<int64_t>(v)); }
inline void bindValue(SQLite::Statement& s, int index, int v) { s.bind(index, v); }
// Binds UTF-8 text without copying it: the bytes must stay as they are until
// the statement is reset. For rows written by the hundred thousand, where
// bind()'s copy of every text shows.
inline void bindUtf8(SQLite::Statement& s, int index, const std::string& utf8) { s.bindNoCopy(index, utf8); }
inline void bindUtf8(SQLite::Statement& s, int index, const std::optional<std::string>& utf8) {
    if (utf8) bindUtf8(s, index, *utf8);
    else s.bind(index);
}

template <typename... Values>
void bindAll(SQLite::Statement& s, const Values&... values) {
    int index = 0;
    (bindValue(s, ++index, values), ...);
}

// Prepared statements kept for the life of a connection, so hot paths do not
// compile their SQL again. The cache must not outlive the database.
class StatementCache {
public:
    explicit StatementCache(SQLite::Database& db) : m_db(db) {}

    // The statement for sql, reset and with its bindings cleared.
    SQLite::Statement& operator()(const std::string& sql) {
        auto& slot = m_statements[sql];
        if (!slot) {
            slot = std::make_unique<SQLite::Statement>(m_db, sql);
        } else {
            slot->tryReset();  // a failed last run reports its error again here; that error is old news
            slot->clearBindings();
        }
        return *slot;
    }
    // Ends every statement's current run (after a failure, so none keeps a read open).
    void resetAll() {
        for (auto& [sql, statement] : m_statements) statement->tryReset();
    }
    SQLite::Database& database() { return m_db; }

private:
    SQLite::Database& m_db;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
};

}  // namespace lumo::db
