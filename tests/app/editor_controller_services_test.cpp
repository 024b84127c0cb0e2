// The controller's network and OCR commands as the screens drive them: AI
// suggestions against a chat-completions server on 127.0.0.1, the account and
// sync commands against the test sync server over TLS, OCR of a kept scan.

#include "async/await_task.h"
#include "controller_fixture.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "sync/sync_peer.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace lumo;
using namespace lumo::test;

namespace {

CannedReply chatAnswer(const QString& content) {
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    const QJsonObject choice{{"index", 0}, {"message", message}};
    return {200, QJsonDocument(QJsonObject{{"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact)};
}

TEST(EditorControllerAiTest, SuggestionKeepsTheSegmentsTagsAndIsWrittenWhenAccepted) {
    ControllerFixture f;
    LoopbackHttpServer chat([](const SeenRequest&) { return chatAnswer(QStringLiteral("[[1]]پرونده[[/1]] را اکنون باز کنید")); });
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    f.memory.add("Open the file now", "en", "اکنون پرونده را باز کنید", "fa", std::nullopt);
    ASSERT_EQ(f.controller->addTerm({}, "file", "پرونده"), std::nullopt);
    f.clock.advance(180);  // the memory lookup of the active segment
    ASSERT_FALSE(f.controller->tmMatches().empty());

    EXPECT_EQ(awaitTask(f.controller->suggestActive()), messages::aiServiceNotSet());
    f.controller->configureAi(chat.baseUrl() + "/v1", " key-1 ", "test-model");
    ASSERT_TRUE(f.controller->aiConfigured());
    f.controller->configureAi(chat.baseUrl() + "/v2", "key-2", "  ");  // no model: the service stays

    EXPECT_EQ(awaitTask(f.controller->suggestActive()), std::nullopt);
    ASSERT_EQ(chat.requests.size(), 1);
    EXPECT_EQ(chat.requests[0].url.path(), "/v1/chat/completions");
    EXPECT_EQ(chat.requests[0].header("authorization"), "Bearer key-1");
    const QString prompt = QString::fromUtf8(chat.requests[0].body);
    EXPECT_TRUE(prompt.contains(QStringLiteral("file => پرونده"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("Open the file now => اکنون پرونده را باز کنید")));
    EXPECT_TRUE(prompt.contains("Open the [[1]]file[[/1]] now"));
    ASSERT_TRUE(f.controller->suggestion());
    EXPECT_EQ(f.controller->suggestionRef(), f.segment(0).ref());
    EXPECT_TRUE(f.segment(0).target().empty());  // nothing changes until accepted

    const int savesBefore = f.projects.saves;
    f.controller->acceptSuggestion();
    EXPECT_FALSE(f.controller->suggestion());
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]پرونده[[/1]] را اکنون باز کنید"));
    EXPECT_EQ(f.segment(0).state(), SegmentState::translated);
    EXPECT_EQ(f.projects.saves, savesBefore + 1);  // written at once, not 2 s later
    EXPECT_TRUE(f.controller->exportPending());
}

TEST(EditorControllerAiTest, RefusalsAndServiceFailuresComeBackAsMessages) {
    ControllerFixture f;
    LoopbackHttpServer chat([](const SeenRequest&) { return chatAnswer(QStringLiteral("بدون تگ")); });
    f.controller->configureAi(chat.baseUrl() + "/v1", {}, "test-model");
    EXPECT_EQ(awaitTask(f.controller->suggestActive()), messages::chooseSegmentFirst());

    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    // The answer lost the segment's tag: refused, nothing suggested.
    const auto lostTag = awaitTask(f.controller->suggestActive());
    ASSERT_TRUE(lostTag);
    EXPECT_TRUE(lostTag->contains("[[1]]")) << lostTag->toStdString();
    EXPECT_FALSE(f.controller->suggestion());

    chat.setHandler([](const SeenRequest&) { return CannedReply{500, "overloaded"}; });
    f.controller->nextSegment();
    EXPECT_EQ(awaitTask(f.controller->suggestActive()), messages::aiUnsuccessful(500, "overloaded"));
    EXPECT_FALSE(f.controller->busy());
}

class EditorControllerSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VELMORA_CA_CERTS", testTlsIdentity().caPath.toUtf8());
        m_peer.addAccount("a@example.com", "passphrase1");
        f.controller->setSyncServiceFactory([this](ProjectStore& store) {
            return createSyncService(store, f.dir.filePath("data"), m_peer.baseUrl());
        });
        awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    }
    void TearDown() override { qunsetenv("VELMORA_CA_CERTS"); }

    SyncRunResult sync() {
        const auto result = awaitTask(f.controller->syncNow());
        EXPECT_TRUE(result) << f.controller->error().value_or("").toStdString();
        return result.value_or(SyncRunResult{});
    }
    QStringList conflictUnits() const {
        QStringList units;
        for (const SyncConflict& c : f.controller->conflicts()) units << c.unitId;
        return units;
    }

    ControllerFixture f;
    SyncPeer m_peer;
};

TEST_F(EditorControllerSyncTest, CredentialsAreCheckedBeforeAnythingIsSent) {
    struct Case {
        bool registering;
        QString email, password, message;
    };
    const Case cases[] = {
        {true, "a@example.com", "abcdefg12", messages::accountPasswordTooShort()},
        {true, "a@example.com", "1234567890", messages::accountPasswordNeedsLetter()},
        {false, "not-an-address", "whatever", messages::accountEmailInvalid()},
    };
    for (const Case& c : cases) {
        const SignInOutcome outcome = awaitTask(f.controller->signIn(c.registering, c.email, c.password));
        EXPECT_EQ(outcome.message, c.message) << c.email.toStdString();
        EXPECT_FALSE(outcome.needsVerification);
    }
    EXPECT_TRUE(m_peer.requests().isEmpty());

    EXPECT_EQ(awaitTask(f.controller->signIn(true, "a@example.com", "passphrase12")).message,
              messages::accountAlreadyRegistered());
    EXPECT_EQ(awaitTask(f.controller->signIn(false, "a@example.com", "wrong-pass1")).message,
              messages::syncRequestRefused("/auth/login", "invalid credentials"));
    EXPECT_FALSE(f.controller->isSignedIn());
}

TEST_F(EditorControllerSyncTest, AnUnconfirmedAddressLeadsToTheCodeStep) {
    m_peer.addAccount("new@example.com", "passphrase1", false);
    const SignInOutcome outcome = awaitTask(f.controller->signIn(false, "new@example.com", "passphrase1"));
    EXPECT_EQ(outcome.message, std::nullopt);
    EXPECT_TRUE(outcome.needsVerification);
    EXPECT_EQ(outcome.email, "new@example.com");

    EXPECT_EQ(awaitTask(f.controller->requestEmailVerification("new@example.com")), 900);
    EXPECT_EQ(awaitTask(f.controller->confirmEmailVerification(" ", "new@example.com")), messages::accountCodeMissing());
    EXPECT_EQ(awaitTask(f.controller->confirmEmailVerification("000000", "new@example.com")),
              messages::accountCodeRejected());
    EXPECT_EQ(awaitTask(f.controller->confirmEmailVerification("123456", "new@example.com")), std::nullopt);
    EXPECT_EQ(awaitTask(f.controller->signIn(false, "new@example.com", "passphrase1")).message, std::nullopt);
    ASSERT_TRUE(f.controller->account());
    EXPECT_EQ(f.controller->account()->email, "new@example.com");
}

TEST_F(EditorControllerSyncTest, PushPullAndConflictsSettledBothWays) {
    ASSERT_EQ(awaitTask(f.controller->signIn(false, "a@example.com", "passphrase1")).message, std::nullopt);
    ASSERT_TRUE(f.controller->isSignedIn());

    // An edit still waiting for the autosave is written and pushed by the run.
    f.controller->updateTarget(f.segment(1), QStringLiteral("کارتان را ذخیره کنید"));
    SyncRunResult result = sync();
    EXPECT_EQ(result.pushed, 1);
    EXPECT_EQ(m_peer.projects["p-1"].units["b"].text, QStringLiteral("کارتان را ذخیره کنید"));
    EXPECT_TRUE(f.controller->lastSyncAt());

    // Elsewhere: c is translated, a (whose source has a tag) too, and b changed
    // while it is edited here again.
    m_peer.commit("p-1", "c", QStringLiteral("بستن"));
    m_peer.commit("p-1", "a", QStringLiteral("باز کنید"));
    m_peer.commit("p-1", "b", QStringLiteral("ذخیره"));
    f.controller->updateTarget(f.segment(1), QStringLiteral("کار را ذخیره کنید"));
    result = sync();
    EXPECT_EQ(result.pushed, 0);
    EXPECT_EQ(result.applied, 1);
    EXPECT_EQ(result.conflicts, 2);
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("بستن"));
    EXPECT_TRUE(f.segment(0).target().empty());  // the tagged segment keeps its target
    EXPECT_EQ(conflictUnits(), QStringList({"b", "a"}));

    // The server's plain text would break the tagged segment: refused, still listed.
    f.controller->resolveConflict("a", true);
    EXPECT_EQ(f.controller->error(), messages::serverTextBreaksTags());
    EXPECT_EQ(conflictUnits(), QStringList({"b", "a"}));
    f.controller->clearError();
    f.controller->resolveConflict("a", false);  // keep the local text: it overrides the server's next time
    f.controller->resolveConflict("b", true);
    EXPECT_TRUE(f.controller->conflicts().isEmpty());
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("ذخیره"));
    EXPECT_EQ(f.segment(1).state(), SegmentState::translated);

    result = sync();
    EXPECT_EQ(result.pushed, 1);  // a only: b took the server's text
    EXPECT_EQ(m_peer.projects["p-1"].units["a"].text, QString());
    EXPECT_EQ(m_peer.projects["p-1"].units["b"].text, QStringLiteral("ذخیره"));
    EXPECT_EQ(m_peer.projects["p-1"].units["b"].revision, 4);

    // An edit made while a run is under way keeps the edit: the server's
    // change to that unit comes back as a conflict.
    m_peer.commit("p-1", "c", QStringLiteral("پنجره را ببندید"));
    auto running = f.controller->syncNow();  // waits for the server now
    f.controller->updateTarget(f.segment(2), QStringLiteral("ببندید"));
    const auto meanwhile = awaitTask(std::move(running));
    ASSERT_TRUE(meanwhile);
    EXPECT_EQ(meanwhile->applied, 0);
    EXPECT_EQ(conflictUnits(), QStringList({"c"}));
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("ببندید"));
    f.controller->resolveConflict("c", false);  // pushed next time, over the server's text
    EXPECT_EQ(sync().pushed, 1);
    EXPECT_EQ(m_peer.projects["p-1"].units["c"].text, QStringLiteral("ببندید"));

