#include "sync_server/sql_database.h"

#include "sync_server/sql_engines.h"

#include <charconv>
#include <regex>
#include <utility>

namespace lumo::server {

const std::string& SqlRow::text(std::size_t column) const {
    static const std::string empty;
    const std::optional<std::string>& value = m_columns.at(column);
    return value ? *value : empty;
}

std::int64_t SqlRow::integer(std::size_t column) const {
    const std::optional<std::string>& value = m_columns.at(column);
    if (!value) return 0;
    std::int64_t out = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), out);
    if (error != std::errc() || end != value->data() + value->size())
        throw DatabaseError("column " + std::to_string(column) + " is not an integer");
    return out;
}

SqlTransaction::~SqlTransaction() {
    if (!m_open) return;
    try {
        m_connection.rollback();
    } catch (const DatabaseError&) {
        // The connection already lost the transaction; nothing was committed.
    }
}

void SqlTransaction::commit() {
    m_open = false;
    m_connection.commit();
}

bool DatabaseLocation::isPostgres() const {
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

std::string DatabaseLocation::display() const {
    if (!isPostgres()) return text;
    static const std::regex userPassword(R"(^(postgres(?:ql)?://[^:/@]*):[^@]*@)");
    static const std::regex passwordParameter(R"(([?&]password=)[^&]*)");
    return std::regex_replace(std::regex_replace(text, userPassword, "$1:***@"), passwordParameter, "$1***");
}

std::unique_ptr<SqlConnection> openConnection(const DatabaseLocation& location) {
    return location.isPostgres() ? openPostgresConnection(location.text, location.password)
                                 : openSqliteConnection(location.text);
}

ConnectionPool::ConnectionPool(DatabaseLocation location, std::size_t size)
    : m_location(std::move(location)), m_size(std::max<std::size_t>(size, 1)) {}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool::Lease::~Lease() {
    if (m_connection) m_pool->release(std::move(m_connection));
}

std::unique_ptr<SqlConnection> ConnectionPool::takeIdle(std::unique_lock<std::mutex>& lock) {
    while (!m_idle.empty()) {
        std::unique_ptr<SqlConnection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        if (connection->usable()) return connection;
        --m_open;
        // Closing may wait on the network; not while others wait for the pool.
        lock.unlock();
        connection.reset();
        lock.lock();
    }
    return nullptr;
}

ConnectionPool::Lease ConnectionPool::acquire() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_freed.wait(lock, [this] { return !m_idle.empty() || m_open < m_size; });
        if (std::unique_ptr<SqlConnection> connection = takeIdle(lock)) return Lease(*this, std::move(connection));
        if (m_open < m_size) break;
    }
    ++m_open;
    lock.unlock();
    try {
        return Lease(*this, openConnection(m_location));
    } catch (...) {
        lock.lock();
        --m_open;
        m_freed.notify_one();
        throw;
    }
}

void ConnectionPool::release(std::unique_ptr<SqlConnection> connection) {
    if (connection->usable()) {
        {
            std::lock_guard lock(m_mutex);
            m_idle.push_back(std::move(connection));
        }
        m_freed.notify_one();
        return;
    }
    // The idle connections lead to the same server, which most likely
    // restarted: they go too, so the request that met the broken one runs
    // again on a new connection.
    std::vector<std::unique_ptr<SqlConnection>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped = std::exchange(m_idle, {});
        m_open -= dropped.size() + 1;
    }
    m_freed.notify_all();
}

}  // namespace lumo::server
