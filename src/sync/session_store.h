#pragma once
// The signed-in session, kept between runs in "account.json" in the data
// folder: one line, "dpapi:v1:" and the Base64 of the sealed UTF-8 JSON
// object {"access","refresh","expires_in","account":{"id","email",
// "email_verified"}}. A plain-JSON file from an early build is read once and
// rewritten sealed. Tokens never appear in clear on disk or in any message.

#include "secrets/token_cipher.h"

#include <QString>
#include <memory>
#include <optional>

namespace lumo {

struct AccountInfo {
    QString id;
    QString email;
    bool emailVerified = false;
    bool operator==(const AccountInfo&) const = default;
};

struct SyncSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresIn = 0;  // seconds, as the server sent it; 0 when absent
    AccountInfo account;
    bool operator==(const SyncSession&) const = default;
};

class SessionStore {
public:
    virtual ~SessionStore() = default;
    // The stored session, or none; never fails.
    virtual std::optional<SyncSession> load() = 0;
    // Raises IoError (or what the cipher raises); the earlier file then stays.
    virtual void save(const SyncSession& session) = 0;
    // Deletes the file when it exists. Raises IoError when it cannot.
    virtual void clear() = 0;
};

class JsonSessionStore final : public SessionStore {
public:
    // Creates nothing until the first save.
    JsonSessionStore(QString path, std::unique_ptr<TokenCipher> cipher);

    // A missing, empty, unreadable, foreign (sealed with another user's key)
    // or malformed file reads as none and is left where it is.
    std::optional<SyncSession> load() override;
    void save(const SyncSession& session) override;
    void clear() override;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<TokenCipher> m_cipher;
};

// The session store of the user of this data folder ("account.json").
std::unique_ptr<JsonSessionStore> createSessionStore(const QString& dataFolder);

}  // namespace lumo
