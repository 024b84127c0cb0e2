// sync PROJECT_ID on a stored project against the test sync server over TLS:
// the editor's sync command from the command line.

#include "cli_serving_runner.h"
#include "domain/messages.h"
#include "sync/sync_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo::test;

namespace {

class SyncVerbTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_peer.addAccount("a@example.com", "passphrase1");
        const CliResult created = run({"project", "create", LUMO_TEST_DATA "/sync/book.xlf", "--json"});
        ASSERT_EQ(created.exitCode, 0) << created.errText().toStdString();
        m_id = QJsonDocument::fromJson(created.out)["id"].toString();
    }
    CliResult run(const QStringList& args) {
        return runCliServing(args, m_data.path(), {{"VELMORA_CA_CERTS", testTlsIdentity().caPath}});
    }
    QJsonObject sync() {
        const CliResult r = run({"sync", m_id, "--server", m_peer.baseUrl(), "--json"});
        EXPECT_EQ(r.exitCode, 0) << r.errText().toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }
    void signIn() {
        ASSERT_EQ(run({"account", "--server", m_peer.baseUrl(), "login", "--email", "a@example.com", "--password",
                       "passphrase1"})
                      .exitCode,
                  0);
    }

    QTemporaryDir m_data;
    SyncPeer m_peer;
    QString m_id;
};

TEST_F(SyncVerbTest, PullsAppliesAndStoresChangesFromElsewhere) {
    signIn();
    EXPECT_EQ(sync(), QJsonObject({{"pushed", 0}, {"applied", 0}, {"conflicts", QJsonArray()}}));
    m_peer.commit("p-1", "u2", "ذخیره کنید.");
    m_peer.commit("p-1", "u4", "دکمه را بزنید.");  // its source has a tag the plain text would lose
    m_peer.commit("p-1", "u3", "پنجره را ببندید.", "reviewed");
    EXPECT_EQ(sync(), QJsonObject({{"pushed", 0},
                                   {"applied", 2},
                                   {"conflicts", QJsonArray({QJsonObject{{"unit_id", "u4"},
                                                                         {"server_text", "دکمه را بزنید."},
                                                                         {"server_revision", 2}}})}}));
    const CliResult shown = run({"project", "show", m_id, "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(shown.out)["translated_count"].toInt(), 2);

    // Nothing is pulled twice and nothing pulled is pushed back.
    EXPECT_EQ(sync(), QJsonObject({{"pushed", 0}, {"applied", 0}, {"conflicts", QJsonArray()}}));
    EXPECT_TRUE(m_peer.calls().filter("/sync/push").isEmpty());
    EXPECT_EQ(m_peer.requests().last().url.query(), "project_id=p-1&since=3");

    const CliResult text = run({"sync", m_id, "--server", m_peer.baseUrl()});
    EXPECT_EQ(text.outText(), "pushed 0, applied 0, conflicts 0\n");
    // The sign-in kept its server's address: later runs need not name it.
    const CliResult unnamed = run({"sync", m_id});
    EXPECT_EQ(unnamed.outText(), "pushed 0, applied 0, conflicts 0\n") << unnamed.errText().toStdString();
}

TEST_F(SyncVerbTest, RefusalsExitWithTheMessage) {
    CliResult r = run({"sync", m_id, "--server", m_peer.baseUrl()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), QStringLiteral("error: برای همگام\u200cسازی ابتدا وارد حساب شوید.\n"));
    r = run({"sync", "no-such-project", "--server", m_peer.baseUrl()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), "error: " + lumo::messages::projectNotFound("no-such-project") + "\n");
    r = run({"sync", m_id, "--server", "http://sync.example.com"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), QStringLiteral("error: آدرس سرور در نسخه\u200cی عرضه باید https باشد.\n"));
    EXPECT_TRUE(m_peer.requests().isEmpty());
}

}  // namespace
