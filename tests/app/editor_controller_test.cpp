// The editor controller driven as the screens drive it, over real stores in a
// temporary data folder, with a manual clock for the debounced timers.

#include "controller_fixture.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "filters/document_import.h"
#include "filters/filter_test_support.h"

using namespace lumo;
using lumo::test::partTexts;
using lumo::test::ControllerFixture;
using lumo::test::kXliff;

TEST(EditorControllerTest, XliffEditsAutosaveSurviveReopenAndSaveBackWithABackup) {
    ControllerFixture f;
    const QString path = f.write("app.xlf", kXliff);
    awaitTask(f.controller->openPath(path));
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
    EXPECT_EQ(f.segment(1).state(), SegmentState::translated);
    EXPECT_EQ(f.controller->cursorOrdinal(), 1);
    EXPECT_EQ(f.controller->activeSegment()->ordinal(), 0);  // opening starts at the top

    // The reopened project has no remembered path: saving asks where.
    f.gateway->answers = {path};
    ASSERT_TRUE(f.controller->save());
    EXPECT_FALSE(f.controller->exportPending());
    EXPECT_EQ(readWholeFile(path + ".bak"), kXliff);
    const auto saved = XliffCodec::import(readWholeFile(path), "app.xlf");
    EXPECT_EQ(saved->segments()[1].targetText(), QStringLiteral("کارتان را ذخیره کنید"));
    EXPECT_EQ(saved->segments()[2].state(), SegmentState::initial);
}

TEST(EditorControllerTest, AFailingStoreKeepsEditsPendingUntilAWriteSucceeds) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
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
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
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
    ControllerFixture f;
    f.memory.add("Sales grew in every region this year.", "en", "فروش امسال در همه\u200cی مناطق رشد کرد.", "fa",
                 std::nullopt);
    const QByteArray docx = readWholeFile(LUMO_TEST_DATA "/filters/report.docx");
    ASSERT_TRUE(awaitTask(f.controller->importPickedSource({"report.docx", docx, "/tmp/report.docx"})));
    EXPECT_EQ(f.controller->sourceFormat(), DocumentFormat::docx);
    EXPECT_EQ(f.controller->displayName(), "report.docx");
    EXPECT_FALSE(f.controller->docxStyledParagraphs().empty());

    const PretranslateReport report = QCoro::waitFor(f.controller->pretranslateFromTm());
    EXPECT_EQ(report.filled, 1);
    EXPECT_EQ(report.tagged, 0);
    EXPECT_EQ(report.noMatch, 7);  // the tagged paragraph is looked up like the others
    EXPECT_DOUBLE_EQ(report.averageScore, 1.0);
    EXPECT_EQ(f.segment(1).state(), SegmentState::draft);

    // Arabic letter forms in a target are fixed by fix-all.
    f.controller->updateTarget(f.segment(0), QStringLiteral("نتايج سالانه"));
    f.controller->runQa();
    EXPECT_GE(f.controller->qaFixableCount(), 1);
    EXPECT_GE(f.controller->applyAllQaFixes(), 1);
    EXPECT_EQ(f.segment(0).targetText(), QStringLiteral("نتایج سالانه"));

    f.gateway->answers = {f.dir.filePath("out.docx")};
    ASSERT_TRUE(f.controller->save()) << f.controller->error().value_or("").toStdString();
    EXPECT_EQ(f.gateway->asked.back().labelOrName, "report.docx");
    const ImportedDocument again = importDocumentBytes(readWholeFile(f.dir.filePath("out.docx")), "out.docx");
    EXPECT_EQ(again.document->segments()[0].sourceText(), QStringLiteral("نتایج سالانه"));
    EXPECT_EQ(again.document->segments()[1].sourceText(), QStringLiteral("فروش امسال در همه\u200cی مناطق رشد کرد."));

    // The next save writes to the same place without asking; the project's
    // XLIFF goes out for other tools with every target.
    const size_t asks = f.gateway->asked.size();
    f.controller->updateTarget(f.segment(0), QStringLiteral("نتایج سال"));
    ASSERT_TRUE(f.controller->save());
    EXPECT_EQ(f.gateway->asked.size(), asks);
    EXPECT_EQ(importDocumentBytes(readWholeFile(f.dir.filePath("out.docx")), "out.docx")
                  .document->segments()[0]
                  .sourceText(),
              QStringLiteral("نتایج سال"));
    f.gateway->answers = {f.dir.filePath("report.xlf")};
    ASSERT_TRUE(f.controller->exportXliff());
    EXPECT_EQ(f.gateway->asked.back().labelOrName, "report.xlf");
    const auto xliff = XliffCodec::import(readWholeFile(f.dir.filePath("report.xlf")), "report.xlf");
    EXPECT_EQ(xliff->segments()[0].targetText(), QStringLiteral("نتایج سال"));
    EXPECT_EQ(xliff->segments()[1].state(), SegmentState::draft);
}

