// The controller's long work against the controller's own end, and against a
// memory that an import owns: a page that goes away while work runs, and the
// translator who goes on working while a TMX import runs.

#include "async/await_task.h"
#include "controller_fixture.h"
#include "domain/messages.h"
#include "memory/tmx.h"
#include "sync/sync_peer.h"

using namespace lumo;
using namespace lumo::test;

namespace {

QByteArray smallTmx() {
    std::vector<TmEntry> pairs;
    for (const auto& [source, target] : {std::pair{"Save your work now", "اکنون کارتان را ذخیره کنید"},
                                         std::pair{"Close the window", "پنجره را ببندید"}}) {
        TmEntry e;
        e.sourceLang = "en";
        e.targetLang = "fa";
        e.sourceText = QString::fromUtf8(source);
        e.targetText = QString::fromUtf8(target);
        pairs.push_back(std::move(e));
    }
    return buildTmx(pairs, QStringLiteral("en"), std::nullopt);
}

// Awaits a command for its end alone.
template <typename T>
QCoro::Task<> ended(QCoro::Task<T> command) {
    co_await std::move(command);
}

// A controller with everything long work can wait for: a sync server with an
// account, a chat-completions server, a kept scan and two texts to align.
struct LongWorkFixture {
    ControllerFixture f;
    SyncPeer peer;
    LoopbackHttpServer chat{[](const SeenRequest&) { return CannedReply{200, "{}"}; }};

    LongWorkFixture() {
        qputenv("VELMORA_CA_CERTS", testTlsIdentity().caPath.toUtf8());
        peer.addAccount("a@example.com", "passphrase1");
        f.controller->setSyncServiceFactory([this](ProjectStore& store) {
            return createSyncService(store, f.dir.filePath("data"), peer.baseUrl());
        });
    }
    ~LongWorkFixture() { qunsetenv("VELMORA_CA_CERTS"); }

