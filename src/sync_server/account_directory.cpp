// The administrator's view of the accounts.

#include "sync_server/account_records.h"
#include "sync_server/server_secrets.h"

#include <algorithm>
#include <tuple>

namespace lumo::server {

std::vector<AccountView> AccountDirectory::list() {
    ConnectionPool::Lease connection = m_pool.acquire();
    std::vector<AccountView> out;
    for (const SqlRow& row : connection->query(std::string("SELECT ") + kAccountColumns + " FROM accounts a"))
        out.push_back(accountFrom(row));
    for (const SqlRow& row : connection->query("SELECT id, email, created_at FROM registrations WHERE created_at > $1",
                                               {m_clock() - m_registrationLifetime}))
        out.push_back({row.text(0), row.text(1), false, false, row.integer(2)});
    std::sort(out.begin(), out.end(), [](const AccountView& a, const AccountView& b) {
        return std::tie(a.email, a.createdAt, a.id) < std::tie(b.email, b.createdAt, b.id);
    });
    return out;
}

AccountView AccountDirectory::add(const std::string& rawEmail, const std::string& passphrase) {
    const std::string email = normalisedEmail(rawEmail);
    checkPassphrase(passphrase);
    const std::string hash = hashPassphrase(passphrase, m_cost);
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    if (accountByEmail(*connection, email)) throw ApiError(409, "email already registered");
    const AccountView account{newId(), email, true, false, m_clock()};
    connection->query(
        "INSERT INTO accounts (id, email, passphrase_hash, email_verified, disabled, created_at) "
        "VALUES ($1, $2, $3, 1, 0, $4)",
        {account.id, email, hash, account.createdAt});
    connection->query("DELETE FROM mailed_codes WHERE email = $1 AND purpose = 'confirm'", {email});
    connection->query("DELETE FROM registrations WHERE email = $1", {email});
    transaction.commit();
    return account;
}

bool AccountDirectory::markVerified(const std::string& rawEmail) {
    const std::string email = normalisedEmail(rawEmail);
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    if (accountByEmail(*connection, email)) return true;
    const SqlRows newest = connection->query(
        "SELECT id FROM registrations WHERE email = $1 AND created_at > $2 ORDER BY created_at DESC, id LIMIT 1",
        {email, m_clock() - m_registrationLifetime});
    const bool confirmed = !newest.empty() && confirmRegistration(*connection, newest.front().text(0));
    transaction.commit();
    return confirmed;
}

bool AccountDirectory::disable(const std::string& email) {
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    const SqlRows rows =
        connection->query("UPDATE accounts SET disabled = 1 WHERE email = $1 RETURNING id", {normalisedEmail(email)});
    if (!rows.empty())
        connection->query("UPDATE token_families SET revoked = 1 WHERE account_id = $1", {rows.front().text(0)});
    transaction.commit();
    return !rows.empty();
}

bool AccountDirectory::enable(const std::string& email) {
    return !m_pool.acquire()
                ->query("UPDATE accounts SET disabled = 0 WHERE email = $1 RETURNING id", {normalisedEmail(email)})
                .empty();
}

std::optional<std::size_t> AccountDirectory::remove(const std::string& rawEmail, bool withProjects) {
    const std::string email = normalisedEmail(rawEmail);
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    const std::optional<AccountView> account = accountByEmail(*connection, email);
    if (!account) return std::nullopt;
    const std::size_t owned =
        connection->query("SELECT id FROM projects WHERE owner_id = $1", {account->id}).size();
    if (owned && !withProjects)
        throw ApiError(409, email + " owns " + std::to_string(owned) +
                                " project(s): give --with-projects to remove them too, or disable the account to keep them");
    // Units and memberships go with their projects; tokens, addresses and
    // memberships with the account.
    connection->query("DELETE FROM projects WHERE owner_id = $1", {account->id});
    connection->query("DELETE FROM mailed_codes WHERE holder = $1", {account->id});
    connection->query("DELETE FROM accounts WHERE id = $1", {account->id});
    transaction.commit();
    return owned;
}

}  // namespace lumo::server
