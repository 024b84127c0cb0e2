// SqlConnection over SQLite (SQLiteCpp). "$1" is an SQLite parameter name of
// its own, so statements bind by name and need no rewriting.

#include "sync_server/sql_engines.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace lumo::server {

namespace {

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
            SQLite::Statement statement(m_db, std::string(sql));
            for (std::size_t i = 0; i < params.size(); ++i) {
                const std::string name = "$" + std::to_string(i + 1);
                const int index = statement.getIndex(name.c_str());
                if (index == 0) continue;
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
