// The AI key file: stored protected and owner-only, trimmed, deleted when
// blank, migrated from clear text, unreadable files reading as "no key", the
// environment fallback, and no error text that carries the key.

#include "ai/ai_key_store.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumo;

namespace {

class AiKeyStoreTest : public ::testing::Test {
protected:
    // Members are made in declaration order, so the temporary directory exists before folder takes
    // its path from it. The folder itself is not made here, so the first write in each test has to
    // make it.
    QTemporaryDir dir;
    QString folder = dir.filePath("velmora");
    QString keyFile = folder + "/ai_key.txt";

    // Only the permission bits are kept. If stat fails, the failure is recorded and the zeroed
    // struct gives mode 0.
    mode_t keyFileMode() const {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
        return st.st_mode & 0777;
    }
};

// Sets or clears an environment variable for one test.
class ScopedEnv {
public:
    // qgetenv returns an empty array both for an unset variable and for one set to empty, so m_had
    // records which case it was and the destructor can tell them apart. Only the pointer to name
    // is kept, so it must outlive this object; string literals do.
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : m_name(name), m_old(qgetenv(name)) {
        m_had = qEnvironmentVariableIsSet(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

}  // namespace

TEST_F(AiKeyStoreTest, KeyIsStoredTrimmedProtectedAndOwnerOnly) {
    EXPECT_EQ(aiKeyStatus(folder), messages::aiKeyNotSet());
    // Surrounding spaces are trimmed before storing, so the loaded key below has none.
    saveAiKey(folder, "  sk-live-ABCDEF  ");
    const QByteArray onDisk = readWholeFile(keyFile);
    EXPECT_TRUE(onDisk.startsWith("dpapi:v1:"));
    // Neither half of the key may appear in the bytes on disk, only the prefixed protected form.
    EXPECT_FALSE(onDisk.contains("sk-live"));
    EXPECT_FALSE(onDisk.contains("ABCDEF"));
    EXPECT_EQ(keyFileMode(), 0600u);
    EXPECT_EQ(loadAiKey(folder), "sk-live-ABCDEF");
    EXPECT_EQ(aiKeyStatus(folder), messages::aiKeySet());
    EXPECT_EQ(aiKeyStatus(folder), QString::fromUtf8("تنظیم شده (رمزگذاری\u200cشده)"));
}

TEST_F(AiKeyStoreTest, BlankKeyDeletesTheFile) {
    saveAiKey(folder, "sk-1");
    // A key that is blank after trimming removes the file instead of storing an empty key.
    saveAiKey(folder, "   ");
    EXPECT_FALSE(QFileInfo::exists(keyFile));
    EXPECT_EQ(loadAiKey(folder), "");
    EXPECT_EQ(aiKeyStatus(folder), QString::fromUtf8("تنظیم نشده"));
    // Saving blank when no file exists must not throw.
    saveAiKey(folder, "");  // nothing to delete is fine
}

TEST_F(AiKeyStoreTest, ClearTextFileIsReturnedAndRewrittenProtected) {
    writeFileAtomically(keyFile, "  sk-old-clear \n");
    // Other permissions are set first, so the 0600 check after loading shows that the load rewrote
    // the mode.
    ASSERT_TRUE(QFile::setPermissions(keyFile, QFile::Permissions(0x6644)));
    // The clear-text key comes back trimmed, trailing newline included, and loading rewrites the
    // file in protected form.
    EXPECT_EQ(loadAiKey(folder), "sk-old-clear");
    const QByteArray onDisk = readWholeFile(keyFile);
    EXPECT_TRUE(onDisk.startsWith("dpapi:v1:"));
    EXPECT_FALSE(onDisk.contains("sk-old-clear"));
    EXPECT_EQ(keyFileMode(), 0600u);
    // The second load reads the rewritten protected file and yields the same key.
    EXPECT_EQ(loadAiKey(folder), "sk-old-clear");
}

TEST_F(AiKeyStoreTest, UnusableFilesReadAsNoKeyAndStayInPlace) {
    // A file protected by another user's key.
    QTemporaryDir other;
    saveAiKey(other.path(), "their-key");
    saveAiKey(folder, "my-key");  // gives this folder its own cipher key
    const QByteArray foreign = readWholeFile(other.filePath("ai_key.txt"));
    // Each case's bytes sit in the key file in turn: a file protected under another folder's
    // cipher key, an empty file, a prefix with invalid base64, and valid base64 that does not
    // decrypt.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"another user's", foreign},
        {"empty", ""},
        {"bad base64", "dpapi:v1:***"},
        {"damaged", "dpapi:v1:" + QByteArray(60, 'Q').toBase64()},
    };
    for (const auto& c : cases) {
        writeFileFlushed(keyFile, c.content);
        EXPECT_EQ(loadAiKey(folder), "") << c.name;
        // Unusable content is left byte for byte, not deleted or rewritten.
        EXPECT_EQ(readWholeFile(keyFile), c.content) << c.name;
    }
    // A folder without a cipher key reads nothing and makes no key.
    QTemporaryDir fresh;
    writeFileFlushed(fresh.filePath("ai_key.txt"), foreign);
    EXPECT_EQ(loadAiKey(fresh.path()), "");
    // Loading in a folder with no cipher key must not create one as a side effect.
    EXPECT_FALSE(QFileInfo::exists(fresh.filePath("token_cipher.key")));
    EXPECT_EQ(readWholeFile(fresh.filePath("ai_key.txt")), foreign);
}

TEST_F(AiKeyStoreTest, StoredKeyWinsOverTheEnvironment) {
    // The stored value is trimmed and wins when not blank. The environment value is used only when
    // nothing is stored, and it is returned untrimmed, as in " env-key ".
    const struct {
        const char* stored;
        std::optional<QByteArray> env;
        const char* expected;
    } cases[] = {
        {"", std::nullopt, ""},
        {"", QByteArray(" env-key "), " env-key "},
        {"  stored  ", QByteArray("env-key"), "stored"},
        {"stored", std::nullopt, "stored"},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so each case starts with its own value and the variable is
        // restored at the end of every iteration.
        ScopedEnv env("VELMORA_AI_KEY", c.env);
        EXPECT_EQ(effectiveAiKey(c.stored), c.expected) << c.stored;
    }
}

TEST_F(AiKeyStoreTest, FailedWriteKeepsTheOldFileAndNeverNamesTheKey) {
    saveAiKey(folder, "sk-first");
    const QByteArray before = readWholeFile(keyFile);
    // A directory where the temporary file would go makes the save fail before the real file is
    // replaced.
    ASSERT_TRUE(QDir().mkpath(keyFile + ".tmp"));
    try {
        saveAiKey(folder, "sk-second-SECRET");
        FAIL() << "the write should fail";
    } catch (const LumoError& e) {
        // Neither the error's message nor what() may carry any part of the new key.
        EXPECT_FALSE(e.message().contains("SECRET"));
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("SECRET"));
    }
    // The earlier protected file is untouched and still decrypts to the first key.
    EXPECT_EQ(readWholeFile(keyFile), before);
    EXPECT_EQ(loadAiKey(folder), "sk-first");
}
