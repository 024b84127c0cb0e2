#pragma once
// The AI service's API key, kept in "ai_key.txt" in the data folder in the
// protected text form (token_cipher.h). The key is never written in clear:
// a clear-text file left by an early build is read once and rewritten
// protected. Readers never fail; an unusable file reads as "no key".

#include "secrets/token_cipher.h"

#include <QString>

namespace lumo {

class TokenStore {
public:
    // Creates nothing. The cipher must outlive the store.
    TokenStore(const QString& folder, const TokenCipher& cipher);

    const QString& path() const { return m_path; }
    // The stored key, or "" when the file is missing, empty, unreadable,
    // sealed by another user or damaged.
    QString read() const;
    // Stores the trimmed key; a blank key deletes the file. Raises IoError
    // (the earlier file then stays as it was).
    void write(const QString& key) const;

private:
    QString m_path;
    const TokenCipher& m_cipher;
};

// The stored key of the user of this data folder, or "" (never fails).
QString loadAiKey(const QString& dataFolder);
// Stores the key (or deletes it when blank). Raises IoError.
void saveAiKey(const QString& dataFolder, const QString& key);
// The key's status line for the settings: set (encrypted) or not set.
QString aiKeyStatus(const QString& dataFolder);
// The key a request uses: the stored key, trimmed, when there is one, else
// the environment variable VELMORA_AI_KEY as it is, else "".
QString effectiveAiKey(const QString& storedKey);

}  // namespace lumo
