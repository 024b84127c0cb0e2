// account register | login | verify | logout | status against the test sync
// server over TLS, trusted through VELMORA_CA_CERTS.

#include "cli_serving_runner.h"
#include "domain/messages.h"
#include "sync/sync_peer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo::test;

namespace {

// Runs the account verb against a local SyncPeer, with a data folder per test. The CA path in
// VELMORA_CA_CERTS lets the child accept the peer's TLS certificate.
class AccountVerbTest : public ::testing::Test {
protected:
    // Prefixes every call with account --server and the peer's base URL. runCliServing keeps this
    // process's event loop running, so the peer can answer while the child waits.
    CliResult account(const QStringList& args) {
        return runCliServing(QStringList{"account", "--server", m_peer.baseUrl()} + args, m_data.path(),
                             {{"VELMORA_CA_CERTS", testTlsIdentity().caPath}});
    }
    // Parses the output of status --json. A non-zero exit is reported, but whatever object parsed
    // is still returned.
    QJsonObject status() {
        const CliResult r = account({"status", "--json"});
        EXPECT_EQ(r.exitCode, 0);
        return QJsonDocument::fromJson(r.out).object();
    }
    // Refusals arrive on stderr as "error: " followed by the message and a newline.
    static QString error(const QString& message) { return QStringLiteral("error: ") + message + u'\n'; }

    QTemporaryDir m_data;
    SyncPeer m_peer;
};

TEST_F(AccountVerbTest, RegisterConfirmSignInAndOut) {
    // With verification required, register succeeds, but the account cannot sign in until it is
    // verified.
    m_peer.requireVerification = true;
    CliResult r = account({"register", "--email", "new@example.com", "--password", "passphrase1"});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(r.outText(), "verification code sent to new@example.com\n");
    // Registering does not sign in: email and email_verified come back as JSON null.
    EXPECT_EQ(status(), QJsonObject({{"signed_in", false}, {"email", QJsonValue()}, {"email_verified", QJsonValue()}}));

    r = account({"login", "--email", "new@example.com", "--password", "passphrase1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), error(QStringLiteral("ایمیل تأیید نشده است.")));

    r = account({"verify", "--email", "new@example.com"});
    // verify without --code asks for a new code; the reply gives the code's lifetime in seconds.
    EXPECT_EQ(r.outText(), "verification code sent to new@example.com; valid for 900 seconds\n");
    r = account({"verify", "--email", "new@example.com", "--code", "111111"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), error(QStringLiteral("کد درست نیست یا منقضی شده است.")));
    // The code is trimmed before the check, so " 123456 " is accepted where 111111 was refused.
    r = account({"verify", "--email", "new@example.com", "--code", " 123456 "});
    EXPECT_EQ(r.outText(), "email verified\n");

    r = account({"login", "--email", "new@example.com", "--password", "passphrase1"});
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    EXPECT_EQ(r.outText(), "signed in as new@example.com\n");
    EXPECT_EQ(status(), QJsonObject({{"signed_in", true}, {"email", "new@example.com"}, {"email_verified", true}}));
    // The session is kept in account.json in the data folder. Its bytes begin with the dpapi:v1:
    // prefix and hold no readable copy of the peer's refresh token.
    QFile sessionFile(QDir(m_data.path()).filePath("account.json"));
    ASSERT_TRUE(sessionFile.open(QIODevice::ReadOnly));
    const QByteArray stored = sessionFile.readAll();
    EXPECT_TRUE(stored.startsWith("dpapi:v1:"));
    EXPECT_FALSE(stored.contains(m_peer.refreshToken().toUtf8()));

    EXPECT_EQ(account({"logout"}).exitCode, 0);
    EXPECT_FALSE(status()["signed_in"].toBool());
}

// Each case exits with code 2 and its message, while the peer records no request, so these checks
// run in the client.
TEST_F(AccountVerbTest, LocalChecksComeBeforeAnyRequest) {
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"register", "--email", "a@example.com", "--password", "short1abc"}, QStringLiteral("رمز عبور باید حداقل ۱۰ نویسه باشد.")},
        {{"register", "--email", "a@example.com", "--password", "12345678901"}, QStringLiteral("رمز عبور باید حداقل یک حرف داشته باشد.")},
        {{"login", "--email", "not-an-address", "--password", "whatever"}, QStringLiteral("ایمیل معتبر نیست.")},
        {{"verify", "--email", "a@example.com", "--code", "  "}, QStringLiteral("کد را وارد کنید.")},
    };
    // short1abc is nine characters, under the minimum; 12345678901 is long enough but has no
    // letter.
    for (const auto& c : cases) {
        const CliResult r = account(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.errText(), error(c.message));
    }
    // requests() stays empty, showing that all four cases were refused before anything was sent.
    EXPECT_TRUE(m_peer.requests().isEmpty());
}

TEST_F(AccountVerbTest, ServerRefusalsInTheEditorsWords) {
    // Registering an email the peer already knows is refused in the client's own wording. A wrong
    // password keeps the server's text, wrapped by syncRequestRefused together with the endpoint
    // path.
    m_peer.addAccount("a@example.com", "passphrase1");
    CliResult r = account({"register", "--email", "a@example.com", "--password", "passphrase1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), error(QStringLiteral("این ایمیل قبلاً ثبت شده است؛ از تب «ورود» وارد شوید.")));
    r = account({"login", "--email", "a@example.com", "--password", "wrong-one"});
    EXPECT_EQ(r.errText(), error(lumo::messages::syncRequestRefused("/auth/login", "invalid credentials")));

    // A plain http server URL other than the test peer's is reported as the sync server being
    // unavailable, with exit code 2.
    r = runCliServing({"account", "--server", "http://sync.example.com", "login", "--email", "a@example.com",
                       "--password", "passphrase1"},
                      m_data.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), error(QStringLiteral("سرور همگام\u200cسازی در دسترس نیست.")));

    // No server on the command line and none in the settings.
    r = runCliServing({"account", "login", "--email", "a@example.com", "--password", "passphrase1"}, m_data.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), error(QStringLiteral("نشانی سرور همگام\u200cسازی تنظیم نشده است. آن را در تنظیمات وارد کنید.")));
}

}  // namespace
