#include "sync_server/server_secrets.h"

#include <fcntl.h>
#include <fstream>
#include <sodium.h>
#include <unistd.h>
#include <stdexcept>
#include <vector>

namespace lumo::server {

namespace {

// libsodium's init is thread-safe and idempotent.
void ensureSodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

std::string base64(const unsigned char* bytes, std::size_t size, int variant) {
    std::string out(sodium_base64_encoded_len(size, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, variant);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

constexpr unsigned char kSealContext[crypto_generichash_KEYBYTES] = "lumo sync server: sealed pairs";

std::vector<unsigned char> sealKey(const std::string& secret) {
    std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       kSealContext, sizeof kSealContext);
    return key;
}

}  // namespace

std::string newToken() {
    ensureSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return base64(bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string newId() {
    ensureSodium();
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    bytes[6] = (bytes[6] & 0x0f) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3f) | 0x80;  // RFC 4122 variant
    const std::string h = hex(bytes, sizeof bytes);
    return h.substr(0, 8) + '-' + h.substr(8, 4) + '-' + h.substr(12, 4) + '-' + h.substr(16, 4) + '-' + h.substr(20);
}

bool isId(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string newCode() {
    ensureSodium();
    const std::string digits = std::to_string(randombytes_uniform(1000000));
    return std::string(6 - digits.size(), '0') + digits;
}

std::string secretDigest(const std::string& secret) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    return hex(digest, sizeof digest);
}

CodeKey CodeKey::fromFile(const std::filesystem::path& file, bool create) {
    ensureSodium();
    CodeKey key;
    if (create && !std::filesystem::exists(file)) {
        randombytes_buf(key.m_key.data(), key.m_key.size());
        // Owner-only from the first byte, and whole or not at all.
        const std::filesystem::path partial = file.string() + ".tmp";
        const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
        const bool written = fd >= 0 && ::write(fd, key.m_key.data(), key.m_key.size()) == ssize_t(key.m_key.size()) &&
                             ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!written || ::rename(partial.c_str(), file.c_str()) != 0)
            throw std::runtime_error("cannot write the server's key " + file.string());
        return key;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the server's key " + file.string() + ": run velmora-sync-server init");
    in.read(reinterpret_cast<char*>(key.m_key.data()), std::streamsize(key.m_key.size()));
    if (in.gcount() != std::streamsize(key.m_key.size()) || in.peek() != std::ifstream::traits_type::eof())
        throw std::runtime_error("the server's key " + file.string() + " is damaged (not 32 bytes)");
    return key;
}

CodeKey CodeKey::random() {
    ensureSodium();
    CodeKey key;
    randombytes_buf(key.m_key.data(), key.m_key.size());
    return key;
}

std::string CodeKey::digest(const std::string& holder, const std::string& code) const {
    // The holder's id is of fixed length, so no two pairs make one text.
    const std::string text = holder + ':' + code;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, m_key.data(), m_key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return hex(mac, sizeof mac);
}

PassphraseCost PassphraseCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PassphraseCost PassphraseCost::minimal() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::string hashPassphrase(const std::string& passphrase, PassphraseCost cost) {
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, passphrase.data(), passphrase.size(), cost.opsLimit, cost.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a passphrase");
    return out;
}

bool passphraseMatches(const std::string& storedHash, const std::string& passphrase) {
    ensureSodium();
    return crypto_pwhash_str_verify(storedHash.c_str(), passphrase.data(), passphrase.size()) == 0;
}

std::string sealWith(const std::string& secret, const std::string& plain) {
    ensureSodium();
    const std::vector<unsigned char> key = sealKey(secret);
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), box.data(), key.data());
    return base64(box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
}

std::optional<std::string> openWith(const std::string& secret, const std::string& sealed) {
    ensureSodium();
    std::vector<unsigned char> box(sealed.size());
    std::size_t size = 0;
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const std::vector<unsigned char> key = sealKey(secret);
    std::string plain(size - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box.data() + crypto_secretbox_NONCEBYTES,
                                   size - crypto_secretbox_NONCEBYTES, box.data(), key.data()) != 0)
        return std::nullopt;
    return plain;
}

}  // namespace lumo::server
