#pragma once
// The server's one way to the database, whatever the engine: statements are
// written once, with $1, $2 … placeholders, and run unchanged on SQLite and on
// PostgreSQL. Values go in as bound parameters only, never spliced into text.
//
// Failures: DatabaseError with the engine's own message (no parameter values
// in it).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumo::server {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database server could not be reached, or the connection to it broke
// (it restarted, or went away). When nothingWritten(), the statement that
// met the failure changed nothing: it was a read, the transaction it ran in
// was not committed (the database rolls it back), or the connection could
// not be made; the work may then be done again on another connection.
class DatabaseUnavailable : public DatabaseError {
public:
    DatabaseUnavailable(const std::string& what, bool nothingWritten)
        : DatabaseError(what), m_nothingWritten(nothingWritten) {}
    bool nothingWritten() const { return m_nothingWritten; }

private:
    bool m_nothingWritten;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlParams = std::vector<SqlValue>;

// One result row; every column as text (null as none), read by position.
class SqlRow {
public:
    explicit SqlRow(std::vector<std::optional<std::string>> columns) : m_columns(std::move(columns)) {}
    bool isNull(std::size_t column) const { return !m_columns.at(column).has_value(); }
    // "" for null.
    const std::string& text(std::size_t column) const;
    // 0 for null; DatabaseError for text that is not an integer.
    std::int64_t integer(std::size_t column) const;
    bool flag(std::size_t column) const { return integer(column) != 0; }

private:
    std::vector<std::optional<std::string>> m_columns;
};

using SqlRows = std::vector<SqlRow>;

// One connection; used by one thread at a time.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Runs one statement (with RETURNING, an UPDATE gives rows too).
    virtual SqlRows query(std::string_view sql, const SqlParams& params = {}) = 0;
    // Runs statements separated by ";" with no parameters (the schema).
    virtual void script(std::string_view sql) = 0;
    // A write transaction: SQLite takes the write lock at once, so two
    // pushes never meet half way; PostgreSQL runs READ COMMITTED and the
    // statements lock the rows they need.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual std::string engine() const = 0;  // "sqlite" or "postgresql"
    // False when the connection is known to be of no more use: it broke, or
    // while idle it heard from its server, which only ends connections.
    // Cheap (no round trip); the pool asks before it hands one out again.
    virtual bool usable() = 0;
};

// Commits in commit(); rolls back when left without it.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection& connection) : m_connection(connection) { m_connection.begin(); }
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    void commit();

private:
    SqlConnection& m_connection;
    bool m_open = true;
};

// Where the data lives: a PostgreSQL connection string ("postgresql://…" or
// "postgres://…") or the path of an SQLite file.
struct DatabaseLocation {
    DatabaseLocation(std::string text, std::string password = {})
        : text(std::move(text)), password(std::move(password)) {}
    std::string text;
    // PostgreSQL's password when it comes apart from the URL (a file); empty:
    // libpq's own sources ($PGPASSWORD, ~/.pgpass, a service file) or the URL.
    std::string password;
    bool isPostgres() const;
    // The form for logs and messages: a PostgreSQL URL without its password
    // ("user:***@", "password=***").
    std::string display() const;
    // True when the URL itself carries a password, which every user of the
    // machine can read in the process list.
    bool passwordInText() const { return display() != text; }
};

// Opens a new connection. DatabaseError when the database cannot be opened.
std::unique_ptr<SqlConnection> openConnection(const DatabaseLocation& location);

// Up to `size` connections shared by the request threads; a thread waits for
// a free one. A connection that is no longer usable (its server restarted)
// is dropped when it comes back, with every idle one, or before it is handed
// out, and new ones take their places.
class ConnectionPool {
public:
    ConnectionPool(DatabaseLocation location, std::size_t size);
    ~ConnectionPool();

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> connection)
            : m_pool(&pool), m_connection(std::move(connection)) {}
        Lease(Lease&& other) noexcept = default;
        ~Lease();
        SqlConnection& operator*() const { return *m_connection; }
        SqlConnection* operator->() const { return m_connection.get(); }

    private:
        ConnectionPool* m_pool;
        std::unique_ptr<SqlConnection> m_connection;
    };

    Lease acquire();
    const DatabaseLocation& location() const { return m_location; }

private:
    void release(std::unique_ptr<SqlConnection> connection);
    // An idle connection that is still usable; none when there is none.
    std::unique_ptr<SqlConnection> takeIdle(std::unique_lock<std::mutex>& lock);

    DatabaseLocation m_location;
    std::size_t m_size;
    std::size_t m_open = 0;
    std::vector<std::unique_ptr<SqlConnection>> m_idle;
    std::mutex m_mutex;
    std::condition_variable m_freed;
};

}  // namespace lumo::server