    void openDocument() { awaitTask(f.controller->openPath(f.write("app.xlf", kXliff))); }
    void signIn() {
        ASSERT_EQ(awaitTask(f.controller->signIn(false, "a@example.com", "passphrase1")).message, std::nullopt);
    }
};

TEST(EditorControllerLifetimeTest, AControllerDeletedDuringLongWorkIsNotTouchedWhenTheWorkReturns) {
    const struct {
        const char* name;
        std::function<void(LongWorkFixture&)> prepare;
        std::function<QCoro::Task<>(EditorController&, LongWorkFixture&)> start;
    } cases[] = {
        {"TMX import", [](LongWorkFixture&) {},
         [](EditorController& c, LongWorkFixture&) { return ended(c.importTmxFrom({"m.tmx", smallTmx(), "m.tmx"})); }},
        {"source import", [](LongWorkFixture&) {},
         [](EditorController& c, LongWorkFixture&) {
             return ended(c.openTxtBytes("Open the file.\n\nSave your work.\n", "notes.txt"));
         }},
        {"alignment import",
         [](LongWorkFixture& w) {
             w.f.gateway->answers = {w.f.write("en.txt", "Open the file. Save your work."),
                                     w.f.write("fa.txt", "پرونده را باز کنید. کارتان را ذخیره کنید.")};
         },
         [](EditorController& c, LongWorkFixture&) { return ended(c.importAlignedText()); }},
        {"OCR",
         [](LongWorkFixture& w) {
             awaitTask(w.f.controller->openPdfBytes(readWholeFile(LUMO_TEST_DATA "/ocr/two_page_scan.pdf"),
                                                    "two_page_scan.pdf"));
             ASSERT_FALSE(w.f.controller->pendingOcrBytes().isEmpty());
         },
         [](EditorController& c, LongWorkFixture&) { return ended(c.runOcr("eng")); }},
        {"sync",
         [](LongWorkFixture& w) {
             w.openDocument();
             w.signIn();
         },
         [](EditorController& c, LongWorkFixture&) { return ended(c.syncNow()); }},
        {"sign-in", [](LongWorkFixture&) {},
         [](EditorController& c, LongWorkFixture&) { return ended(c.signIn(false, "a@example.com", "passphrase1")); }},
        {"verification code",
         [](LongWorkFixture& w) { w.f.controller->ensureSync(); },
         [](EditorController& c, LongWorkFixture&) { return ended(c.confirmEmailVerification("123456", "a@example.com")); }},
        {"pre-translation",
         [](LongWorkFixture& w) {
             w.openDocument();
             w.f.memory.add("Save your work", "en", "کارتان را ذخیره کنید", "fa", std::nullopt);
         },
         [](EditorController& c, LongWorkFixture&) { return ended(c.pretranslateFromTm()); }},
        {"AI suggestion",
         [](LongWorkFixture& w) {
             w.openDocument();
             w.f.controller->configureAi(w.chat.baseUrl() + "/v1", "key", "test-model");
         },
         [](EditorController& c, LongWorkFixture&) { return ended(c.suggestActive()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LongWorkFixture w;
        c.prepare(w);
        if (::testing::Test::HasFatalFailure()) continue;
        QCoro::Task<> running = c.start(*w.f.controller, w);  // waits for its worker or its server now
        w.f.controller.reset();
        EXPECT_THROW(awaitTask(std::move(running)), OwnerEnded);
    }
}

TEST(EditorControllerLifetimeTest, DisposingEndsTheWaitingCommandAndTheWorkStillCompletes) {
    ControllerFixture f;
    auto import = f.controller->importTmxFrom({"m.tmx", smallTmx(), "m.tmx"});
    f.controller->dispose();
    EXPECT_THROW(awaitTask(std::move(import)), OwnerEnded);
    EXPECT_EQ(f.memory.count(), 2);  // the import ran to its end, with its own transaction
}

TEST(EditorControllerMemoryTest, CommandsIssuedDuringAnImportFindTheMemoryBusy) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    const TmEntry stored = f.memory.add("Save your work", "en", "کارتان را ذخیره کنید", "fa", std::nullopt);
    ImportGate gate;
    f.memory.importGate = &gate;
    auto import = f.controller->importTmxFrom({"m.tmx", smallTmx(), "m.tmx"});
    gate.waitUntilReached();  // the import owns the memory on its worker thread now
    EXPECT_TRUE(f.controller->busy());

    // The lookup of the segment moved to waits for the import's end, without an error.
    f.controller->nextSegment();
    f.clock.advance(180);
    EXPECT_TRUE(f.controller->tmMatches().empty());
    EXPECT_FALSE(f.controller->tmError());
    // A match shown earlier still applies; only its use is not counted.
    EXPECT_EQ(f.controller->applyTmMatch(TmMatch{stored, 1.0}), std::nullopt);
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("کارتان را ذخیره کنید"));
    // Adding to the memory says why it cannot; the export and a second import are refused.
    EXPECT_EQ(f.controller->addActiveToTm(), messages::memoryBusy());
    EXPECT_THROW(f.controller->exportTmx(), MemoryBusyError);
    EXPECT_THROW(awaitTask(f.controller->importTmxFrom({"m.tmx", smallTmx(), "m.tmx"})), StateError);

    // Pre-translation from another window finds the memory busy and fills nothing.
    ControllerFixture other;
    EditorController second(f.memory, other.projects, *other.terms, std::make_unique<ScriptedFileGateway>(),
                            other.clock, other.dir.filePath("data"));
    awaitTask(second.openPath(other.write("app.xlf", kXliff)));
    EXPECT_EQ(awaitTask(second.pretranslateFromTm()).filled, 0);
    EXPECT_EQ(second.error(), messages::memoryBusy());
    EXPECT_TRUE(second.document()->segments()[1].target().empty());
    second.dispose();

    gate.open();
    EXPECT_EQ(awaitTask(std::move(import)).imported, 2);
    EXPECT_FALSE(f.controller->busy());
    // The import's end looks the active segment up again, and the memory is free.
    EXPECT_EQ(f.controller->tmMatches().size(), 2u);
    EXPECT_EQ(f.controller->tmEntryCount(), 3);
    EXPECT_EQ(f.memory.search("Save your work", "en", "fa", 1, 0.5)[0].entry.useCount, 0);
    EXPECT_EQ(f.controller->addActiveToTm(), std::nullopt);
}

}  // namespace