// Pre-translation fills exactly what one search per segment finds: exact
// matches (punctuation and case aside), an exact entry beside a twin that
// scores 1.0 too and is used more, fuzzy matches with a tie decided by use,
// misses (a tagged segment among them) and repeats; locked and translated
// segments are counted and left alone.
TEST(EditorControllerTest, PretranslationFillsWhatOneSearchPerSegmentFinds) {
    ControllerFixture f;
    const auto add = [&](const QString& source) {
        return f.memory.add(source, "en", QStringLiteral("ترجمه\u200cی ") + source, "fa", std::nullopt);
    };
    for (const char* source : {"Save your work", "Delete the selected file", "go go", "alpha beta gamma delta epsilon one",
                               "Print the report"})
        add(source);
    for (const char* source : {"go go go", "alpha beta gamma delta epsilon two"}) f.memory.markUsed(add(source).id);
    const struct {
        const char* source;
        const char* target;
    } units[] = {
        {"Save your work", nullptr},           {"save your WORK!", nullptr},        {"Delete the selected files", nullptr},
        {"go go", nullptr},                    {"alpha beta gamma delta epsilon", nullptr},         {"Nothing like it here", nullptr},
        {"Open the <g id=\"1\">file</g> now", nullptr}, {"Print the report", "چاپ"}, {"Print the report", nullptr},
        {"Save your work", nullptr},           {"...", nullptr},
    };
    QByteArray xliff = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
                       "target-language=\"fa\" original=\"app\"><body>";
    for (size_t i = 0; i < std::size(units); ++i) {
        xliff += QStringLiteral("<trans-unit id=\"u%1\"><source>%2</source>").arg(i).arg(units[i].source).toUtf8();
        if (units[i].target) xliff += QStringLiteral("<target>%1</target>").arg(units[i].target).toUtf8();
        xliff += "</trans-unit>";
    }
    xliff += "</body></file></xliff>\n";
    awaitTask(f.controller->openPath(f.write("pre.xlf", xliff)));
    ASSERT_EQ(f.controller->document()->segments().size(), std::size(units));
    f.lock(8);

    // What a search per segment gives, segment by segment.
    PretranslateReport expected{.alreadyTranslated = 1, .locked = 1};
    std::vector<QString> expectedTargets;
    std::vector<bool> filled;
    double scoreSum = 0;
    for (size_t i = 0; i < std::size(units); ++i) {
        const Segment& s = f.segment(int(i));
        expectedTargets.push_back(s.targetText());
        filled.push_back(false);
        if (i == 7 || i == 8) continue;
        const auto matches = f.memory.search(s.sourceText(), "en", "fa", 1, 0.85);
        if (matches.empty()) {
            ++expected.noMatch;
            continue;
        }
        ++expected.filled;
        scoreSum += matches[0].score;
        expectedTargets.back() = matches[0].entry.targetText;
        filled.back() = true;
    }
    expected.averageScore = scoreSum / expected.filled;
    EXPECT_EQ(expectedTargets[3], QStringLiteral("ترجمه\u200cی go go"));  // the exact entry, not its twin
    EXPECT_EQ(expectedTargets[4], QStringLiteral("ترجمه\u200cی alpha beta gamma delta epsilon two"));  // the tie goes to use

    QList<qint64> done;
    QObject::connect(f.controller.get(), qOverload<const QString&, qint64, qint64>(&EditorController::progress),
                     [&](const QString&, qint64 n, qint64 total) { done << n << total; });
    const PretranslateReport report = awaitTask(f.controller->pretranslateFromTm());
    EXPECT_EQ(report, expected);
    EXPECT_EQ(f.controller->pretranslateReport(), expected);
    EXPECT_EQ(done, (QList<qint64>{8, 8}));  // the distinct texts looked up
    for (size_t i = 0; i < std::size(units); ++i) {
        EXPECT_EQ(f.segment(int(i)).targetText(), expectedTargets[i]) << i;
        if (filled[i]) {
            EXPECT_EQ(f.segment(int(i)).state(), SegmentState::draft) << i;
        }
    }
}

