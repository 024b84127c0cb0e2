// The per-user cipher: sealing round trips, the key file made owner-only on
// first use, and every way a seal cannot be opened (another user's key, no
// key, damage) failing instead of giving bytes.

#include "secrets/token_cipher.h"
#include "domain/errors.h"
#include "domain/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumo;

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

}  // namespace

TEST(TokenCipherTest, SealsAndOpensAnyBytesWithAFreshNonceEachTime) {
    QTemporaryDir dir;
    SodiumTokenCipher cipher(dir.path());
    for (const QByteArray& plain : {QByteArray(), QByteArray("sk-secret-123"), QByteArray(5000, '\0')}) {
        const QByteArray sealed = cipher.protect(plain);
        EXPECT_EQ(cipher.unprotect(sealed), plain);
        EXPECT_NE(cipher.protect(plain), sealed);
        if (!plain.isEmpty()) {
            EXPECT_FALSE(sealed.contains(plain));
        }
    }
}

TEST(TokenCipherTest, KeyFileIsMadeOwnerOnlyOnFirstProtectOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("velmora");
    SodiumTokenCipher cipher(folder);
    EXPECT_THROW(cipher.unprotect(QByteArray(64, 'x')), IoError);
    EXPECT_FALSE(QFileInfo::exists(cipher.keyPath())) << "opening must not make a key";
    cipher.protect("a");
    ASSERT_TRUE(QFileInfo::exists(cipher.keyPath()));
    EXPECT_EQ(modeOf(cipher.keyPath()), 0600u);
    EXPECT_EQ(QFileInfo(cipher.keyPath()).size(), 32);
    const QByteArray key = readWholeFile(cipher.keyPath());
    cipher.protect("b");
    EXPECT_EQ(readWholeFile(cipher.keyPath()), key) << "an existing key is never replaced";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST(TokenCipherTest, SealsThatCannotBeOpenedFail) {
    QTemporaryDir mine, theirs;
    SodiumTokenCipher me(mine.path()), other(theirs.path());
    const QByteArray sealed = me.protect("token");
    other.protect("their own key");
    EXPECT_THROW(other.unprotect(sealed), FormatError);
    QByteArray flipped = sealed;
    flipped[flipped.size() - 1] = char(flipped.back() ^ 1);
    EXPECT_THROW(me.unprotect(flipped), FormatError);
    EXPECT_THROW(me.unprotect(sealed.left(20)), FormatError);
    // A damaged key file is no key: it is neither used nor silently replaced.
    writeFileFlushed(me.keyPath(), "short");
    EXPECT_THROW(me.unprotect(sealed), IoError);
    EXPECT_THROW(me.protect("x"), IoError);
}

TEST(TokenCipherTest, KeyFileIsNeverReadThroughALink) {
    QTemporaryDir mine, theirs;
    SodiumTokenCipher other(theirs.path());
    const QByteArray sealed = other.protect("token");
    SodiumTokenCipher me(mine.path());
    ASSERT_TRUE(QFile::link(other.keyPath(), me.keyPath()));
    EXPECT_THROW(me.unprotect(sealed), IoError);
}

TEST(TokenCipherTest, TextFormCarriesThePrefixAndBase64) {
    QTemporaryDir dir;
    SodiumTokenCipher cipher(dir.path());
    const QString text = protectText(cipher, "sk-secret");
    ASSERT_TRUE(text.startsWith("dpapi:v1:"));
    EXPECT_FALSE(text.contains("sk-secret"));
    EXPECT_EQ(unprotectText(cipher, text), QByteArray("sk-secret"));
    EXPECT_EQ(unprotectText(cipher, "sk-secret"), std::nullopt);
    EXPECT_EQ(unprotectText(cipher, "dpapi:v1:%%%not base64%%%"), std::nullopt);
    EXPECT_EQ(unprotectText(cipher, "dpapi:v1:" + QString::fromLatin1(QByteArray(80, 'A').toBase64())), std::nullopt);
}

TEST(TokenCipherTest, SecretFilesAreOwnerOnlyEvenOverALooseOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/secret.txt");
    writeSecretFile(path, "dpapi:v1:AAAA");
    EXPECT_EQ(modeOf(path), 0600u);
    // A loose leftover temporary file must not pass its mode on.
    writeFileFlushed(path + ".tmp", "old");
    ASSERT_TRUE(QFile::setPermissions(path + ".tmp", QFile::Permissions(0x6644)));
    writeSecretFile(path, "dpapi:v1:BBBB");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(readWholeFile(path), "dpapi:v1:BBBB");
    EXPECT_FALSE(QFileInfo::exists(path + ".tmp"));
}

TEST(TokenCipherTest, SecretFileIsNotWrittenThroughALinkedTemporaryFile) {
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.txt");
    writeFileFlushed(victim, "untouched");
    const QString path = dir.filePath("secret.txt");
    ASSERT_TRUE(QFile::link(victim, path + ".tmp"));
    EXPECT_THROW(writeSecretFile(path, "dpapi:v1:CCCC"), IoError);
    EXPECT_EQ(readWholeFile(victim), "untouched");
}
