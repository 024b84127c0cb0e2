#pragma once
// Protection of the user's secrets (the AI key, the sync tokens) at rest.
// TokenCipher is the seam; createTokenCipher gives this platform's one: a
// random per-user key in the data folder ("token_cipher.key", owner-only,
// made on the first protect) sealing with libsodium's crypto_secretbox.
// On disk a secret is one line of text, "dpapi:v1:" and the Base64 of the
// sealed bytes, the form every build of the product reads and writes.
//
// Nothing here puts a secret or key into an error message.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace lumo {

class TokenCipher {
public:
    virtual ~TokenCipher() = default;
    // Raises IoError when no key can be had (for protect: none can be made).
    virtual QByteArray protect(const QByteArray& plain) const = 0;
    // Raises IoError when there is no key, FormatError when the bytes were not
    // sealed with this user's key or were damaged.
    virtual QByteArray unprotect(const QByteArray& sealed) const = 0;
};

// The cipher of the user whose data folder this is.
std::unique_ptr<TokenCipher> createTokenCipher(const QString& dataFolder);

// libsodium crypto_secretbox (XSalsa20-Poly1305): random nonce || box.
class SodiumTokenCipher final : public TokenCipher {
public:
    explicit SodiumTokenCipher(const QString& dataFolder);
    QByteArray protect(const QByteArray& plain) const override;
    QByteArray unprotect(const QByteArray& sealed) const override;
    const QString& keyPath() const { return m_keyPath; }

private:
    QString m_keyPath;
};

// True when text (already trimmed) is in the protected form.
bool isProtectedText(const QString& text);
// "dpapi:v1:" + Base64 of the sealed bytes. Raises what protect raises.
QString protectText(const TokenCipher& cipher, const QByteArray& plain);
// The plain bytes of a protected text; absent for text without the prefix,
// bad Base64, a foreign or damaged seal, or a missing key.
std::optional<QByteArray> unprotectText(const TokenCipher& cipher, const QString& text);

// Replaces path with text in one rename from path + ".tmp", both created
// owner-only (0600) and never through a symbolic link. Raises IoError naming
// the file and the reason, never the content.
void writeSecretFile(const QString& path, const QString& text);

}  // namespace lumo
