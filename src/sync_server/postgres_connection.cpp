// SqlConnection over PostgreSQL (libpqxx). Values travel as text parameters
// and PostgreSQL types them from the statement.

#include "sync_server/sql_engines.h"

#include <cctype>
#include <poll.h>
#include <type_traits>
#include <pqxx/pqxx>

namespace lumo::server {

namespace {

// A statement that only reads, which may run again after a broken connection.
bool onlyReads(std::string_view sql) {
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && sql.substr(start, 7) == "SELECT ";
}

// The URL with the password as one more parameter, percent-encoded.
std::string withPassword(const std::string& url, const std::string& password) {
    if (password.empty()) return url;
    std::string out = url + (url.find('?') == std::string::npos ? "?password=" : "&password=");
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : password) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

class PostgresConnection final : public SqlConnection {
public:
    PostgresConnection(const std::string& url, const std::string& password) try
        : m_connection(withPassword(url, password)) {
    } catch (const pqxx::broken_connection& e) {
        throw DatabaseUnavailable("cannot connect to the database " + DatabaseLocation(url).display() + ": " + e.what(), true);
    } catch (const std::exception& e) {
        throw DatabaseError("cannot connect to the database " + DatabaseLocation(url).display() + ": " + e.what());
    }

    SqlRows query(std::string_view sql, const SqlParams& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const SqlValue& param : params) {
            if (std::holds_alternative<std::nullptr_t>(param)) texts.emplace_back();
            else if (const auto* number = std::get_if<std::int64_t>(&param)) texts.push_back(std::to_string(*number));
            else texts.push_back(std::get<std::string>(param));
        }
        for (std::size_t i = 0; i < params.size(); ++i)
            values.push_back(std::holds_alternative<std::nullptr_t>(params[i]) ? nullptr : texts[i].c_str());
        return guarded(onlyReads(sql), [&](pqxx::transaction_base& work) {
            const pqxx::result result = work.exec_params(std::string(sql), pqxx::prepare::make_dynamic_params(values));
            SqlRows rows;
            rows.reserve(result.size());
            for (const pqxx::row& row : result) {
                std::vector<std::optional<std::string>> columns;
                columns.reserve(row.size());
                for (const pqxx::field& field : row) {
                    if (field.is_null()) columns.emplace_back();
                    else columns.emplace_back(std::string(field.c_str(), field.size()));
                }
                rows.emplace_back(std::move(columns));
            }
            return rows;
        });
    }

    void script(std::string_view sql) override {
        guarded(false, [&](pqxx::transaction_base& work) {
            work.exec(std::string(sql));
            return SqlRows{};
        });
    }

    void begin() override {
        translated(true, [&] { m_work = std::make_unique<pqxx::work>(m_connection); });
    }
    void commit() override {
        std::unique_ptr<pqxx::work> work = std::move(m_work);
        // A commit cut off may have been done or not: never "nothing written".
        translated(false, [&] {
            if (work) work->commit();
        });
    }
    void rollback() override {
        std::unique_ptr<pqxx::work> work = std::move(m_work);
        translated(true, [&] {
            if (work) work->abort();
        });
    }
    std::string engine() const override { return "postgresql"; }

    // An idle connection hears nothing unasked, except its server's last
    // words (a restart's "terminating connection") and the end of it.
    bool usable() override {
        if (m_broken || !m_connection.is_open()) return false;
        pollfd socket{m_connection.sock(), POLLIN, 0};
        return socket.fd >= 0 && ::poll(&socket, 1, 0) == 0;
    }

private:
    // Runs the call with libpqxx's failures as DatabaseError; a broken
    // connection as DatabaseUnavailable, `nothingWritten` when the call was
    // a read or ran in a transaction that is not committed.
    template <typename F>
    std::invoke_result_t<F> translated(bool onlyRead, F&& call) {
        try {
            return call();
        } catch (const pqxx::broken_connection& e) {
            m_broken = true;
            throw DatabaseUnavailable(std::string("database: ") + e.what(), onlyRead || m_work);
        } catch (const pqxx::in_doubt_error& e) {
            m_broken = true;
            throw DatabaseUnavailable(std::string("database: ") + e.what(), false);
        } catch (const std::exception& e) {
            throw DatabaseError(std::string("database: ") + e.what());
        }
    }

    // Runs in the open transaction, or alone when none is open.
    template <typename F>
    SqlRows guarded(bool onlyRead, F&& run) {
        return translated(onlyRead, [&] {
            if (m_work) return run(*m_work);
            pqxx::nontransaction alone(m_connection);
            return run(alone);
        });
    }

    pqxx::connection m_connection;
    std::unique_ptr<pqxx::work> m_work;
    bool m_broken = false;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgresConnection(const std::string& url, const std::string& password) {
    return std::make_unique<PostgresConnection>(url, password);
}

}  // namespace lumo::server
