#pragma once
// The server's secrets: random tokens and ids, their stored digests,
// passphrase hashes (argon2id) and six-digit codes. Nothing here keeps a
// secret in clear; callers store only digests and hashes.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumo::server {

// 256 random bits as unpadded URL-safe Base64 (43 characters).
std::string newToken();
// 128 random bits as a UUID-shaped lowercase hex text.
std::string newId();
// True for text of the shape newId makes; anything else names nothing this
// server made, and never reaches a query.
bool isId(std::string_view text);
// Six decimal digits, uniformly random ("000000" … "999999").
std::string newCode();

// The hex SHA-256 of a token: what the database keeps. Only for secrets
// too large to guess (the tokens' 256 random bits); a code's million values
// would be tried in seconds, so codes take a CodeKey.
std::string secretDigest(const std::string& secret);

// The server's own key for the digests of codes: 256 random bits in a file
// of the data folder (owner-only), not in the database, so a copy of the
// database alone reveals no code. Every server process on one database
// needs the same file.
class CodeKey {
public:
    // Reads the key file; with `create`, makes it first when it does not
    // exist. std::runtime_error naming the file when it cannot be read or
    // made, or does not hold a key.
    static CodeKey fromFile(const std::filesystem::path& file, bool create);
    // A fresh key in memory (tests).
    static CodeKey random();
    // HMAC-SHA-256 under the key of the code, bound to the holder it was
    // made for (an account or a registration id), in hex.
    std::string digest(const std::string& holder, const std::string& code) const;

private:
    CodeKey() = default;
    std::array<unsigned char, 32> m_key{};
};

// The argon2id work per passphrase. A stored hash carries the limits it was
// made with, so changing them affects new hashes only.
struct PassphraseCost {
    unsigned long long opsLimit;
    std::size_t memLimit;
    // libsodium's limits for interactive sign-in (64 MiB); the default.
    static PassphraseCost interactive();
    // The least libsodium allows, for tests that make many accounts.
    static PassphraseCost minimal();
};

// argon2id through libsodium's crypto_pwhash_str. Raises std::runtime_error
// when the machine has not the memory for it.
std::string hashPassphrase(const std::string& passphrase, PassphraseCost cost);
// Against the stored hash; false for a malformed hash.
bool passphraseMatches(const std::string& storedHash, const std::string& passphrase);

// Seals a text with a key derived from `secret` (BLAKE2b, not the digest
// above, so a database copy alone cannot open it); Base64 of nonce ‖ box.
std::string sealWith(const std::string& secret, const std::string& plain);
// None when the box was not sealed with that secret or is damaged.
std::optional<std::string> openWith(const std::string& secret, const std::string& sealed);

}  // namespace lumo::server
