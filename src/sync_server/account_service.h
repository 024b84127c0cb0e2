#pragma once
// Accounts, e-mail confirmation and tokens.
//
// - Passphrases are kept as argon2id hashes, and the client's rules (10
//   characters, a letter, a digit) hold here too.
// - A registration is kept on its own, with its passphrase, until the
//   six-digit code mailed for it confirms it; only then is it the account.
//   While no account has the address, every registration gets its own code,
//   so someone who registered the address first blocks nobody, and the code
//   confirms the passphrase of the registration it was sent for.
//   Registrations not confirmed within registrationLifetime lapse. With
//   registration closed, accounts come only from the administrator.
// - Codes (also those of a passphrase reset) are mailed by the Mailer,
//   valid for codeLifetime, kept as a digest under the server's CodeKey,
//   and void after codeTries wrong guesses.
// - A sign-in starts a token family: a short-lived access token and a
//   refresh token, both 256 random bits kept as digests. A refresh token is
//   spent on use and replaced; the same token shown again within
//   refreshGrace gets the very pair the first use got (the desktop program
//   and the CLI share one session file and may renew together), later it
//   revokes the whole family. Signing out revokes the family too.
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

#include <optional>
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
    std::int64_t registrationLifetime = 24 * 3600;
    bool registrationOpen = true;  // closed: accounts only from the administrator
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

    // Keeps a registration and mails its code; 409 "email already
    // registered" when an account has the address, 403 while registration is
    // closed, 422 for the passphrase rules.
    void registerAccount(const std::string& email, const std::string& passphrase, const std::string& client);
    // 401 "invalid credentials", 403 "email_not_verified" (the passphrase of
    // a registration not yet confirmed) / "account disabled".
    IssuedSession signIn(const std::string& email, const std::string& passphrase, const std::string& client);
    // A fresh code for the newest registration of the address; the same
    // answer (the code's lifetime) for any other address, which gets no mail.
    std::int64_t requestCode(const std::string& email, const std::string& client);
    // True when the code is that of a registration of the address, which
    // then becomes the account (every other registration of it goes). False
    // for a wrong, expired or voided code; a wrong one counts against every
    // live code of the address.
    bool confirmCode(const std::string& email, const std::string& code, const std::string& client);
    // A code for a new passphrase, mailed to an active account; the same
    // answer (the code's lifetime) for any other address, which gets no mail.
    std::int64_t requestReset(const std::string& email, const std::string& client);
    // Sets the new passphrase when the code is right and ends every sign-in
    // of the account; false for a wrong, expired or voided code. 422 for the
    // passphrase rules.
    bool confirmReset(const std::string& email, const std::string& code, const std::string& passphrase,
                      const std::string& client);
    // 401 "invalid refresh token" / "refresh token reused".
    IssuedSession refresh(const std::string& refreshToken, const std::string& client);
    // Ends the sign-in the refresh token belongs to: none of its tokens works
    // any more. Nothing for a token the server does not know.
    void signOut(const std::string& refreshToken, const std::string& client);
    // The account of a live access token; 401 otherwise.
    AccountView authenticate(const std::string& accessToken);

private:
    // Counts one attempt of `action` against the client's address and, with
    // an email, against the account (a third of `attempts`); 429 once either
    // has used its window.
    void limit(SqlConnection& connection, const char* action, const std::string& client, const std::string& email,
               int attempts);
    // A fresh code for the holder (a registration or an account), replacing
    // its earlier one; the code in clear.
    std::string storeCode(SqlConnection& connection, const std::string& holder, const char* purpose,
                          const std::string& email);
    // The holder whose live code of the purpose this is, its code spent;
    // none, after counting one wrong guess against every live code.
    std::optional<std::string> spendCode(SqlConnection& connection, const char* purpose, const std::string& email,
                                         const std::string& code);
    void mailCode(const MailMessage& message);
    IssuedSession issue(SqlConnection& connection, const std::string& familyId, const AccountView& account);

    ConnectionPool& m_pool;
    Mailer& m_mailer;
    const CodeKey m_codeKey;
    AccountPolicy m_policy;
    ServerClock m_clock;
    LogSink m_log;
    RateLimiter m_limiter;
};

// The administrator's view of the accounts. Registrations not yet confirmed
// are listed as unverified accounts.
class AccountDirectory {
public:
    explicit AccountDirectory(ConnectionPool& pool, ServerClock clock = systemClock(),
                              PassphraseCost cost = PassphraseCost::interactive(),
                              std::int64_t registrationLifetime = AccountPolicy().registrationLifetime)
        : m_pool(pool), m_clock(std::move(clock)), m_cost(cost), m_registrationLifetime(registrationLifetime) {}
    // By address.
    std::vector<AccountView> list();
    // An account, confirmed, with the passphrase (which follows the client's
    // rules: ApiError 422); ApiError 409 when an account has the address.
    // Registrations of the address go.
    AccountView add(const std::string& email, const std::string& passphrase);
    // Confirms the newest registration of the address as its account; true
    // also when the account exists, false when neither does.
    bool markVerified(const std::string& email);
    // Refuses the account's sign-ins and revokes every token it holds; false
    // when no account has the address.
    bool disable(const std::string& email);
    // Lets the account sign in again; false when no account has the address.
    bool enable(const std::string& email);
    // Removes the account with its tokens, memberships and registrations,
    // and with `withProjects` the projects it owns; none when no account has
    // the address, else the number of projects removed. ApiError 409 naming
    // the number when it owns projects and `withProjects` is not given.
    std::optional<std::size_t> remove(const std::string& email, bool withProjects);

private:
    ConnectionPool& m_pool;
    ServerClock m_clock;
    PassphraseCost m_cost;
    std::int64_t m_registrationLifetime;
};

}  // namespace lumo::server
