// The editor controller driven as the screens drive it, over real stores in a
// temporary data folder, with a manual clock for the debounced timers.

#include "app/editor_controller.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/inline_codec.h"
#include "filters/document_import.h"
#include "scripted_file_gateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using lumo::testing::ScriptedFileGateway;

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// A project store that can be told to fail its writes, as a full disk would.
class FailingProjectStore final : public ProjectStore {
public:
    explicit FailingProjectStore(std::unique_ptr<ProjectStore> real) : m_real(std::move(real)) {}
    bool failWrites = false;

    ProjectSession create(std::unique_ptr<XliffDocument> d, const QString& n, const QByteArray& b,
                          const std::optional<QString>& p, const QString& f) override {
        return m_real->create(std::move(d), n, b, p, f);
    }
    ProjectSession createEmpty(const QString& n, const QString& s, const QString& t) override {
        return m_real->createEmpty(n, s, t);
    }
    ProjectSession attachSource(std::unique_ptr<XliffDocument> d, const QString& n, const QString& id,
                                const QByteArray& b, const QString& f) override {
        return m_real->attachSource(std::move(d), n, id, b, f);
    }
    ProjectSession open(const QString& id) override { return m_real->open(id); }
    std::optional<ProjectSummary> find(const QString& id) override { return m_real->find(id); }
    std::vector<ProjectSummary> recent() override { return m_real->recent(); }
    std::vector<ProjectSummary> all() override { return m_real->all(); }
    void saveSegments(const QString& id, const std::vector<const Segment*>& segments) override {
        if (failWrites) throw IoError(QStringLiteral("disk full"));
        ++saves;
        m_real->saveSegments(id, segments);
    }
    void saveCursor(const QString& id, int ordinal) override { m_real->saveCursor(id, ordinal); }
    void markClosed(const QString& id) override { m_real->markClosed(id); }
    void deleteProject(const QString& id) override { m_real->deleteProject(id); }
    QString projectDirectory(const QString& id) const override { return m_real->projectDirectory(id); }
    ProjectSession importPackage(const QString& f, const PackageFiles& files, const QString& n, const QString& fmt,
                                 const QString& s, const std::optional<QString>& t) override {
        return m_real->importPackage(f, files, n, fmt, s, t);
    }
    void linkRemote(const QString& id, const QString& r) override { m_real->linkRemote(id, r); }
    RemoteInfo remoteInfo(const QString& id) override { return m_real->remoteInfo(id); }
    void setRemoteRevision(const QString& id, qint64 r) override { m_real->setRemoteRevision(id, r); }
    std::vector<PendingChange> pendingSync(const QString& id) override { return m_real->pendingSync(id); }
    void markSynced(const QString& id, const RevisionMap& r) override { m_real->markSynced(id, r); }
    void setBaseRevisions(const QString& id, const RevisionMap& r) override { m_real->setBaseRevisions(id, r); }

    int saves = 0;

private:
    std::unique_ptr<ProjectStore> m_real;
};

// Counts lookups, to see the 180 ms debounce.
class CountingMemory final : public TranslationMemory {
public:
    explicit CountingMemory(const QString& path) : m_real(path) {}
    int searches = 0;
    TmEntry add(const QString& s, const QString& sl, const QString& t, const QString& tl,
                const std::optional<QString>& p) override {
        return m_real.add(s, sl, t, tl, p);
    }
    void addMany(const std::vector<TmEntry>& e) override { m_real.addMany(e); }
    std::vector<TmMatch> search(const QString& s, const QString& sl, const QString& tl, int limit,
                                double threshold) override {
        ++searches;
        return m_real.search(s, sl, tl, limit, threshold);
    }
    void markUsed(const QString& id) override { m_real.markUsed(id); }
    qint64 count() override { return m_real.count(); }
    TmxImportResult importTmx(QIODevice& d, const TmxLimits& l) override { return m_real.importTmx(d, l); }
    QByteArray exportTmx(const std::optional<QString>& s, const std::optional<QString>& t) override {
        return m_real.exportTmx(s, t);
    }

private:
    SqliteTranslationMemory m_real;
};

struct Fixture {
    QTemporaryDir dir;
    FailingProjectStore projects{createProjectStore(dir.filePath("data"))};
    CountingMemory memory{dir.filePath("data/tm.db")};
    std::unique_ptr<TerminologyStore> terms = createTerminologyStore(dir.filePath("data"));
    ManualClock clock;
    ScriptedFileGateway* gateway = nullptr;
    std::unique_ptr<EditorController> controller;

    Fixture() {
        app();
        auto owned = std::make_unique<ScriptedFileGateway>();
        gateway = owned.get();
        controller = std::make_unique<EditorController>(memory, projects, *terms, std::move(owned), clock, dir.filePath("data"));
    }

    // Replaces the next new controller, as a restart of the program would.
    void restart() {
        controller->dispose();
        auto owned = std::make_unique<ScriptedFileGateway>();
        gateway = owned.get();
        controller = std::make_unique<EditorController>(memory, projects, *terms, std::move(owned), clock, dir.filePath("data"));
    }

