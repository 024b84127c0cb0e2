// Synchronisation runs of a stored project (real SQLite store) against the
// test sync server over TLS, and the service's session kept in the data folder.

#include "async/await_task.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "projects/project_store.h"
#include "settings/settings_store.h"
#include "sync/io_sync_transport.h"
#include "sync/sync_service.h"
#include "sync_peer.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

namespace {

class SyncServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VELMORA_CA_CERTS", testTlsIdentity().caPath.toUtf8());
        m_peer.addAccount("a@example.com", "passphrase1");
        const QByteArray bytes = readWholeFile(LUMO_TEST_DATA "/sync/book.xlf");
        m_projectId = m_store->create(XliffCodec::import(bytes, "book.xlf"), "Book", bytes, QString("book.xlf"), "xliff")
                          .summary.id;
    }
    void TearDown() override { qunsetenv("VELMORA_CA_CERTS"); }

    std::unique_ptr<SyncService> service(const std::optional<QString>& url = std::nullopt) {
        return createSyncService(*m_store, m_dir.path(), url.value_or(m_peer.baseUrl()));
    }
    std::unique_ptr<SyncService> signedInService() {
        auto s = service();
        awaitTask(s->signIn("a@example.com", "passphrase1"));
        return s;
    }
    // Edits targets the way the editor's autosave stores them.
    void edit(const std::map<QString, QString>& targets) {
        ProjectSession session = m_store->open(m_projectId);
        std::vector<const Segment*> changed;
        for (Segment& segment : session.document->segments()) {
            const auto it = targets.find(segment.ref().unitId);
            if (it == targets.end()) continue;
            segment.replaceTarget({makeText(it->second)});
            changed.push_back(&segment);
        }
        m_store->saveSegments(m_projectId, changed);
    }
    QStringList pendingUnits() {
        QStringList units;
        for (const PendingChange& change : m_store->pendingSync(m_projectId)) units << change.unitId;
        return units;
    }
    SyncReport sync(SyncService& s) { return awaitTask(s.sync(m_projectId, "Book", "en", "fa")); }

    QTemporaryDir m_dir;
    std::unique_ptr<ProjectStore> m_store = createProjectStore(m_dir.path());
    QString m_projectId;
    SyncPeer m_peer;
};

QStringList unitsOf(const QList<RemoteChange>& changes) {
    QStringList out;
    for (const RemoteChange& c : changes) out << c.unitId + u'@' + QString::number(c.revision) + u'=' + c.targetText;
    return out;
}

TEST_F(SyncServiceTest, FirstRunCreatesAndLinksTheServerProjectAndPushesWhatIsPending) {
    edit({{"u1", "فایل را باز کنید."}, {"u2", "ذخیره کنید."}});
    auto s = signedInService();
    const SyncReport report = sync(*s);
    EXPECT_EQ(m_peer.calls().mid(1), QStringList({"POST /projects", "POST /sync/push", "GET /sync/pull"}));
    EXPECT_EQ(m_peer.requests()[1].body, R"({"name":"Book","source_lang":"en","target_lang":"fa"})");
    EXPECT_EQ(m_peer.requests()[3].url.query(), "project_id=p-1&since=0");
    EXPECT_EQ(m_store->remoteInfo(m_projectId).remoteId, "p-1");
    EXPECT_EQ(m_peer.projects["p-1"].units["u2"].text, "ذخیره کنید.");
    EXPECT_EQ(report.pushed, 2);
    EXPECT_TRUE(report.conflicts.isEmpty());
    EXPECT_TRUE(report.remote.isEmpty());  // our own changes, pulled back, are left out
    EXPECT_EQ(report.revision, 2);
    EXPECT_TRUE(pendingUnits().isEmpty());
}

