// The account service's sign-ins and tokens.

#include "sync_server/account_records.h"
#include "sync_server/server_secrets.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace lumo::server {

namespace {

constexpr std::int64_t kRateWindow = 5 * 60;
constexpr std::int64_t kKnownAddressLife = 365 * 24 * 3600;
// Registrations not yet confirmed whose passphrases a sign-in tries, newest first.
constexpr const char* kPendingPassphrases = "3";

}  // namespace

AccountService::AccountService(ConnectionPool& pool, Mailer& mailer, CodeKey codeKey, AccountPolicy policy,
                               ServerClock clock, LogSink log)
    : m_pool(pool), m_mailer(mailer), m_codeKey(codeKey), m_policy(policy), m_clock(std::move(clock)),
      m_log(std::move(log)) {}

void AccountService::limit(SqlConnection& connection, const char* action, const std::string& client,
                           const std::string& email, int attempts) {
    const std::int64_t now = m_clock();
    std::optional<std::int64_t> wait = m_limiter.attempt(
        connection, std::string(action) + " address " + limitedAddress(client), {attempts, kRateWindow}, now);
    if (!wait && !email.empty())
        wait = m_limiter.attempt(connection, std::string(action) + " account " + email,
                                 {std::max(1, attempts / 3), kRateWindow}, now);
    if (wait) throw ApiError(429, "too many attempts; try again later", wait);
}

IssuedSession AccountService::signIn(const std::string& rawEmail, const std::string& passphrase,
                                     const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    const std::string address = limitedAddress(client);
    ConnectionPool::Lease connection = m_pool.acquire();
    limit(*connection, "login", client, "", m_policy.authAttempts);
    const SqlRows rows = connection->query(
        std::string("SELECT ") + kAccountColumns + ", a.passphrase_hash FROM accounts a WHERE a.email = $1", {email});
    // Failures from addresses that never signed in to the account are also
    // limited per account, so many addresses cannot take turns guessing;
    // the owner's own addresses are not, so strangers cannot lock the owner out.
    const bool known = !rows.empty() && !connection->query("SELECT 1 FROM known_addresses WHERE account_id = $1 AND "
                                                           "address = $2",
                                                           {rows.front().text(0), address})
                                             .empty();
    const std::string strangersKey = "login account " + email;
    const RateRule strangers{std::max(1, m_policy.authAttempts / 3), kRateWindow};
    if (!known)
        if (const std::optional<std::int64_t> wait = m_limiter.exhausted(*connection, strangersKey, strangers, m_clock()))
            throw ApiError(429, "too many attempts; try again later", wait);
    const auto refuse = [&] {
        if (!known) m_limiter.attempt(*connection, strangersKey, strangers, m_clock());
        throw ApiError(401, "invalid credentials");
    };
    if (rows.empty()) {
        // The passphrase of a registration not yet confirmed is told so.
        const SqlRows pending = connection->query(
            std::string("SELECT passphrase_hash FROM registrations WHERE email = $1 AND created_at > $2 "
                        "ORDER BY created_at DESC LIMIT ") +
                kPendingPassphrases,
            {email, m_clock() - m_policy.registrationLifetime});
        for (const SqlRow& registration : pending)
            if (passphraseMatches(registration.text(0), passphrase)) throw ApiError(403, "email_not_verified");
        // As slow as a wrong passphrase, so the time tells nobody which
        // addresses have accounts.
        if (pending.empty()) hashPassphrase(passphrase, m_policy.passphraseCost);
        refuse();
    }
    if (!passphraseMatches(rows.front().text(5), passphrase)) refuse();
    const AccountView account = accountFrom(rows.front());
    if (account.disabled) throw ApiError(403, "account disabled");

    const std::int64_t now = m_clock();
    SqlTransaction transaction(*connection);
    // Tokens past their life are of no use to anyone, nor addresses unseen for a year.
    connection->query("DELETE FROM access_tokens WHERE expires_at <= $1", {now});
    connection->query("DELETE FROM refresh_tokens WHERE expires_at <= $1", {now});
    connection->query("DELETE FROM known_addresses WHERE last_seen <= $1", {now - kKnownAddressLife});
    connection->query(
        "INSERT INTO known_addresses (account_id, address, last_seen) VALUES ($1, $2, $3) "
        "ON CONFLICT (account_id, address) DO UPDATE SET last_seen = excluded.last_seen",
        {account.id, address, now});
    const std::string family = newId();
    connection->query("INSERT INTO token_families (id, account_id, revoked, created_at) VALUES ($1, $2, 0, $3)",
                      {family, account.id, now});
    IssuedSession session = issue(*connection, family, account);
    transaction.commit();
    return session;
}

