/*
 * Seals secrets with libsodium's crypto_secretbox, using a per-user key file, and writes secret
 * files owner-only. protect reads the key and creates it once when it is absent. unprotect only
 * reads it, so it never makes a key. protectText and unprotectText wrap the sealed bytes in the
 * prefixed Base64 line, and unprotectText turns every failure into an absent result. Key-file and
 * secret-file writes go through a temporary file, and the key-file helpers open paths with
 * O_NOFOLLOW.
 */
#include "secrets/token_cipher.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumo {

namespace {

const QString kPrefix = QStringLiteral("dpapi:v1:");
constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;

// This reads errno, so call it before anything else can overwrite it.
QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Paths are shown with native separators; only the path and the reason reach the message.
[[noreturn]] void ioFail(QString (*message)(const QString& path, const QString& why), const QString& path,
                         const QString& why) {
    throw IoError(message(QDir::toNativeSeparators(path), why));
}

// A file descriptor closed on scope exit.
class Fd {
public:
    // Takes ownership of the descriptor; a negative value means none.
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, reporting whether the close succeeded.
    bool close() {
        // The member is cleared first so the destructor does not close the same descriptor again,
        // even when this close fails.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the
        // loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Key bytes wiped from memory when they go out of scope.
struct Key {
    unsigned char bytes[kKeyBytes];
    // sodium_memzero is used because a plain memset might be optimised away.
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// Reads the key file. False when it is missing, a link, unreadable or not a
// key (any of these means "no key").
bool readKey(const QString& path, Key& key) {
    // With O_NOFOLLOW, a symbolic link at the key path makes open fail, which reads as no key.
    Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return false;
    struct stat st {};
    // Only a regular file of exactly kKeyBytes bytes is taken as a key.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeyBytes))
        return false;
    // A key copied around with loose permissions is tightened to owner-only.
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd.get(), 0600);
    size_t got = 0;
    while (got < kKeyBytes) {
        const ssize_t n = ::read(fd.get(), key.bytes + got, kKeyBytes - got);
        if (n < 0 && errno == EINTR) continue;
        // A file that ends early (read returns 0) or fails to read counts as no key.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Makes a new key file without ever replacing one: the key goes to a private
// temporary file that is then hard-linked to the key's name, so a crash never
// leaves a half-written key and a key made meanwhile by another process wins.
void createKey(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) ioFail(messages::folderNotCreated, folder, messages::permissionDenied());
    // The process id keeps the temporary names of two processes apart.
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".%1.tmp").arg(::getpid()));
    ::unlink(tmp.constData());
    Fd fd(::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) ioFail(messages::keyFileNotCreated, path, lastError());
    Key key;
    randombytes_buf(key.bytes, sizeof key.bytes);
    // Short-circuits in order. Closing explicitly makes close errors count before the link is
    // made.
    const bool written = writeAll(fd.get(), reinterpret_cast<const char*>(key.bytes), sizeof key.bytes) &&
                         ::fsync(fd.get()) == 0 && fd.close();
    const int linked = written ? ::link(tmp.constData(), QFile::encodeName(path).constData()) : -1;
    // errno is saved before unlink, which may overwrite it.
    const int savedErrno = errno;
    ::unlink(tmp.constData());
    // EEXIST means another key already holds the name. That is not an error, and the caller then
    // reads that key.
    if (!written || (linked != 0 && savedErrno != EEXIST)) {
        errno = savedErrno;
        ioFail(messages::keyFileNotCreated, path, lastError());
    }
}

}  // namespace

std::unique_ptr<TokenCipher> createTokenCipher(const QString& dataFolder) {
    return std::make_unique<SodiumTokenCipher>(dataFolder);
}

SodiumTokenCipher::SodiumTokenCipher(const QString& dataFolder)
    : m_keyPath(QDir(dataFolder).filePath(QStringLiteral("token_cipher.key"))) {
    // sodium_init must succeed before any other libsodium call.
    if (sodium_init() < 0) throw IoError(messages::cryptographyNotStarted());
}

QByteArray SodiumTokenCipher::protect(const QByteArray& plain) const {
    Key key;
    if (!readKey(m_keyPath, key)) {
        // QFileInfo::exists follows links, so a dangling link would look absent; isSymLink catches
        // it. A present but unreadable key is reported, not replaced, because replacing it would
        // lose every secret sealed with it.
        if (QFileInfo(m_keyPath).exists() || QFileInfo(m_keyPath).isSymLink())
            throw IoError(messages::keyFileUnusable(QDir::toNativeSeparators(m_keyPath)));
        createKey(m_keyPath);
        if (!readKey(m_keyPath, key)) throw IoError(messages::keyFileUnusable(QDir::toNativeSeparators(m_keyPath)));
    }
    // The layout is nonce, MAC, then ciphertext. For example, a 5-byte secret seals to 24 + 16 + 5
    // = 45 bytes.
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                      Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    // The nonce at the start of the buffer is also passed as the nonce argument.
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), out, key.bytes);
    return sealed;
}

QByteArray SodiumTokenCipher::unprotect(const QByteArray& sealed) const {
    Key key;
    // A missing key is an IoError here, and no key is created.
    if (!readKey(m_keyPath, key)) throw IoError(messages::noKeyForProtectedData());
    constexpr qsizetype kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter than nonce plus MAC cannot have been produced by protect.
    if (sealed.size() < kOverhead) throw FormatError(messages::protectedDataDamaged());
    QByteArray plain(sealed.size() - kOverhead, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    // Everything after the nonce (MAC plus ciphertext) is opened. A failed MAC check raises
    // FormatError.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), in,
                                   key.bytes) != 0)
        throw FormatError(messages::protectedDataForeign());
    return plain;
}

bool isProtectedText(const QString& text) { return text.startsWith(kPrefix); }

QString protectText(const TokenCipher& cipher, const QByteArray& plain) {
    return kPrefix + QString::fromLatin1(cipher.protect(plain).toBase64());
}

std::optional<QByteArray> unprotectText(const TokenCipher& cipher, const QString& text) {
    if (!isProtectedText(text)) return std::nullopt;
    // AbortOnBase64DecodingErrors makes any invalid character yield an empty optional instead of
    // partial bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    try {
        // A LumoError raised by the cipher (for example, no key or a foreign seal) becomes an
        // absent result.
        return cipher.unprotect(*decoded);
    } catch (const LumoError&) {
        return std::nullopt;
    }
}

void writeSecretFile(const QString& path, const QString& text) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) ioFail(messages::folderNotCreated, folder, messages::permissionDenied());
    const QString tmp = path + QStringLiteral(".tmp");
    const QByteArray tmpName = QFile::encodeName(tmp);
    const QByteArray bytes = text.toUtf8();
    // O_TRUNC reuses an existing temporary file.
    Fd fd(::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) ioFail(messages::fileNotWritten, tmp, lastError());
    // An older temporary file keeps its mode through O_CREAT; narrow it first.
    const bool ok = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), bytes.constData(), size_t(bytes.size())) &&
                    ::fsync(fd.get()) == 0 && fd.close();
    if (!ok) {
        // The reason is taken before unlink can change errno.
        const QString why = lastError();
        ::unlink(tmpName.constData());
        ioFail(messages::fileNotWritten, tmp, why);
    }
    // rename puts the new file in place of path in one step. When it fails, the old file is left
    // as it was and the temporary file is removed.
    if (std::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = lastError();
        ::unlink(tmpName.constData());
        ioFail(messages::fileNotReplaced, path, why);
    }
}

}  // namespace lumo
