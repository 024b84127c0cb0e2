// account.json: sealed and owner-only, exact JSON inside, the plain-JSON
// migration, and every unusable file reading as signed out and left alone.

#include "sync/session_store.h"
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

const SyncSession kSession{"acc-TOKEN-1234", "ref-TOKEN-5678", 3600, {"u-1", "reza@example.org", true}};

class SessionStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<JsonSessionStore> store = createSessionStore(dir.path());
    SodiumTokenCipher cipher{dir.path()};

    QByteArray fileBytes() const { return readWholeFile(store->path()); }
    QByteArray unsealedFile() const { return *unprotectText(cipher, QString::fromUtf8(fileBytes())); }
};

}  // namespace

TEST_F(SessionStoreTest, SavedSessionIsSealedOwnerOnlyAndReadsBack) {
    EXPECT_EQ(store->load(), std::nullopt);
    store->save(kSession);
    EXPECT_EQ(store->path(), dir.filePath("account.json"));
    const QByteArray onDisk = fileBytes();
    EXPECT_TRUE(onDisk.startsWith("dpapi:v1:"));
    EXPECT_FALSE(onDisk.contains("TOKEN"));
    EXPECT_FALSE(onDisk.contains("reza"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(store->path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(unsealedFile(), R"({"access":"acc-TOKEN-1234","refresh":"ref-TOKEN-5678","expires_in":3600,)"
                              R"("account":{"id":"u-1","email":"reza@example.org","email_verified":true}})");
    EXPECT_EQ(store->load(), kSession);
    EXPECT_EQ(createSessionStore(dir.path())->load(), kSession) << "a new run reads the same session";
}

TEST_F(SessionStoreTest, PlainJsonFromAnEarlyBuildIsReadAndSealed) {
    writeFileFlushed(store->path(),
                     R"({"access":"a-TOKEN","refresh":"r-TOKEN","expires_in":60,"account":{"id":"7","email":"e@x"}})");
    const std::optional<SyncSession> session = store->load();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->accessToken, "a-TOKEN");
    EXPECT_EQ(session->account.email, "e@x");
    EXPECT_FALSE(session->account.emailVerified);
    EXPECT_TRUE(fileBytes().startsWith("dpapi:v1:"));
    EXPECT_FALSE(fileBytes().contains("TOKEN"));
    EXPECT_EQ(store->load(), session);
}

TEST_F(SessionStoreTest, StoredObjectsAreReadWithTheirDefaults) {
    const struct {
        const char* json;
        std::optional<SyncSession> expected;
    } cases[] = {
        {R"({"access":"a","refresh":"r","account":{}})", SyncSession{"a", "r", 0, {}}},
        {R"({"access":"a","refresh":"r","expires_in":"60","account":{"id":5,"email_verified":"true"}})",
         SyncSession{"a", "r", 0, {}}},
        {R"({"access":"a","refresh":"r","expires_in":1.5,"account":{"email_verified":true}})",
         SyncSession{"a", "r", 0, {"", "", true}}},
        {R"({"access":"a","refresh":"r"})", std::nullopt},
        {R"({"access":"a","refresh":null,"account":{}})", std::nullopt},
        {R"({"access":1,"refresh":"r","account":{}})", std::nullopt},
        {R"({"access":"a","refresh":"r","account":[]})", std::nullopt},
        {R"(["a","r"])", std::nullopt},
    };
    for (const auto& c : cases) {
        writeSecretFile(store->path(), protectText(cipher, c.json));
        EXPECT_EQ(store->load(), c.expected) << c.json;
    }
}

TEST_F(SessionStoreTest, UnusableFilesReadAsSignedOutAndAreLeftInPlace) {
    QTemporaryDir other;
    createSessionStore(other.path())->save(kSession);
    store->save(kSession);  // this user's own key exists too
    const QByteArray foreign = readWholeFile(other.filePath("account.json"));
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"another user's", foreign},
        {"blank", "  \n"},
        {"bad base64", "dpapi:v1:not*base64"},
        {"damaged seal", "dpapi:v1:" + QByteArray(64, '\x07').toBase64()},
        {"broken plain json", R"({"access":"a-TOKEN",)"},
        {"plain json that is no session", R"({"access":"a-TOKEN"})"},
    };
    for (const auto& c : cases) {
        writeFileFlushed(store->path(), c.content);
        EXPECT_EQ(store->load(), std::nullopt) << c.name;
        EXPECT_EQ(fileBytes(), c.content) << c.name;
    }
}

TEST_F(SessionStoreTest, ClearDeletesTheFile) {
    store->clear();
    store->save(kSession);
    store->clear();
    EXPECT_FALSE(QFileInfo::exists(store->path()));
    EXPECT_EQ(store->load(), std::nullopt);
}

TEST_F(SessionStoreTest, FailedSaveKeepsTheOldSessionAndNamesNoToken) {
    store->save(kSession);
    ASSERT_TRUE(QDir().mkpath(store->path() + ".tmp"));
    SyncSession next = kSession;
    next.accessToken = "acc-NEW-SECRET";
    try {
        store->save(next);
        FAIL() << "the save should fail";
    } catch (const LumoError& e) {
        EXPECT_FALSE(e.message().contains("SECRET"));
    }
    EXPECT_EQ(store->load(), kSession);
}
