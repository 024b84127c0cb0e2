#include "sync_server/account_service.h"

#include "sync_server/server_secrets.h"

#include <QString>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>

namespace lumo::server {

namespace {

constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::size_t kMaxPassphraseBytes = 1024;
constexpr std::int64_t kRateWindow = 5 * 60;
constexpr std::int64_t kKnownAddressLife = 365 * 24 * 3600;

const char* kAccountColumns = "a.id, a.email, a.email_verified, a.disabled, a.created_at";

AccountView accountFrom(const SqlRow& row) {
    return {row.text(0), row.text(1), row.flag(2), row.flag(3), row.integer(4)};
}

// The rules of the client's registration form, in the words it recognises.
void checkPassphrase(const std::string& passphrase) {
    if (passphrase.size() > kMaxPassphraseBytes)
        throw ApiError(422, "passphrase is too long (at most " + std::to_string(kMaxPassphraseBytes) + " bytes)");
    const QString text = QString::fromStdString(passphrase);
    if (text.size() < 10) throw ApiError(422, "passphrase must be at least 10 characters");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        throw ApiError(422, "passphrase must contain a letter");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        throw ApiError(422, "passphrase must contain a digit");
}

std::optional<AccountView> accountByEmail(SqlConnection& connection, const std::string& email) {
    const SqlRows rows = connection.query(std::string("SELECT ") + kAccountColumns + " FROM accounts a WHERE a.email = $1", {email});
    if (rows.empty()) return std::nullopt;
    return accountFrom(rows.front());
}

}  // namespace

std::string normalisedEmail(const std::string& email) {
    static const std::regex address(R"(^[^@\s]+@[^@\s]+\.[A-Za-z]{2,}$)");
    std::string out = QString::fromStdString(email).trimmed().toLower().toStdString();
    if (out.size() > kMaxEmailBytes || out.find('\0') != std::string::npos || !std::regex_match(out, address))
        throw ApiError(422, "invalid email address");
    return out;
}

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

std::string AccountService::storeCode(SqlConnection& connection, const std::string& accountId) {
    const std::string code = newCode();
    connection.query(
        "INSERT INTO verification_codes (account_id, code_hash, expires_at, failures) VALUES ($1, $2, $3, 0) "
        "ON CONFLICT (account_id) DO UPDATE SET code_hash = excluded.code_hash, expires_at = excluded.expires_at, "
        "failures = 0",
        {accountId, m_codeKey.digest(accountId, code), m_clock() + m_policy.codeLifetime});
    return code;
}

void AccountService::mailCode(const std::string& email, const std::string& code) {
    try {
        m_mailer.send({email, "Your Lumo sync code: " + code,
                       "Your confirmation code is " + code + ".\r\nIt is valid for " +
                           std::to_string(m_policy.codeLifetime / 60) +
                           " minutes.\r\n\r\nIf you did not ask for it, ignore this message.\r\n"});
    } catch (const std::exception& e) {
        // The sender's reason is for the administrator, not for whoever asked.
        m_log("confirmation mail to " + loggable(email) + " not sent: " + loggable(e.what()));
        throw ApiError(503, "the confirmation mail could not be sent; ask for a new code later");
    }
}

void AccountService::registerAccount(const std::string& rawEmail, const std::string& passphrase,
                                     const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    limit(*m_pool.acquire(), "register", client, "", m_policy.authAttempts / 3 + 1);
    checkPassphrase(passphrase);
    const std::string hash = hashPassphrase(passphrase, m_policy.passphraseCost);
    std::string code;
    {
        ConnectionPool::Lease connection = m_pool.acquire();
        SqlTransaction transaction(*connection);
        if (accountByEmail(*connection, email)) throw ApiError(409, "email already registered");
        const std::string id = newId();
        connection->query(
            "INSERT INTO accounts (id, email, passphrase_hash, email_verified, disabled, created_at) "
            "VALUES ($1, $2, $3, 0, 0, $4)",
            {id, email, hash, m_clock()});
        code = storeCode(*connection, id);
        transaction.commit();
    }
    mailCode(email, code);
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
        // As slow as a wrong passphrase, so the time tells nobody which
        // addresses have accounts.
        hashPassphrase(passphrase, m_policy.passphraseCost);
        refuse();
    }
    if (!passphraseMatches(rows.front().text(5), passphrase)) refuse();
    const AccountView account = accountFrom(rows.front());
    if (account.disabled) throw ApiError(403, "account disabled");
    if (!account.emailVerified) throw ApiError(403, "email_not_verified");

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

std::int64_t AccountService::requestCode(const std::string& rawEmail, const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    std::string code;
    {
        ConnectionPool::Lease connection = m_pool.acquire();
        // Per account too: every code is a mail to its address.
        limit(*connection, "code", client, email, m_policy.authAttempts / 3 + 1);
        SqlTransaction transaction(*connection);
        const std::optional<AccountView> account = accountByEmail(*connection, email);
        if (!account || account->emailVerified || account->disabled) return m_policy.codeLifetime;
        code = storeCode(*connection, account->id);
        transaction.commit();
    }
    mailCode(email, code);
    return m_policy.codeLifetime;
}

bool AccountService::confirmCode(const std::string& rawEmail, const std::string& code, const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    ConnectionPool::Lease connection = m_pool.acquire();
    // By address only: a code is void after its own few wrong guesses, and a
    // limit per account would let strangers keep the owner from confirming
    // with a fresh one.
    limit(*connection, "confirm", client, "", m_policy.authAttempts);
    SqlTransaction transaction(*connection);
    const SqlRows rows = connection->query(
        "SELECT c.account_id, c.code_hash, c.expires_at, c.failures FROM verification_codes c "
        "JOIN accounts a ON a.id = c.account_id WHERE a.email = $1",
        {email});
    if (rows.empty()) return false;
    const SqlRow& row = rows.front();
    const std::string accountId = row.text(0);
    if (row.integer(2) <= m_clock() || row.integer(3) >= m_policy.codeTries) {
        connection->query("DELETE FROM verification_codes WHERE account_id = $1", {accountId});
        transaction.commit();
        return false;
    }
    if (m_codeKey.digest(accountId, code) != row.text(1)) {
        // The digest comparison needs no constant time: the stored value is a
        // keyed hash of a random code, and the tries are counted.
        if (row.integer(3) + 1 >= m_policy.codeTries)
            connection->query("DELETE FROM verification_codes WHERE account_id = $1", {accountId});
        else
            connection->query("UPDATE verification_codes SET failures = failures + 1 WHERE account_id = $1", {accountId});
        transaction.commit();
        return false;
    }
    connection->query("UPDATE accounts SET email_verified = 1 WHERE id = $1", {accountId});
    connection->query("DELETE FROM verification_codes WHERE account_id = $1", {accountId});
    transaction.commit();
    return true;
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

std::vector<AccountView> AccountDirectory::list() {
    ConnectionPool::Lease connection = m_pool.acquire();
    std::vector<AccountView> out;
    for (const SqlRow& row : connection->query(std::string("SELECT ") + kAccountColumns + " FROM accounts a ORDER BY a.email"))
        out.push_back(accountFrom(row));
    return out;
}

bool AccountDirectory::markVerified(const std::string& email) {
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    const SqlRows rows = connection->query("UPDATE accounts SET email_verified = 1 WHERE email = $1 RETURNING id",
                                           {normalisedEmail(email)});
    if (!rows.empty()) connection->query("DELETE FROM verification_codes WHERE account_id = $1", {rows.front().text(0)});
    transaction.commit();
    return !rows.empty();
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

}  // namespace lumo::server