    // What the runs wrote survives a restart.
    const QString id = f.controller->project()->id;
    f.controller->closeProject();
    f.restart();
    f.controller->openProject(id);
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("ذخیره"));
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("ببندید"));

    // Signed out, a run ends as the one-line error.
    f.controller->setSyncServiceFactory([this](ProjectStore& store) {
        return createSyncService(store, f.dir.filePath("data"), m_peer.baseUrl());
    });
    f.controller->ensureSync();
    f.controller->signOut();
    EXPECT_FALSE(f.controller->isSignedIn());
    EXPECT_EQ(awaitTask(f.controller->syncNow()), std::nullopt);
    EXPECT_EQ(f.controller->error(), messages::syncSignInFirst());
    EXPECT_FALSE(f.controller->syncing());
    EXPECT_FALSE(f.controller->busy());
}

TEST(EditorControllerOcrTest, AScanWithoutTextBecomesAProjectOfItsRecognisedLines) {
    ControllerFixture f;
    EXPECT_EQ(awaitTask(f.controller->runOcr("eng")), 0);  // nothing kept
    EXPECT_TRUE(f.controller->ocrLanguages().contains("eng"));
    EXPECT_TRUE(f.controller->ocrAvailable());

    const QByteArray scan = readWholeFile(LUMO_TEST_DATA "/ocr/two_page_scan.pdf");
    awaitTask(f.controller->openPdfBytes(scan, "two_page_scan.pdf"));
    ASSERT_TRUE(f.controller->error());
    EXPECT_TRUE(f.controller->error()->endsWith(messages::ocrOffer()));
    EXPECT_FALSE(f.controller->document());

    int progressCalls = 0;
    QObject::connect(f.controller.get(), qOverload<const QString&, qint64, qint64>(&EditorController::progress),
                     [&] { ++progressCalls; });
    EXPECT_EQ(awaitTask(f.controller->runOcr("eng")), 3);
    EXPECT_FALSE(f.controller->error());
    EXPECT_EQ(progressCalls, 2);  // one per page
    ASSERT_TRUE(f.controller->project());
    EXPECT_EQ(f.controller->project()->name, "two_page_scan (OCR)");
    EXPECT_EQ(f.segment(2).ref().unitId, "o2");
    EXPECT_EQ(f.segment(2).sourceText(), "Page two text");
    EXPECT_TRUE(f.controller->pendingOcrBytes().isEmpty());
}