TEST_F(SyncServiceTest, ChangesFromElsewhereAreNeverSkippedAndConflictsAreReported) {
    edit({{"u1", "یک"}, {"u2", "دو"}});
    auto s = signedInService();
    m_store->setRemoteRevision(m_projectId, sync(*s).revision);  // as the editor records it

    // Meanwhile on another device, before this device pushes again:
    m_peer.commit("p-1", "u3", "از جای دیگر");
    m_peer.commit("p-1", "u1", "یکِ دیگر");
    edit({{"u1", "یکِ من"}, {"u2", "دوِ من"}});
    const SyncReport report = sync(*s);
    EXPECT_EQ(m_peer.requests().last().url.query(), "project_id=p-1&since=2");
    EXPECT_EQ(report.pushed, 1);
    ASSERT_EQ(report.conflicts.size(), 1);
    EXPECT_EQ(report.conflicts[0].unitId, "u1");
    EXPECT_EQ(report.conflicts[0].serverText, "یکِ دیگر");
    EXPECT_EQ(report.conflicts[0].serverRevision, 4);
    // u3 changed before the push reached revision 5 and still arrives; u1 and
    // u2 were pending in this run and are left out.
    EXPECT_EQ(unitsOf(report.remote), QStringList({"u3@3=از جای دیگر"}));
    EXPECT_EQ(report.revision, 5);
    EXPECT_EQ(pendingUnits(), QStringList({"u1"}));  // the conflict waits for the user
}

TEST_F(SyncServiceTest, WithNothingPendingItOnlyPullsAndNeverAsksForTheSameChangesTwice) {
    auto s = signedInService();
    SyncReport report = sync(*s);  // links; nothing anywhere yet
    EXPECT_EQ(report.pushed, 0);
    EXPECT_EQ(report.revision, 0);
    m_peer.commit("p-1", "u2", "دو");
    m_peer.commit("p-1", "u3", "سه", "reviewed");
    report = sync(*s);
    EXPECT_EQ(unitsOf(report.remote), QStringList({"u2@1=دو", "u3@2=سه"}));
    EXPECT_EQ(report.remote[1].state, "reviewed");
    EXPECT_EQ(report.revision, 2);
    m_store->setRemoteRevision(m_projectId, report.revision);

    report = sync(*s);
    EXPECT_TRUE(report.remote.isEmpty());
    EXPECT_EQ(report.revision, 2);  // nothing came: the starting revision
    EXPECT_EQ(m_peer.calls().filter("/sync/push").size(), 0);
}

TEST_F(SyncServiceTest, ManyPendingChangesGoInChunksOfAThousand) {
    QByteArray xliff = R"(<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="big" source-language="en" target-language="fa" datatype="plaintext"><body>)";
    for (int i = 0; i < 2500; ++i) xliff += QByteArray("<trans-unit id=\"b") + QByteArray::number(i) + "\"><source>Line " + QByteArray::number(i) + "</source></trans-unit>";
    xliff += "</body></file></xliff>";
    const QString big = m_store->create(XliffCodec::import(xliff, "big.xlf"), "Big", xliff, QString("big.xlf"), "xliff").summary.id;
    ProjectSession session = m_store->open(big);
    std::vector<const Segment*> changed;
    for (Segment& segment : session.document->segments()) {
        segment.replaceTarget({makeText(QStringLiteral("خط ") + segment.ref().unitId)});
        changed.push_back(&segment);
    }
    m_store->saveSegments(big, changed);

    auto s = signedInService();
    const SyncReport report = awaitTask(s->sync(big, "Big", "en", "fa"));
    QList<qsizetype> sizes;
    for (const SeenRequest& request : m_peer.requests())
        if (request.url.path() == "/sync/push") sizes << QJsonDocument::fromJson(request.body)["changes"].toArray().size();
    EXPECT_EQ(sizes, QList<qsizetype>({1000, 1000, 500}));
    EXPECT_EQ(report.pushed, 2500);
    EXPECT_EQ(report.revision, 2500);
    EXPECT_TRUE(m_store->pendingSync(big).empty());
}

TEST_F(SyncServiceTest, RefusesToRunSignedOutOrWithoutAServerProjectId) {
    auto s = service();
    try {
        sync(*s);
        FAIL();
    } catch (const SyncException& e) {
        EXPECT_EQ(e.message(), messages::syncSignInFirst());
    }
    EXPECT_TRUE(m_peer.requests().isEmpty());

    s = signedInService();
    m_peer.server().setHandler([](const SeenRequest&) { return CannedReply{201, R"({"id":null})"}; });
    try {
        sync(*s);
        FAIL();
    } catch (const SyncException& e) {
        EXPECT_EQ(e.message(), messages::syncNoProjectId());
    }
    EXPECT_FALSE(m_store->remoteInfo(m_projectId).remoteId);
}