IssuedSession AccountService::issue(SqlConnection& connection, const std::string& familyId, const AccountView& account) {
    const std::int64_t now = m_clock();
    IssuedSession session{newToken(), newToken(), m_policy.accessLifetime, account};
    connection.query("INSERT INTO access_tokens (token_hash, family_id, expires_at) VALUES ($1, $2, $3)",
                     {secretDigest(session.access), familyId, now + m_policy.accessLifetime});
    connection.query(
        "INSERT INTO refresh_tokens (token_hash, family_id, expires_at, used_at, successor) VALUES ($1, $2, $3, NULL, NULL)",
        {secretDigest(session.refresh), familyId, now + m_policy.refreshLifetime});
    return session;
}

IssuedSession AccountService::refresh(const std::string& refreshToken, const std::string& client) {
    ConnectionPool::Lease connection = m_pool.acquire();
    limit(*connection, "refresh", client, "", m_policy.authAttempts * 4);
    const std::string digest = secretDigest(refreshToken);
    const std::int64_t now = m_clock();
    SqlTransaction transaction(*connection);
    const auto liveAccount = [&](const std::string& family) -> std::optional<AccountView> {
        const SqlRows rows = connection->query(std::string("SELECT ") + kAccountColumns +
                                                   " FROM token_families f JOIN accounts a ON a.id = f.account_id "
                                                   "WHERE f.id = $1 AND f.revoked = 0 AND a.disabled = 0",
                                               {family});
        if (rows.empty()) return std::nullopt;
        return accountFrom(rows.front());
    };
    // Spending the token first makes two renewals at the same moment meet
    // here: the second finds it spent and takes the first one's pair.
    const SqlRows spent = connection->query(
        "UPDATE refresh_tokens SET used_at = $2 WHERE token_hash = $1 AND used_at IS NULL AND expires_at > $2 "
        "RETURNING family_id",
        {digest, now});
    if (!spent.empty()) {
        const std::string family = spent.front().text(0);
        const std::optional<AccountView> account = liveAccount(family);
        if (!account) throw ApiError(401, "invalid refresh token");
        IssuedSession session = issue(*connection, family, *account);
        const nlohmann::json pair{{"access", session.access}, {"refresh", session.refresh}};
        connection->query("UPDATE refresh_tokens SET successor = $2 WHERE token_hash = $1",
                          {digest, sealWith(refreshToken, pair.dump())});
        transaction.commit();
        return session;
    }
    const SqlRows rows =
        connection->query("SELECT family_id, used_at, successor FROM refresh_tokens WHERE token_hash = $1", {digest});
    if (rows.empty() || rows.front().isNull(1)) throw ApiError(401, "invalid refresh token");
    const std::string family = rows.front().text(0);
    const std::int64_t usedAt = rows.front().integer(1);
    const std::optional<AccountView> account = liveAccount(family);
    if (!account) throw ApiError(401, "invalid refresh token");
    if (now - usedAt <= m_policy.refreshGrace) {
        const std::optional<std::string> sealed = openWith(refreshToken, rows.front().text(2));
        const nlohmann::json pair = sealed ? nlohmann::json::parse(*sealed, nullptr, false) : nlohmann::json();
        if (pair.is_object())
            return {pair.value("access", ""), pair.value("refresh", ""),
                    std::max<std::int64_t>(1, m_policy.accessLifetime - (now - usedAt)), *account};
    }
    // A spent token shown again later: whoever holds it is not the one who
    // renewed, so the whole family stops working.
    connection->query("UPDATE token_families SET revoked = 1 WHERE id = $1", {family});
    transaction.commit();
    throw ApiError(401, "refresh token reused; sign in again");
}

void AccountService::signOut(const std::string& refreshToken, const std::string& client) {
    ConnectionPool::Lease connection = m_pool.acquire();
    limit(*connection, "refresh", client, "", m_policy.authAttempts * 4);
    connection->query(
        "UPDATE token_families SET revoked = 1 WHERE id IN (SELECT family_id FROM refresh_tokens WHERE token_hash = $1)",
        {secretDigest(refreshToken)});
}

AccountView AccountService::authenticate(const std::string& accessToken) {
    if (accessToken.empty()) throw ApiError(401, "not authenticated");
    ConnectionPool::Lease connection = m_pool.acquire();
    const SqlRows rows = connection->query(
        std::string("SELECT ") + kAccountColumns +
            " FROM access_tokens t JOIN token_families f ON f.id = t.family_id JOIN accounts a ON a.id = f.account_id "
            "WHERE t.token_hash = $1 AND t.expires_at > $2 AND f.revoked = 0 AND a.disabled = 0",
        {secretDigest(accessToken), m_clock()});
    if (rows.empty()) throw ApiError(401, "token expired or revoked");
    return accountFrom(rows.front());
}

}  // namespace lumo::server