// A kept scan belongs to the import that kept it: declining the offer lets it
// go, and so does the start of the next import.
TEST(EditorControllerOcrTest, AKeptScanIsLetGoWhenDeclinedOrWhenAnotherImportStarts) {
    ControllerFixture f;
    const QByteArray scan = readWholeFile(LUMO_TEST_DATA "/ocr/two_page_scan.pdf");
    struct Case {
        const char* name;
        std::function<void()> next;
    };
    const Case cases[] = {
        {"declined", [&] { f.controller->declineOcr(); }},
        {"another import", [&] { awaitTask(f.controller->openPath(f.write("app.xlf", kXliff))); }},
        {"a failed import", [&] { awaitTask(f.controller->openDocxBytes("not a zip", "broken.docx")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.controller->closeProject();
        awaitTask(f.controller->openPdfBytes(scan, "two_page_scan.pdf"));
        ASSERT_FALSE(f.controller->pendingOcrBytes().isEmpty());
        EXPECT_EQ(f.controller->pendingOcrName(), "two_page_scan.pdf");
        c.next();
        EXPECT_TRUE(f.controller->pendingOcrBytes().isEmpty());
        EXPECT_TRUE(f.controller->pendingOcrName().isEmpty());
        EXPECT_EQ(awaitTask(f.controller->runOcr("eng")), 0);  // nothing left to recognise
    }
}

TEST(EditorControllerAccountRestoreTest, RestoringTheAccountIsSilentWhenTheServiceCannotBeMade) {
    ControllerFixture f;
    f.controller->setSyncServiceFactory(
        [](ProjectStore&) -> std::unique_ptr<SyncService> { throw SyncException(messages::syncHttpsRequired()); });
    f.controller->restoreAccount();
    EXPECT_EQ(f.controller->error(), std::nullopt);
    EXPECT_FALSE(f.controller->isSignedIn());
}

TEST(EditorControllerProjectsTest, TheListHoldsEveryProjectAndAPackageOpensFromItsBytes) {
    ControllerFixture f;
    for (int i = 0; i < 23; ++i) f.controller->createEmptyProject(QStringLiteral("P%1").arg(i), "en", "fa");
    f.controller->loadRecent();
    EXPECT_EQ(f.controller->recentProjects().size(), 23u);

    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    f.gateway->answers = {f.dir.filePath("app.lumo")};
    ASSERT_TRUE(f.controller->saveAsLumo());
    f.controller->closeProject();
    EXPECT_TRUE(f.controller->openLumoFile({"app.lumo", readWholeFile(f.dir.filePath("app.lumo")), {}}));
    ASSERT_NE(f.controller->document(), nullptr);
    EXPECT_EQ(f.controller->totalCount(), 3);
    EXPECT_FALSE(f.controller->openLumoFile({"junk.lumo", "not a zip", {}}));
    EXPECT_TRUE(f.controller->error());
}

}  // namespace

namespace {

TEST(EditorControllerMemoryTest, TmxImportRunsOnAWorkerWithProgressAndReportsFailures) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    QList<qint64> progress;
    QObject::connect(f.controller.get(), qOverload<const QString&, qint64, qint64>(&EditorController::progress),
                     [&](const QString&, qint64 done, qint64) { progress << done; });
    const QByteArray tmx = readWholeFile(LUMO_CORPUS_DIR "/memory-en-fa.tmx");
    f.gateway->answers = {f.write("memory.tmx", tmx)};
    const auto result = awaitTask(f.controller->importTmx());
    ASSERT_TRUE(result);
    EXPECT_GT(result->imported, 10000);
    EXPECT_EQ(f.controller->tmEntryCount(), f.memory.count());
    EXPECT_FALSE(f.controller->busy());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), tmx.size());  // the whole file was read
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // The memory's own failure reaches the caller, and the frame ends.
    EXPECT_THROW(awaitTask(f.controller->importTmxFrom({"broken.tmx", "<tmx><body><tu>", "broken.tmx"})), LumoError);
    EXPECT_FALSE(f.controller->busy());
    EXPECT_EQ(f.controller->addActiveToTm(), messages::targetEmptyTranslateFirst());  // the memory is free again
}

}  // namespace
