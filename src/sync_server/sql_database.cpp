#include "sync_server/sql_database.h"

#include "sync_server/sql_engines.h"

#include <charconv>
#include <regex>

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
    static const std::regex password(R"(^(postgres(?:ql)?://[^:/@]*):[^@]*@)");
    return std::regex_replace(text, password, "$1:***@");
}

std::unique_ptr<SqlConnection> openConnection(const DatabaseLocation& location) {
    return location.isPostgres() ? openPostgresConnection(location.text) : openSqliteConnection(location.text);
}

ConnectionPool::ConnectionPool(DatabaseLocation location, std::size_t size)
    : m_location(std::move(location)), m_size(std::max<std::size_t>(size, 1)) {}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool::Lease::~Lease() {
    if (m_connection) m_pool->release(std::move(m_connection));
}

ConnectionPool::Lease ConnectionPool::acquire() {
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [this] { return !m_idle.empty() || m_open < m_size; });
    if (!m_idle.empty()) {
        std::unique_ptr<SqlConnection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(*this, std::move(connection));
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
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(connection));
    }
    m_freed.notify_one();
}

}  // namespace lumo::server
