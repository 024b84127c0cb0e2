// The account service's mailed codes: registrations and their confirmation,
// and the passphrase reset.

#include "sync_server/account_records.h"
#include "sync_server/server_secrets.h"

#include <ctime>

namespace lumo::server {

namespace {

constexpr const char* kConfirm = "confirm";
constexpr const char* kReset = "reset";

std::string utcText(std::int64_t seconds) {
    const std::time_t time = seconds;
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

// The mail of a registration's code names the moment of the registration,
// so an owner who finds two codes can tell which is the own one.
MailMessage confirmationMail(const std::string& email, const std::string& code, std::int64_t registeredAt,
                             std::int64_t lifetime) {
    return {email, "Your Lumo sync code: " + code,
            "Your confirmation code is " + code + ".\r\nIt confirms the registration made at " + utcText(registeredAt) +
                " and is valid for " + std::to_string(lifetime / 60) +
                " minutes.\r\n\r\nIf you did not register then, ignore this message: the registration lapses by "
                "itself.\r\n"};
}

MailMessage resetMail(const std::string& email, const std::string& code, std::int64_t lifetime) {
    return {email, "Your Lumo sync reset code: " + code,
            "Your reset code is " + code + ".\r\nIt sets a new passphrase for your account and is valid for " +
                std::to_string(lifetime / 60) +
                " minutes.\r\n\r\nIf you did not ask for it, ignore this message: your passphrase stays as it is.\r\n"};
}

}  // namespace

std::string AccountService::storeCode(SqlConnection& connection, const std::string& holder, const char* purpose,
                                      const std::string& email) {
    const std::int64_t now = m_clock();
    connection.query("DELETE FROM mailed_codes WHERE expires_at <= $1", {now});
    const std::string code = newCode();
    connection.query(
        "INSERT INTO mailed_codes (holder, purpose, email, code_hash, expires_at, failures) "
        "VALUES ($1, $2, $3, $4, $5, 0) "
        "ON CONFLICT (holder, purpose) DO UPDATE SET code_hash = excluded.code_hash, "
        "expires_at = excluded.expires_at, failures = 0",
        {holder, std::string(purpose), email, m_codeKey.digest(holder, code), now + m_policy.codeLifetime});
    return code;
}

std::optional<std::string> AccountService::spendCode(SqlConnection& connection, const char* purpose,
                                                     const std::string& email, const std::string& code) {
    const std::int64_t now = m_clock();
    const SqlRows live = connection.query(
        "SELECT holder, code_hash FROM mailed_codes WHERE email = $1 AND purpose = $2 AND expires_at > $3 AND "
        "failures < $4",
        {email, std::string(purpose), now, std::int64_t(m_policy.codeTries)});
    for (const SqlRow& row : live) {
        // No constant time needed: the stored value is a keyed hash of a
        // random code, and the tries are counted.
        if (m_codeKey.digest(row.text(0), code) != row.text(1)) continue;
        connection.query("DELETE FROM mailed_codes WHERE holder = $1 AND purpose = $2", {row.text(0), std::string(purpose)});
        return row.text(0);
    }
    connection.query(
        "UPDATE mailed_codes SET failures = failures + 1 WHERE email = $1 AND purpose = $2 AND expires_at > $3",
        {email, std::string(purpose), now});
    return std::nullopt;
}

void AccountService::mailCode(const MailMessage& message) {
    try {
        m_mailer.send(message);
    } catch (const std::exception& e) {
        // The sender's reason is for the administrator, not for whoever asked.
        m_log("confirmation mail to " + loggable(message.to) + " not sent: " + loggable(e.what()));
        throw ApiError(503, "the confirmation mail could not be sent; ask for a new code later");
    }
}

void AccountService::registerAccount(const std::string& rawEmail, const std::string& passphrase,
                                     const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    if (!m_policy.registrationOpen) throw ApiError(403, "registration is closed; ask the administrator for an account");
    limit(*m_pool.acquire(), "register", client, "", m_policy.authAttempts / 3 + 1);
    checkPassphrase(passphrase);
    const std::string hash = hashPassphrase(passphrase, m_policy.passphraseCost);
    const std::int64_t now = m_clock();
    std::string code;
    {
        ConnectionPool::Lease connection = m_pool.acquire();
        SqlTransaction transaction(*connection);
        forgetLapsedRegistrations(*connection, now - m_policy.registrationLifetime);
        if (accountByEmail(*connection, email)) throw ApiError(409, "email already registered");
        const std::string id = newId();
        connection->query("INSERT INTO registrations (id, email, passphrase_hash, created_at) VALUES ($1, $2, $3, $4)",
                          {id, email, hash, now});
        code = storeCode(*connection, id, kConfirm, email);
        transaction.commit();
    }
    mailCode(confirmationMail(email, code, now, m_policy.codeLifetime));
}

std::int64_t AccountService::requestCode(const std::string& rawEmail, const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    std::string code;
    std::int64_t registeredAt = 0;
    {
        ConnectionPool::Lease connection = m_pool.acquire();
        // Per account too: every code is a mail to its address.
        limit(*connection, "code", client, email, m_policy.authAttempts / 3 + 1);
        SqlTransaction transaction(*connection);
        const SqlRows newest = connection->query(
            "SELECT id, created_at FROM registrations WHERE email = $1 AND created_at > $2 "
            "ORDER BY created_at DESC, id LIMIT 1",
            {email, m_clock() - m_policy.registrationLifetime});
        if (newest.empty()) return m_policy.codeLifetime;
        registeredAt = newest.front().integer(1);
        code = storeCode(*connection, newest.front().text(0), kConfirm, email);
        transaction.commit();
    }
    mailCode(confirmationMail(email, code, registeredAt, m_policy.codeLifetime));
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
    forgetLapsedRegistrations(*connection, m_clock() - m_policy.registrationLifetime);
    const std::optional<std::string> registration = spendCode(*connection, kConfirm, email, code);
    const bool confirmed = registration && confirmRegistration(*connection, *registration);
    transaction.commit();
    return confirmed;
}

std::int64_t AccountService::requestReset(const std::string& rawEmail, const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    std::string code;
    {
        ConnectionPool::Lease connection = m_pool.acquire();
        limit(*connection, "reset", client, email, m_policy.authAttempts / 3 + 1);
        SqlTransaction transaction(*connection);
        const std::optional<AccountView> account = accountByEmail(*connection, email);
        if (!account || account->disabled) return m_policy.codeLifetime;
        code = storeCode(*connection, account->id, kReset, email);
        transaction.commit();
    }
    mailCode(resetMail(email, code, m_policy.codeLifetime));
    return m_policy.codeLifetime;
}

bool AccountService::confirmReset(const std::string& rawEmail, const std::string& code, const std::string& passphrase,
                                  const std::string& client) {
    const std::string email = normalisedEmail(rawEmail);
    limit(*m_pool.acquire(), "confirm", client, "", m_policy.authAttempts);
    checkPassphrase(passphrase);
    // Hashed before the transaction, which then holds no lock while it works.
    const std::string hash = hashPassphrase(passphrase, m_policy.passphraseCost);
    ConnectionPool::Lease connection = m_pool.acquire();
    SqlTransaction transaction(*connection);
    const std::optional<std::string> accountId = spendCode(*connection, kReset, email, code);
    const bool reset = accountId && !connection
                                         ->query("UPDATE accounts SET passphrase_hash = $2 WHERE id = $1 AND "
                                                 "disabled = 0 RETURNING id",
                                                 {*accountId, hash})
                                         .empty();
    // Whoever knew the old passphrase is signed out everywhere.
    if (reset) connection->query("UPDATE token_families SET revoked = 1 WHERE account_id = $1", {*accountId});
    transaction.commit();
    return reset;
}

}  // namespace lumo::server