TEST_F(SyncServiceTest, TheSessionLivesInTheDataFolderSealed) {
    const QString accountFile = QDir(m_dir.path()).filePath("account.json");
    auto first = signedInService();
    ASSERT_TRUE(QFile::exists(accountFile));
    const QByteArray stored = readWholeFile(accountFile);
    EXPECT_TRUE(stored.startsWith("dpapi:v1:"));
    EXPECT_FALSE(stored.contains(m_peer.accessToken().toUtf8()));

    // A later start is signed in without asking the server anything.
    const qsizetype before = m_peer.requests().size();
    auto second = service();
    EXPECT_TRUE(second->isSignedIn());
    EXPECT_EQ(second->session()->account.email, "a@example.com");
    EXPECT_EQ(m_peer.requests().size(), before);

    // A renewal during a run is kept for the next start.
    m_peer.expireAccessToken();
    sync(*second);
    EXPECT_EQ(service()->session()->accessToken, m_peer.accessToken());

    second->signOut();
    EXPECT_FALSE(QFile::exists(accountFile));
    EXPECT_FALSE(service()->isSignedIn());
}

TEST_F(SyncServiceTest, OnlyHttpsServersAreUsed) {
    const struct {
        QString url, refusal;
    } cases[] = {
        {"http://sync.example.com", messages::syncHttpsRequired()},
        {"ftp://x", messages::syncHttpsRequired()},
        {"  http://127.0.0.1:1", messages::syncHttpsRequired()},
        {"", messages::syncServerNotSet()},
        {"   ", messages::syncServerNotSet()},
    };
    for (const auto& c : cases) {
        try {
            service(c.url);
            ADD_FAILURE() << c.url.toStdString();
        } catch (const SyncException& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
    // A fresh data folder names no server.
    try {
        createSyncService(*m_store, m_dir.path());
        ADD_FAILURE() << "made without a server";
    } catch (const SyncException& e) {
        EXPECT_EQ(e.message(), messages::syncServerNotSet());
    }
    // The settings' address is used when none is given.
    AppSettings settings;
    settings.serverUrl = "http://sync.example.com";
    SettingsStore(m_dir.path()).save(settings);
    EXPECT_THROW(createSyncService(*m_store, m_dir.path()), SyncException);
    settings.serverUrl = " " + m_peer.baseUrl() + " ";
    SettingsStore(m_dir.path()).save(settings);
    auto s = createSyncService(*m_store, m_dir.path());
    awaitTask(s->signIn("a@example.com", "passphrase1"));
    EXPECT_TRUE(s->isSignedIn());
}

TEST_F(SyncServiceTest, TheSettingsCaFileIsTrustedBesideTheSystemAuthorities) {
    qunsetenv("VELMORA_CA_CERTS");  // the settings alone name the peer's authority
    const QString junk = m_dir.filePath("junk.pem");
    writeFileFlushed(junk, "not a certificate");
    enum class Outcome { untrusted, unreadable, signsIn };
    const struct {
        QString caFile;
        Outcome outcome;
    } cases[] = {
        {"", Outcome::untrusted},
        {junk, Outcome::unreadable},
        {m_dir.filePath("missing.pem"), Outcome::unreadable},
        {testTlsIdentity().caPath, Outcome::signsIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caFile.toStdString());
        AppSettings settings;
        settings.serverUrl = m_peer.baseUrl();
        settings.syncCaFile = c.caFile;
        SettingsStore(m_dir.path()).save(settings);
        if (c.outcome == Outcome::unreadable) {
            try {
                createSyncService(*m_store, m_dir.path());
                ADD_FAILURE() << "made with an unreadable CA file";
            } catch (const IoError& e) {
                EXPECT_EQ(e.message(), messages::syncCaFileUnreadable(c.caFile));
            }
            continue;
        }
        auto s = createSyncService(*m_store, m_dir.path());
        if (c.outcome == Outcome::untrusted) {
            EXPECT_THROW(awaitTask(s->signIn("a@example.com", "passphrase1")), SyncException);
            continue;
        }
        awaitTask(s->signIn("a@example.com", "passphrase1"));
        EXPECT_TRUE(s->isSignedIn());
    }
}

}  // namespace