    const Segment& segment(int i) const { return controller->document()->segments()[size_t(i)]; }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeFileFlushed(path, bytes);
        return path;
    }
};

const QByteArray kXliff =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
    "target-language=\"fa\" original=\"app\"><body>"
    "<trans-unit id=\"a\"><source>Open the <g id=\"1\">file</g> now</source></trans-unit>"
    "<trans-unit id=\"b\"><source>Save your work</source></trans-unit>"
    "<trans-unit id=\"c\"><source>Close</source></trans-unit>"
    "</body></file></xliff>\n";

}  // namespace

TEST(EditorControllerTest, XliffEditsAutosaveSurviveReopenAndSaveBackWithABackup) {
    Fixture f;
    const QString path = f.write("app.xlf", kXliff);
    f.controller->openPath(path);
    ASSERT_FALSE(f.controller->error()) << f.controller->error()->toStdString();
    ASSERT_TRUE(f.controller->project());
    EXPECT_EQ(f.controller->gateway().currentPath(), path);
    EXPECT_EQ(f.controller->activeSegment()->ref().unitId, "a");

    // A placeholder fault leaves the segment as it was.
    EXPECT_EQ(f.controller->updateTarget(f.segment(0), QStringLiteral("پرونده را باز کن")),
              QStringLiteral("این سگمنت 1 تگ دارد که در متن نیست: [[1]]"));
    EXPECT_TRUE(f.segment(0).target().empty());
    EXPECT_FALSE(f.controller->exportPending());

    EXPECT_EQ(f.controller->updateTarget(f.segment(0), QStringLiteral("[[1]]پرونده[[/1]] را اکنون باز کن")),
              std::nullopt);
    f.clock.advance(1000);
    EXPECT_EQ(f.controller->updateTarget(f.segment(1), QStringLiteral("کارتان را ذخیره کنید")), std::nullopt);
    f.clock.advance(1999);
    EXPECT_EQ(f.projects.saves, 0);  // two edits a second apart: one write, 2 s after the second
    f.clock.advance(1);
    EXPECT_EQ(f.projects.saves, 1);
    EXPECT_TRUE(f.controller->lastAutosaveAt());
    EXPECT_EQ(f.controller->project()->translatedCount, 2);

    const QString id = f.controller->project()->id;
    f.controller->closeProject();
    EXPECT_FALSE(f.controller->document());
    f.restart();
    f.controller->openProject(id);
    ASSERT_TRUE(f.controller->document());
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("[[1]]پرونده[[/1]] را اکنون باز کن"));
    EXPECT_EQ(f.segment(1).state(), SegmentState::Translated);
    EXPECT_EQ(f.controller->cursorOrdinal(), 1);
    EXPECT_EQ(f.controller->activeSegment()->ordinal(), 0);  // opening starts at the top

    // The reopened project has no remembered path: saving asks where.
    f.gateway->answers = {path};
    ASSERT_TRUE(f.controller->save());
    EXPECT_FALSE(f.controller->exportPending());
    EXPECT_EQ(readWholeFile(path + ".bak"), kXliff);
    const auto saved = XliffCodec::import(readWholeFile(path), "app.xlf");
    EXPECT_EQ(saved->segments()[1].targetText(), QStringLiteral("کارتان را ذخیره کنید"));
    EXPECT_EQ(saved->segments()[2].state(), SegmentState::Initial);
}

TEST(EditorControllerTest, AFailingStoreKeepsEditsPendingUntilAWriteSucceeds) {
    Fixture f;
    f.controller->openPath(f.write("app.xlf", kXliff));
    f.projects.failWrites = true;
    f.controller->updateTarget(f.segment(2), QStringLiteral("بستن"));
    f.clock.advance(2000);
    EXPECT_EQ(f.controller->error(), "disk full");
    EXPECT_FALSE(f.controller->lastAutosaveAt());

    f.projects.failWrites = false;
    f.controller->clearError();
    f.controller->flushAutosave();
    EXPECT_EQ(f.projects.saves, 1);
    const QString id = f.controller->project()->id;
    f.restart();
    f.controller->openProject(id);
    EXPECT_EQ(f.segment(2).targetText(), QStringLiteral("بستن"));
}

TEST(EditorControllerTest, TmLookupWaitsUntilTheTranslatorStopsMoving) {
    Fixture f;
    f.controller->openPath(f.write("app.xlf", kXliff));
    f.clock.advance(200);
    const int afterOpen = f.memory.searches;
    for (int i = 0; i < 5; ++i) {
        f.controller->nextSegment();
        f.clock.advance(30);
    }
    EXPECT_EQ(f.memory.searches, afterOpen);
    f.clock.advance(180);
    EXPECT_EQ(f.memory.searches, afterOpen + 1);
    EXPECT_EQ(f.controller->activeSegment()->ref().unitId, "c");  // stays on the last segment
}