TEST(EditorControllerTest, APretranslationWrittenInPartsStoresEveryFilledSegment) {
    // More filled segments than one part of the write, with one left empty
    // between them: every filled one reaches the project database, at once.
    ControllerFixture f;
    f.memory.add(QStringLiteral("Save your work"), "en", QStringLiteral("کارتان را ذخیره کنید"), "fa", std::nullopt);
    constexpr int kUnits = 1203;
    QByteArray xliff = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
                       "target-language=\"fa\" original=\"app\"><body>";
    for (int i = 0; i < kUnits; ++i)
        xliff += QStringLiteral("<trans-unit id=\"u%1\"><source>%2</source></trans-unit>")
                     .arg(i)
                     .arg(i == 600 ? QStringLiteral("Nothing like it") : QStringLiteral("Save your work"))
                     .toUtf8();
    xliff += "</body></file></xliff>\n";
    awaitTask(f.controller->openPath(f.write("many.xlf", xliff)));
    ASSERT_EQ(f.controller->document()->segments().size(), size_t(kUnits));

    EXPECT_EQ(awaitTask(f.controller->pretranslateFromTm()).filled, kUnits - 1);
    const ProjectSession stored = f.projects.open(f.controller->project()->id);
    for (int i = 0; i < kUnits; ++i) {
        const Segment& s = stored.document->segments()[size_t(i)];
        ASSERT_EQ(s.targetText(), i == 600 ? QString() : QStringLiteral("کارتان را ذخیره کنید")) << i;
        ASSERT_EQ(s.state(), i == 600 ? SegmentState::initial : SegmentState::draft) << i;
    }
}

TEST(PretranslateReportTest, PercentIsTheAverageScoreRoundedHalfAwayFromZero) {
    for (const auto& [average, percent] : {std::pair{0.0, 0}, std::pair{0.874, 87}, std::pair{0.875, 88},
                                           std::pair{0.9949, 99}, std::pair{1.0, 100}}) {
        PretranslateReport report;
        report.averageScore = average;
        EXPECT_EQ(report.percent(), percent) << average;
    }
}

TEST(EditorControllerTest, LumoPackageSavedAndOpenedAgainCarriesTheTranslation) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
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
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    const QString openId = f.controller->project()->id;
    struct Case {
        QString name;
        QByteArray bytes;
        QString error;
    };
    const std::vector<Case> cases = {
        {"empty.txt", "\n  \r\n", QStringLiteral("فایل متنی خالی است.")},
        {"v2.xlf", "<xliff version=\"2.0\"/>", messages::xliffVersionUnsupported("2.0")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(awaitTask(f.controller->importPickedSource({c.name, c.bytes, c.name})));
        EXPECT_EQ(f.controller->error(), c.error);
        EXPECT_EQ(f.controller->project()->id, openId);
        f.controller->clearError();
    }
    f.gateway->answers = {f.write("not.lumo", "plain text")};
    EXPECT_FALSE(f.controller->openLumoProject());
    EXPECT_EQ(f.controller->error(), messages::notALumoPackage());
}

