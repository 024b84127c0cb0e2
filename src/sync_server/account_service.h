#pragma once
// Accounts, e-mail confirmation and tokens.
//
// - Passphrases are kept as argon2id hashes, and the client's rules (10
//   characters, a letter, a digit) hold here too.
// - A new account confirms its address with a six-digit code sent by the
//   Mailer: valid for codeLifetime, kept as a digest under the server's
//   CodeKey, void after codeTries wrong guesses. Sign-in waits for the
//   confirmation.
// - A sign-in starts a token family: a short-lived access token and a
//   refresh token, both 256 random bits kept as digests. A refresh token is
//   spent on use and replaced; the same token shown again within
//   refreshGrace gets the very pair the first use got (the desktop program
//   and the CLI share one session file and may renew together), later it
//   revokes the whole family.
// - Attempts are limited per client address (an IPv6 /64 counts as one), in
//   the database, so every server process counts together (429 with the
//   seconds to wait). Sign-in failures are also limited per account, but
//   only those from addresses that never signed in to it, so strangers
//   cannot lock the owner out; code requests per account too (each is a
//   mail). Code guesses are not limited per account: a code is void after
//   its own few wrong guesses and the owner asks for a fresh one.
// - Mail that cannot be sent: the request gets 503 and the log a line with
//   the address and the sender's reason (never the code).
//
// Refusals are ApiError with the status and the detail the client expects.

#include "sync_server/api_error.h"
#include "sync_server/mailer.h"
#include "sync_server/rate_limiter.h"
#include "sync_server/server_secrets.h"
#include "sync_server/sql_database.h"

#include <string>
#include <vector>

namespace lumo::server {

struct AccountPolicy {
    std::int64_t accessLifetime = 15 * 60;
    std::int64_t refreshLifetime = 30 * 24 * 3600;
    std::int64_t refreshGrace = 60;
    std::int64_t codeLifetime = 10 * 60;
    int codeTries = 5;
    // Attempts per client address in five minutes; an account gets a third
    // for sign-in failures from strangers' addresses and for code requests.
    int authAttempts = 30;
    PassphraseCost passphraseCost = PassphraseCost::interactive();
};

struct AccountView {
    std::string id;
    std::string email;
    bool emailVerified = false;
    bool disabled = false;
    std::int64_t createdAt = 0;
};

struct IssuedSession {
    std::string access;
    std::string refresh;
    std::int64_t expiresIn = 0;
    AccountView account;
};

// The client's address rules and the field limits, shared with the admin verbs.
// ApiError 422 "invalid email address" unless the address looks like one;
// gives the address trimmed and in lower case.
std::string normalisedEmail(const std::string& email);

class AccountService {
public:
    AccountService(ConnectionPool& pool, Mailer& mailer, CodeKey codeKey, AccountPolicy policy, ServerClock clock,
                   LogSink log);

    // Creates an unconfirmed account and mails it a code; 409 "email already
    // registered", 422 for the passphrase rules.
    void registerAccount(const std::string& email, const std::string& passphrase, const std::string& client);
    // 401 "invalid credentials", 403 "email_not_verified" / "account disabled".
    IssuedSession signIn(const std::string& email, const std::string& passphrase, const std::string& client);
    // A new code for an unconfirmed account; the same answer (the code's
    // lifetime) for an unknown or confirmed address, which gets no mail.
    std::int64_t requestCode(const std::string& email, const std::string& client);
    // False for a wrong, expired or voided code.
    bool confirmCode(const std::string& email, const std::string& code, const std::string& client);
    // 401 "invalid refresh token" / "refresh token reused".
    IssuedSession refresh(const std::string& refreshToken, const std::string& client);
    // The account of a live access token; 401 otherwise.
    AccountView authenticate(const std::string& accessToken);

private:
    // Counts one attempt of `action` against the client's address and, with
    // an email, against the account (a third of `attempts`); 429 once either
    // has used its window.
    void limit(SqlConnection& connection, const char* action, const std::string& client, const std::string& email,
               int attempts);
    // A fresh code for the account (replacing any earlier one); the code in clear.
    std::string storeCode(SqlConnection& connection, const std::string& accountId);
    void mailCode(const std::string& email, const std::string& code);
    IssuedSession issue(SqlConnection& connection, const std::string& familyId, const AccountView& account);

    ConnectionPool& m_pool;
    Mailer& m_mailer;
    const CodeKey m_codeKey;
    AccountPolicy m_policy;
    ServerClock m_clock;
    LogSink m_log;
    RateLimiter m_limiter;
};

// The administrator's view of the accounts.
class AccountDirectory {
public:
    explicit AccountDirectory(ConnectionPool& pool) : m_pool(pool) {}
    // By address.
    std::vector<AccountView> list();
    // Marks the address confirmed; false when no account has it.
    bool markVerified(const std::string& email);
    // Refuses the account's sign-ins and revokes every token it holds; false
    // when no account has the address.
    bool disable(const std::string& email);

private:
    ConnectionPool& m_pool;
};

}  // namespace lumo::server