TEST(EditorControllerTest, DocxProjectIsPretranslatedFixedAndSavedBackAsDocx) {
    Fixture f;
    f.memory.add("Sales grew in every region this year.", "en", "فروش امسال در همه\u200cی مناطق رشد کرد.", "fa",
                 std::nullopt);
    const QByteArray docx = readWholeFile(LUMO_TEST_DATA "/filters/report.docx");
    ASSERT_TRUE(f.controller->importPickedSource({"report.docx", docx, "/tmp/report.docx"}));
    ASSERT_TRUE(f.controller->docxDocument());
    EXPECT_EQ(f.controller->displayName(), "report.docx");

    const PretranslateReport report = QCoro::waitFor(f.controller->pretranslateFromTm());
    EXPECT_EQ(report.filled, 1);
    EXPECT_EQ(report.tagged, 1);
    EXPECT_DOUBLE_EQ(report.averageScore, 1.0);
    EXPECT_EQ(f.segment(1).state(), SegmentState::Draft);

    // Arabic letter forms in a target are fixed by fix-all.
    f.controller->updateTarget(f.segment(0), QStringLiteral("نتايج سالانه"));
    f.controller->runQa();
    EXPECT_GE(f.controller->applyAllQaFixes(), 1);
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("نتایج سالانه"));

    f.gateway->answers = {f.dir.filePath("out.docx")};
    ASSERT_TRUE(f.controller->save()) << f.controller->error().value_or("").toStdString();
    EXPECT_EQ(f.gateway->asked.back().labelOrName, "report.docx");
    const ImportedDocument again = importDocumentBytes(readWholeFile(f.dir.filePath("out.docx")), "out.docx");
    EXPECT_EQ(again.document->segments()[0].sourceText(), QStringLiteral("نتایج سالانه"));
    EXPECT_EQ(again.document->segments()[1].sourceText(), QStringLiteral("فروش امسال در همه\u200cی مناطق رشد کرد."));
}

TEST(EditorControllerTest, LumoPackageSavedAndOpenedAgainCarriesTheTranslation) {
    Fixture f;
    f.controller->openPath(f.write("app.xlf", kXliff));
    f.controller->updateTarget(f.segment(1), QStringLiteral("کارتان را ذخیره کنید"));
    const QString package = f.dir.filePath("app.lumo");
    f.gateway->answers = {package};
    ASSERT_TRUE(f.controller->saveAsLumo());
    f.controller->deleteProject(f.controller->project()->id);
    EXPECT_FALSE(f.controller->document());

    f.gateway->answers = {package};
    ASSERT_TRUE(f.controller->openLumoProject()) << f.controller->error().value_or("").toStdString();
    EXPECT_EQ(f.segment(1).targetText(), QStringLiteral("کارتان را ذخیره کنید"));
    EXPECT_EQ(f.controller->project()->name, "app");
}

TEST(EditorControllerTest, ImportFailuresEndAsOneLineAndKeepTheOpenDocument) {
    Fixture f;
    f.controller->openPath(f.write("app.xlf", kXliff));
    const QString openId = f.controller->project()->id;
    struct Case {
        QString name;
        QByteArray bytes;
        QString error;
    };
    const std::vector<Case> cases = {
        {"empty.txt", "\n  \r\n", QStringLiteral("فایل متنی خالی است.")},
        {"v2.xlf", "<xliff version=\"2.0\"/>", "Unsupported XLIFF version \"2.0\". Phase 1 supports XLIFF 1.2 only."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(f.controller->importPickedSource({c.name, c.bytes, c.name}));
        EXPECT_EQ(f.controller->error(), c.error);
        EXPECT_EQ(f.controller->project()->id, openId);
        f.controller->clearError();
    }
    f.gateway->answers = {f.write("not.lumo", "plain text")};
    EXPECT_FALSE(f.controller->openLumoProject());
    EXPECT_EQ(f.controller->error(), QStringLiteral("این فایل یک بسته\u200cی .lumo نیست."));
}

TEST(EditorControllerTest, AlignedTextsFeedTheMemoryFromAWorkerThread) {
    Fixture f;
    f.controller->openPath(f.write("app.xlf", kXliff));
    const qint64 before = f.memory.count();
    f.gateway->answers = {f.write("en.txt", "Open the file. Save your work. Close the window."),
                          f.write("fa.txt", QStringLiteral("پرونده را باز کنید. کارتان را ذخیره کنید. پنجره را ببندید.")
                                                .toUtf8())};
    const auto result = QCoro::waitFor(f.controller->importAlignedText());
    ASSERT_TRUE(result.has_value()) << f.controller->error().value_or("").toStdString();
    EXPECT_EQ(result->imported, 3);
    EXPECT_EQ(result->skipped, 0);
    EXPECT_EQ(f.memory.count(), before + 3);
    EXPECT_FALSE(f.controller->busy());
}
