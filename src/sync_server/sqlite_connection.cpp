// SqlConnection over SQLite (SQLiteCpp). A statement's "$1", "$2" … become
// SQLite's numbered parameters "?1", "?2" …, bound by number: a push's long
// statements have thousands, and a lookup by name would scan them all for
// each one.

#include "sync_server/sql_engines.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <cctype>
#include <sqlite3.h>

namespace lumo::server {

namespace {

// The statement with every $N outside quotes written ?N.
std::string numberedParameters(std::string_view sql) {
    std::string out(sql);
    char quote = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and reopens: the same to this scan
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '$' && i + 1 < out.size() && std::isdigit(static_cast<unsigned char>(out[i + 1]))) {
            out[i] = '?';
        }
    }
    return out;
}

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path) try
        : m_db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
        m_db.setBusyTimeout(10000);
        sqlite3_db_config(m_db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        m_db.exec("PRAGMA journal_mode = WAL");
        m_db.exec("PRAGMA synchronous = FULL");
        m_db.exec("PRAGMA foreign_keys = ON");
        m_db.exec("PRAGMA trusted_schema = OFF");
    } catch (const SQLite::Exception& e) {
        throw DatabaseError("cannot open the database " + path + ": " + e.what());
    }

    SqlRows query(std::string_view sql, const SqlParams& params) override {
        try {
            SQLite::Statement statement(m_db, numberedParameters(sql));
            // ?N is parameter N; those past the highest the statement names are not in it.
            const std::size_t named = std::size_t(statement.getBindParameterCount());
            for (std::size_t i = 0; i < std::min(params.size(), named); ++i) {
                const int index = int(i + 1);
                std::visit(
                    [&](const auto& value) {
                        using T = std::decay_t<decltype(value)>;
                        if constexpr (std::is_same_v<T, std::nullptr_t>) statement.bind(index);
                        else if constexpr (std::is_same_v<T, std::int64_t>) statement.bind(index, value);
                        else statement.bindNoCopy(index, value);
                    },
                    params[i]);
            }
            SqlRows rows;
            const int columns = statement.getColumnCount();
            while (statement.executeStep()) {
                std::vector<std::optional<std::string>> row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c) {
                    const SQLite::Column column = statement.getColumn(c);
                    if (column.isNull()) row.emplace_back();
                    else row.emplace_back(column.getString());
                }
                rows.emplace_back(std::move(row));
            }
            return rows;
        } catch (const SQLite::Exception& e) {
            throw DatabaseError(std::string("database: ") + e.what());
        }
    }

    void script(std::string_view sql) override { run(std::string(sql)); }
    void begin() override { run("BEGIN IMMEDIATE"); }
    void commit() override { run("COMMIT"); }
    void rollback() override { run("ROLLBACK"); }
    std::string engine() const override { return "sqlite"; }
    // A file does not go away under an open connection.
    bool usable() override { return true; }

private:
    void run(const std::string& sql) {
        try {
            m_db.exec(sql);
        } catch (const SQLite::Exception& e) {
            throw DatabaseError(std::string("database: ") + e.what());
        }
    }

    SQLite::Database m_db;
};

}  // namespace

std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

}  // namespace lumo::server
