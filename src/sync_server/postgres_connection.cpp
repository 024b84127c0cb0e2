// SqlConnection over PostgreSQL (libpqxx). Values travel as text parameters
// and PostgreSQL types them from the statement.

#include "sync_server/sql_engines.h"

#include <pqxx/pqxx>

namespace lumo::server {

namespace {

class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url) try : m_connection(url) {
    } catch (const std::exception& e) {
        throw DatabaseError("cannot connect to the database " + DatabaseLocation{url}.display() + ": " + e.what());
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
        return guarded([&](pqxx::transaction_base& work) {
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
        guarded([&](pqxx::transaction_base& work) {
            work.exec(std::string(sql));
            return SqlRows{};
        });
    }

    void begin() override {
        try {
            m_work = std::make_unique<pqxx::work>(m_connection);
        } catch (const std::exception& e) {
            throw DatabaseError(std::string("database: ") + e.what());
        }
    }
    void commit() override {
        std::unique_ptr<pqxx::work> work = std::move(m_work);
        try {
            if (work) work->commit();
        } catch (const std::exception& e) {
            throw DatabaseError(std::string("database: ") + e.what());
        }
    }
    void rollback() override {
        std::unique_ptr<pqxx::work> work = std::move(m_work);
        try {
            if (work) work->abort();
        } catch (const std::exception& e) {
            throw DatabaseError(std::string("database: ") + e.what());
        }
    }
    std::string engine() const override { return "postgresql"; }

private:
    // Runs in the open transaction, or alone when none is open.
    template <typename F>
    SqlRows guarded(F&& run) {
        try {
            if (m_work) return run(*m_work);
            pqxx::nontransaction alone(m_connection);
            return run(alone);
        } catch (const std::exception& e) {
            throw DatabaseError(std::string("database: ") + e.what());
        }
    }

    pqxx::connection m_connection;
    std::unique_ptr<pqxx::work> m_work;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgresConnection(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}

}  // namespace lumo::server