TEST(EditorControllerTest, AlignedTextsFeedTheMemoryFromAWorkerThread) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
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

// Every office format and the PDF go the same way: import, edit, autosave,
// reopen, save into the source format, and the saved file shows the edit.
TEST(EditorControllerTest, OfficeAndPdfProjectsKeepEditsAcrossReopenAndSaveThemBack) {
    struct Case {
        const char* source;
        const char* saved;  // a PDF is saved as a translated DOCX
        size_t savedSegment;  // ... under a title of its own
    };
    const Case cases[] = {
        {"deck.pptx", "out.pptx", 0}, {"workbook.xlsx", "out.xlsx", 0}, {"report.pdf", "out.docx", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ControllerFixture f;
        const QByteArray bytes = readWholeFile(QStringLiteral(LUMO_TEST_DATA "/filters/") + c.source);
        ASSERT_TRUE(awaitTask(f.controller->importPickedSource({c.source, bytes, c.source})))
            << f.controller->error().value_or("").toStdString();
        EXPECT_EQ(f.controller->displayName(), c.source);
        const QString translation = QStringLiteral("ترجمه\u200cی نخست");
        ASSERT_EQ(f.controller->updateTarget(f.segment(0), translation), std::nullopt);
        f.clock.advance(2000);
        EXPECT_EQ(f.projects.saves, 1);

        const QString id = f.controller->project()->id;
        f.controller->closeProject();
        f.restart();
        f.controller->openProject(id);
        ASSERT_TRUE(f.controller->document());
        EXPECT_EQ(f.segment(0).targetText(), translation);

        const QString out = f.dir.filePath(c.saved);
        f.gateway->answers = {out};
        ASSERT_TRUE(f.controller->save()) << f.controller->error().value_or("").toStdString();
        const ImportedDocument again = importDocumentBytes(readWholeFile(out), c.saved);
        EXPECT_EQ(again.document->segments()[c.savedSegment].sourceText(), translation);
    }
}

// Each save merges into the stored original. Saves used to write into one
// model kept across saves: a target cleared after a save kept its old
// translation, and a deck spread a new translation over the runs by the
// words of the previous one.
TEST(EditorControllerTest, EverySaveStartsFromTheStoredOriginal) {
    ControllerFixture f;
    // Each save goes to a file of its own (Save As), so both outputs can be read.
    const auto save = [&f](const QString& name) {
        f.gateway->answers = {f.dir.filePath(name)};
        EXPECT_TRUE(f.controller->saveAs()) << f.controller->error().value_or("").toStdString();
        return readWholeFile(f.dir.filePath(name));
    };
    const QByteArray docx = readWholeFile(LUMO_TEST_DATA "/filters/report.docx");
    ASSERT_TRUE(awaitTask(f.controller->importPickedSource({"report.docx", docx, "/tmp/report.docx"})));
    f.controller->updateTarget(f.segment(0), QStringLiteral("نتایج سالانه"));
    f.controller->updateTarget(f.segment(1), QStringLiteral("فروش رشد کرد."));
    save("first.docx");
    f.controller->updateTarget(f.segment(1), QString());
    const auto cleared = importDocumentBytes(save("second.docx"), "second.docx");
    EXPECT_EQ(cleared.document->segments()[0].sourceText(), QStringLiteral("نتایج سالانه"));
    EXPECT_EQ(cleared.document->segments()[1].sourceText(), QStringLiteral("Sales grew in every region this year."));

    const QByteArray deck = readWholeFile(LUMO_TEST_DATA "/filters/deck.pptx");
    ASSERT_TRUE(awaitTask(f.controller->importPickedSource({"deck.pptx", deck, "/tmp/deck.pptx"})));
    ASSERT_EQ(f.segment(1).ref().unitId, "s0_p1");  // "Our ", "new product", " ships today"
    // The bold run is tagged; the first save moves it to the front (the
    // first run goes), the second writes into the original's three runs.
    f.controller->updateTarget(f.segment(1), QStringLiteral("[[1]]یک[[/1]] دو سه چهار"));
    save("first.pptx");
    f.controller->updateTarget(f.segment(1), QStringLiteral("محصول [[1]]جدید[[/1]] ما امروز عرضه می‌شود"));
    const std::vector<QString> runs =
        partTexts(save("second.pptx"), QStringLiteral("ppt/slides/slide1.xml"), "t");
    const std::vector<QString> byTag{"Welcome to the launch", "محصول ", "جدید", " ما امروز عرضه می‌شود",
                                     "Questions are welcome"};
    EXPECT_EQ(runs, byTag);
}

TEST(EditorControllerTest, PendingProjectIsFilledByTheNextImport) {
    ControllerFixture f;
    f.controller->createEmptyProject(QStringLiteral("  Book "), "en", std::nullopt);
    ASSERT_TRUE(f.controller->isPending());
    const QString id = f.controller->project()->id;
    EXPECT_EQ(f.controller->project()->name, "Book");
    EXPECT_EQ(f.controller->totalCount(), 0);

    ASSERT_TRUE(awaitTask(f.controller->importPickedSource({"notes.txt", "First line.\n\nSecond line.\n", "/in/notes.txt"})));
    EXPECT_EQ(f.controller->project()->id, id);  // the same project, now with its source
    EXPECT_FALSE(f.controller->isPending());
    EXPECT_EQ(f.controller->totalCount(), 2);
    EXPECT_EQ(f.segment(1).sourceText(), "Second line.");
    EXPECT_EQ(f.projects.all().size(), 1u);
}

TEST(EditorControllerTest, CopyingTheSourceAndSettingAStateAreEditsThatAutosaveWrites) {
    ControllerFixture f;
    awaitTask(f.controller->openPath(f.write("app.xlf", kXliff)));
    const QString id = f.controller->project()->id;

    // The source with its tag becomes the target, as a translation.
    EXPECT_EQ(f.controller->copySourceToTarget(f.segment(0)), std::nullopt);
    EXPECT_EQ(editorText(f.segment(0)), QStringLiteral("Open the [[1]]file[[/1]] now"));
    EXPECT_EQ(f.segment(0).state(), SegmentState::translated);
    EXPECT_TRUE(f.controller->exportPending());

    struct Case {
        const char* name;
        int segment;
        SegmentState state;
        std::optional<QString> refusal;
        SegmentState after;
    };
    const Case cases[] = {
        {"reviewed", 0, SegmentState::reviewed, std::nullopt, SegmentState::reviewed},
        {"approved", 0, SegmentState::approved, std::nullopt, SegmentState::approved},
        {"back to draft", 0, SegmentState::draft, std::nullopt, SegmentState::draft},
        {"an empty target is not translated", 1, SegmentState::translated, messages::targetEmptyTranslateFirst(),
         SegmentState::initial},
        {"an empty target may be a draft", 1, SegmentState::draft, std::nullopt, SegmentState::draft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.controller->setSegmentState(f.segment(c.segment), c.state), c.refusal);
        EXPECT_EQ(f.segment(c.segment).state(), c.after);
    }
    f.lock(2);
    EXPECT_EQ(f.controller->copySourceToTarget(f.segment(2)), messages::segmentLocked());
    EXPECT_EQ(f.controller->setSegmentState(f.segment(2), SegmentState::draft), messages::segmentLocked());
    EXPECT_EQ(f.segment(2).state(), SegmentState::initial);

    // A state alone is a change the autosave writes.
    f.clock.advance(2000);
    const ProjectSession stored = f.projects.open(id);
    EXPECT_EQ(stored.document->segments()[0].state(), SegmentState::draft);
    EXPECT_EQ(stored.document->segments()[0].targetText(), QStringLiteral("Open the file now"));
    EXPECT_EQ(stored.document->segments()[1].state(), SegmentState::draft);
}
