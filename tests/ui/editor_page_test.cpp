// The editor page driven as a translator drives it: keys, buttons and
// dialogs, checked against the controller, the stores and the visible texts.

#include "page_fixture.h"
#include "settings/settings_store.h"
#include "sync/session_store.h"
#include "ui/shell/app_shell.h"
#include "ui/document/document_tabs.h"
#include "ui/shell/editor_commands.h"
#include "ui/document/import_state.h"
#include "ui/shell/notice.h"
#include "ui/shell/page_dialogs.h"
#include "ui/dashboard/projects_dashboard.h"
#include "ui/shell/ribbon.h"
#include "ui/shell/status_bar.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace lumo::test {
namespace {

// Through the window, as the platform delivers keys, so the shortcut map sees them.
void pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
    // Press and release both go to the top-level window's native handle with the same repeat flag.
    // The key therefore passes through the application's shortcut handling rather than straight
    // into the widget, and a repeated press reaches the page as an auto-repeat.
    QWindow* window = widget->window()->windowHandle();
    QTest::simulateEvent(window, true, key, modifiers, QString(), repeat);
    QTest::simulateEvent(window, false, key, modifiers, QString(), repeat);
}

TEST(EditorPageTest, CommandsThatNeedADocumentAreDisabledAndInertWithoutOne) {
    PageFixture f;
    EditorCommands& commands = f.page->commands();
    struct Case {
        QAction* action;
        bool enabled;
    };
    // With nothing open, the commands that create or bring in a document stay enabled. These are
    // import, open, new project, AI suggestion and bilingual export. Everything that writes a
    // document or moves through one is disabled.
    const Case withoutDocument[] = {
        {commands.importFile, true},      {commands.openProjectFile, true}, {commands.saveProjectFile, false},
        {commands.aiSuggestion, true},    {commands.bilingualExport, true}, {commands.save, false},
        {commands.saveAs, false},         {commands.exportXliff, false},    {commands.newProject, true},
        {commands.nextSegment, false},    {commands.previousSegment, false},
    };
    for (const Case& c : withoutDocument) {
        SCOPED_TRACE(c.action->text().toStdString());
        EXPECT_EQ(c.action->isEnabled(), c.enabled);
        // Not every action has a ribbon button. A null button skips the check, so the table can
        // also list actions that only live in menus.
        if (QToolButton* button = f.page->ribbon().button(c.action)) {
            EXPECT_EQ(button->isEnabled(), c.enabled);
        }
    }
    // Ctrl+S and Ctrl+Shift+S with nothing open open no dialog.
    pressKey(f.page.get(), Qt::Key_S, Qt::ControlModifier);
    pressKey(f.page.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // The gateway's asked list records every file dialog the page requests, so an empty list means
    // neither shortcut reached a save dialog.
    EXPECT_TRUE(f.gateway->asked.empty());
    // No notice either: a disabled save is silent rather than reported as an error.
    EXPECT_TRUE(f.page->notices().history().isEmpty());

    f.openDocument();
    // Opening a document turns these four commands on together.
    for (QAction* action : {commands.saveProjectFile, commands.save, commands.saveAs, commands.nextSegment})
        EXPECT_TRUE(action->isEnabled());
    // What saving writes is named: XLIFF for an XLIFF project, whose save
    // already is the XLIFF export; a DOCX project saves as DOCX and offers
    // its XLIFF beside it.
    EXPECT_EQ(commands.save->text(), "XLIFF");
    // The separate XLIFF export button stays hidden for an XLIFF project, because its save already
    // writes XLIFF.
    EXPECT_FALSE(f.page->ribbon().button(commands.exportXliff)->isVisibleTo(f.page.get()));
    // The DOCX bytes come from the test data folder and are first written into the fixture's
    // directory. awaitTask waits for the import, so the label checks below see the new project.
    awaitTask(f.page->importPath(f.write("report.docx", readWholeFile(LUMO_TEST_DATA "/filters/report.docx"))));
    EXPECT_EQ(commands.save->text(), "DOCX");
    EXPECT_TRUE(f.page->ribbon().button(commands.exportXliff)->isVisibleTo(f.page.get()));
}

// A DOCX whose header and footer the settings leave out says so on the page
// once, as the import ends, whichever way the file came in; kept by the
// settings, nothing is said.
TEST(EditorPageTest, AnImportThatLeftTheHeaderAndFooterOutSaysSoOnce) {
    PageFixture f;
    const QString report = f.write("report.docx", readWholeFile(LUMO_TEST_DATA "/filters/report.docx"));
    // The expected notice is built from the message catalogue, so the comparison does not depend
    // on its wording.
    const QString leftOut = messages::docxPartsLeftOut(true, true);
    awaitTask(f.page->importPath(report));
    ASSERT_NE(f.controller().document(), nullptr);
    // The segment count under the default settings, which is the baseline for the +2 check once
    // the settings keep both parts.
    const int withoutParts = f.controller().totalCount();
    EXPECT_EQ(f.page->notices().current(), leftOut);
    // The second import goes through the file dialog, and the gateway answers with the same path.
    // A history count of 2 after two imports shows each import says it exactly once.
    f.gateway->answers.push_back(report);
    awaitTask(f.page->importFile());
    EXPECT_EQ(f.page->notices().history().count(leftOut), 2);

    AppSettings settings;
    settings.setFilterOption("docx", "ignoreHeaders", false);
    settings.setFilterOption("docx", "ignoreFooters", false);
    // The settings are written to the fixture's data folder before the third import, and that
    // import picks them up without any restart of the page.
    SettingsStore(f.data).save(settings);
    f.gateway->answers.push_back(report);
    awaitTask(f.page->importFile());
    // The header and the footer add one segment each, so the count is 2 above the baseline.
    EXPECT_EQ(f.controller().totalCount(), withoutParts + 2) << "the header and the footer are in the project";
    // Still 2: with both parts kept, no new copy of the notice joins the history.
    EXPECT_EQ(f.page->notices().history().count(leftOut), 2);
}

TEST(EditorPageTest, ShortcutsMoveThroughTheDocumentAndSave) {
    PageFixture f;
    f.openDocument();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        int cursor;
    };
    // After opening, the cursor is on ordinal 0. Ctrl+Down gives 1, Ctrl+Return gives 2, Ctrl+Up
    // gives 1, repeated Ctrl+Up gives 0, repeated Ctrl+Down gives 1 and repeated Ctrl+Enter gives
    // 2. Each press moves one segment whether repeated or not, and Return and keypad Enter both
    // move forward.
    const Case cases[] = {
        {Qt::Key_Down, Qt::ControlModifier, false, 1},  {Qt::Key_Return, Qt::ControlModifier, false, 2},
        {Qt::Key_Up, Qt::ControlModifier, false, 1},    {Qt::Key_Up, Qt::ControlModifier, true, 0},
        {Qt::Key_Down, Qt::ControlModifier, true, 1},   {Qt::Key_Enter, Qt::ControlModifier, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << (c.repeat ? " repeated" : ""));
        pressKey(f.page.get(), c.key, c.modifiers, c.repeat);
        // ASSERT rather than EXPECT, so a missing active segment stops the loop before it is
        // dereferenced.
        ASSERT_NE(f.controller().activeSegment(), nullptr);
        EXPECT_EQ(f.controller().activeSegment()->ordinal(), c.cursor);
    }
    // Ctrl+S writes where the file came from (no dialog) and says what it wrote.
    f.editTarget(0, QStringLiteral("پرونده را باز کن"));
    pressKey(f.page.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(f.gateway->asked.empty());
    // Once the save is done, no export is pending: the edit counts as written.
    EXPECT_FALSE(f.controller().exportPending());
    EXPECT_EQ(f.page->notices().current(), messages::exportSaved("XLIFF"));
    // The project was opened from three.xlf in the fixture directory, so the save overwrites that
    // file. Reading it back shows the edited target is in it.
    EXPECT_TRUE(QString::fromUtf8(readWholeFile(f.dir.filePath("three.xlf"))).contains("پرونده را باز کن"));
    // Ctrl+Shift+S always asks where.
    f.gateway->answers.push_back(f.dir.filePath("copy.xlf"));
    pressKey(f.page.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one file dialog is asked for, even though a file to write to already exists.
    ASSERT_EQ(f.gateway->asked.size(), 1u);
    EXPECT_EQ(f.page->notices().current(), messages::exportSavedAsNew());
    EXPECT_TRUE(QFileInfo::exists(f.dir.filePath("copy.xlf")));
}

// Each answer of the leave guard, before closing the project.
TEST(EditorPageTest, LeaveGuardAnswers) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> answer;
        QStringList saveAnswers;  // the save dialog's answers
        bool closed;
        bool stillPending;
    };
    // Three answers keep the project open with its export still pending: the cancel button,
    // rejecting the dialog, and Escape. Continue without export closes the project. Export closes
    // it once the save dialog gives a path, but an empty save answer keeps the project and leaves
    // the edit pending.
    const Case cases[] = {
        {"cancel", [](QDialog& d) { clickButton(d, messages::cancel()); }, {}, false, true},
        {"dismissed", [](QDialog& d) { d.reject(); }, {}, false, true},
        {"escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, {}, false, true},
        {"continue without export", [](QDialog& d) { clickButton(d, messages::continueWithoutExport()); }, {}, true,
         false},
        {"export", [](QDialog& d) { clickButton(d, messages::exportNow()); }, {QStringLiteral("out.xlf")}, true, false},
        {"export, save dialog cancelled", [](QDialog& d) { clickButton(d, messages::exportNow()); }, {QString()},
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so queued gateway answers and stored projects never
        // carry from one case to the next.
        PageFixture f;
        // Opened from bytes, the project has no file to write to: export asks.
        awaitTask(f.controller().createProjectFrom({"three.xlf", kThreeUnits, QString()}));
        // Editing a target is what makes an export pending; without it the guard would have
        // nothing to ask about.
        f.editTarget(1, QStringLiteral("کارتان را ذخیره کنید"));
        ASSERT_TRUE(f.controller().exportPending());
        // An empty answer stands for a cancelled save dialog and is queued as it is. Any other
        // answer is made into a path inside the fixture directory.
        for (const QString& a : c.saveAnswers) f.gateway->answers.push_back(a.isEmpty() ? a : f.dir.filePath(a));
        // The handler is registered before closeProject, which is what raises the modal guard.
        answerNextDialog(c.answer);
        f.page->closeProject();
        EXPECT_EQ(f.controller().document() == nullptr, c.closed);
        // Pending state is only checked while a project is still open.
        if (!c.closed) {
            EXPECT_EQ(f.controller().exportPending(), c.stillPending);
        }
    }
}

// A stand-in for the grid's live editor: it commits its text into the active
// segment when the page asks, as the grid does.
struct LiveEditor {
    // Created without a parent and handed to the page as its editor view.
    QLineEdit* field;
    // Counts every commitEdits signal, whether or not any text was written.
    int commits = 0;
    explicit LiveEditor(PageFixture& f) : field(new QLineEdit) {
        f.page->setDocumentView(DocumentView::editor, field);
        // The field is the connection's context, so the slot stops with the field. The lambda
        // holds this and f by reference, so both must outlive the field.
        QObject::connect(f.page.get(), &EditorPage::commitEdits, field, [this, &f] {
            ++commits;
            // An empty field or no active segment writes nothing, so a commit can still be counted
            // while leaving every target as it was.
            if (const Segment* s = f.controller().activeSegment(); s && !field->text().isEmpty())
                f.controller().updateTarget(*s, field->text());
        });
        // Focus goes to the field as it would to a live editor in the grid.
        field->setFocus();
    }
};

// A data folder whose settings name a sync server (nothing is sent to it
// before a sign-in or a sync run).
void nameSyncServer(const PageFixture& f) {
    AppSettings settings;
    // Only the setting is stored; no request goes to this address here.
    settings.serverUrl = QStringLiteral("https://sync.example.org");
    SettingsStore(f.data).save(settings);
}

TEST(EditorPageTest, EveryCommandThatReadsTargetsCommitsFirst) {
    PageFixture f;
    nameSyncServer(f);  // so that sync, signed out, opens the account dialog
    f.openDocument();
    LiveEditor editor(f);
    EditorCommands& commands = f.page->commands();
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Each command in the table reads targets or leaves the segment, and must ask the editor to
    // commit first. Sync and close are run through the page rather than through an action.
    const Case cases[] = {
        {"save", [&] { commands.save->trigger(); }},
        {"save as", [&] { commands.saveAs->trigger(); }},
        {"save project file", [&] { commands.saveProjectFile->trigger(); }},
        {"bilingual export", [&] { commands.bilingualExport->trigger(); }},
        {"next segment", [&] { commands.nextSegment->trigger(); }},
        {"previous segment", [&] { commands.previousSegment->trigger(); }},
        {"sync",  // signed out: the account dialog opens, and is closed here
         [&] {
             // The dialog handler is registered before sync starts, because signed out, sync opens
             // the account dialog.
             answerNextDialog([](QDialog& d) { d.reject(); });
             awaitTask(f.page->sync());
         }},
        {"close", [&] { f.page->confirmClose(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = editor.commits;
        // Leftover answers are cleared so that an answer queued for one case is never consumed by
        // another.
        f.gateway->answers.clear();
        c.run();
        // Lets any queued signal deliveries run before the commits are counted.
        QApplication::processEvents();
        // Exactly one commit per command: a skipped commit and a doubled commit both fail here.
        EXPECT_EQ(editor.commits, before + 1);
    }
    // The committed text is what save writes.
    editor.field->setText(QStringLiteral("متن تایپ‌شده"));
    // The text was set after the loop, so this save must commit it before writing. Finding it in
    // the file shows the commit comes before the write.
    commands.save->trigger();
    EXPECT_TRUE(QString::fromUtf8(readWholeFile(f.dir.filePath("three.xlf"))).contains("متن تایپ‌شده"));
}

TEST(EditorPageTest, ClosingCommitsTheFocusedEditorAndWritesItToTheProject) {
    PageFixture f;
    f.openDocument();
    // The id is read while the project is open; after confirmClose the controller no longer has
    // it.
    const QString id = f.controller().project()->id;
    LiveEditor editor(f);
    // The text is never committed by hand, so only the commit inside confirmClose can bring it to
    // the store.
    editor.field->setText(QStringLiteral("هنوز در حال تایپ"));
    // The committed typing is an edit the file has not had yet: closing asks about it.
    answerNextDialog([](QDialog& d) { clickButton(d, messages::continueWithoutExport()); });
    // True means the window may close.
    EXPECT_TRUE(f.page->confirmClose());
    // Read back from the project store, not from the controller, to show the typing was written.
    const ProjectSession stored = f.projects->open(id);
    EXPECT_EQ(stored.document->segments()[0].targetText(), QStringLiteral("هنوز در حال تایپ"));
}

TEST(EditorPageTest, ClosingWithAPendingExportAsksAndCancelKeepsTheWindow) {
    PageFixture f;
    f.openDocument();
    f.editTarget(0, QStringLiteral("باز کن"));
    answerNextDialog([](QDialog& d) { clickButton(d, messages::cancel()); });
    // Cancel returns false and keeps the project. The edit stays pending, so the second close
    // raises the guard again.
    EXPECT_FALSE(f.page->confirmClose());
    answerNextDialog([](QDialog& d) { clickButton(d, messages::continueWithoutExport()); });
    EXPECT_TRUE(f.page->confirmClose());
}

TEST(EditorPageTest, GoingToTheBackgroundWritesPendingEdits) {
    PageFixture f;
    f.openDocument();
    const QString id = f.controller().project()->id;
    f.editTarget(2, QStringLiteral("ببند"));
    EXPECT_EQ(f.projects->open(id).document->segments()[2].targetText(), QString());  // autosave not due yet
    // writePending writes at once, without waiting for the autosave timer.
    f.page->writePending();
    EXPECT_EQ(f.projects->open(id).document->segments()[2].targetText(), QStringLiteral("ببند"));
}

TEST(EditorPageTest, CancellingTheLumoDialogShowsNothingAndAFailureShowsWhy) {
    PageFixture f;
    f.gateway->answers.push_back(QString());  // cancelled
    f.page->openProjectFile();
    EXPECT_TRUE(f.page->notices().history().isEmpty());
    EXPECT_EQ(f.controller().error(), std::nullopt);
    // A .lumo file that fails to open.
    f.gateway->answers.push_back(f.write("broken.lumo", "not a zip"));
    f.page->openProjectFile();
    // Exactly one notice, and its text is the controller's error.
    ASSERT_EQ(f.page->notices().history().size(), 1);
    EXPECT_EQ(f.page->notices().current(), *f.controller().error());
}

TEST(EditorPageTest, AStoredSignInShowsFromTheStart) {
    PageFixture f;
    nameSyncServer(f);  // a session belongs to its server
    SyncSession session;
    session.accessToken = QStringLiteral("token");
    session.refreshToken = QStringLiteral("refresh");
    // The account's id and email come before a third field this test leaves as true.
    session.account = {QStringLiteral("u1"), QStringLiteral("sara@example.com"), true};
    // The session is stored in the fixture's data folder before start, which must find it there.
    createSessionStore(f.data)->save(session);
    // Start is called with both optional arguments empty: nothing is given to open.
    f.page->start(std::nullopt, std::nullopt);
    EXPECT_TRUE(f.controller().isSignedIn());
    EXPECT_EQ(f.page->shell().accountChip()->text(), QStringLiteral("sara@example.com"));
    // The sync cell shows the idle text instead of the no-account text, since a sign-in was
    // restored.
    EXPECT_EQ(f.page->statusBar().syncCell()->text(), messages::syncIdle());
}

TEST(EditorPageTest, TheOcrOfferNamesTheFileAndADeclinedOfferIsForgotten) {
    PageFixture f;
    QString offerText;
    // The handler gathers every label's text before declining, so the offer's wording can be
    // checked for the file name.
    answerNextDialog([&](QDialog& d) {
        for (QLabel* label : d.findChildren<QLabel*>()) offerText += label->text();
        clickButton(d, messages::closeAction());
    });
    // A scanned PDF from the test data, which brings up the OCR offer.
    f.gateway->answers.push_back(QString::fromUtf8(LUMO_TEST_DATA "/ocr/two_page_scan.pdf"));
    awaitTask(f.page->importFile());
    EXPECT_TRUE(offerText.contains(QStringLiteral("two_page_scan.pdf")));
    // Declining drops the held bytes, so nothing from this file reaches a later import.
    EXPECT_TRUE(f.controller().pendingOcrBytes().isEmpty());
    // The next import offers nothing: no dialog comes up.
    f.gateway->answers.push_back(f.write("next.xlf", kThreeUnits));
    awaitTask(f.page->importFile());
    // No modal widget remains, so the second import raised no offer.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(f.controller().document(), nullptr);
}

TEST(EditorPageTest, TheOcrOfferStartsWithTheSettingsLanguage) {
    struct Case {
        QStringList offered;
        QString preferred;
        QString chosen;
    };
    // The preferred language wins when it is offered. When it is not offered, eng is chosen if
    // offered or if nothing is offered; otherwise the first offered is chosen. For example, {fas,
    // ara} with deu gives fas, and an empty list with fas gives eng.
    const Case cases[] = {
        {{"eng", "fas"}, "fas", "fas"}, {{"eng", "fas"}, "deu", "eng"}, {{"fas", "ara"}, "deu", "fas"},
        {{}, "fas", "eng"},             {{"fas", "eng"}, "", "eng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.join(',').toStdString() + " " + c.preferred.toStdString());
        EXPECT_EQ(preselectedOcrLanguage(c.offered, c.preferred), c.chosen);
        // The second argument is true here and false for the dialog below, which the later comment
        // calls the engine missing.
        OcrOfferDialog dialog(QStringLiteral("scan.pdf"), true, c.offered, c.preferred);
        EXPECT_EQ(dialog.language(), c.chosen);
        // The language box appears only for more than one language, yet language() still returns a
        // choice with one language or none.
        EXPECT_EQ(dialog.languageBox() != nullptr, c.offered.size() > 1);
        if (dialog.languageBox()) {
            EXPECT_EQ(dialog.languageBox()->currentData().toString(), c.chosen);
        }
    }
    // Without the engine: no languages and no OCR button.
    OcrOfferDialog missing(QString(), false, {"eng", "fas"}, "eng");
    EXPECT_EQ(missing.languageBox(), nullptr);
    bool hasRun = false;
    // Every button is searched by its text, so the check holds wherever the run button would have
    // been placed.
    for (QAbstractButton* b : missing.findChildren<QAbstractButton*>()) hasRun |= b->text() == messages::runOcrAction();
    EXPECT_FALSE(hasRun);
}

TEST(EditorPageTest, StartOpensAFileByItsExtensionAndIgnoresOneThatCannotBeRead) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    // Both plain text and XLIFF open by their extension. A truncated XLIFF and a DOCX that is not
    // a zip do not open.
    const Case cases[] = {
        {"three.xlf", kThreeUnits, true},
        {"notes.txt", "First line.\n\nSecond line.\n", true},
        {"broken.xlf", "<xliff", false},
        {"broken.docx", "not a zip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageFixture f;
        // A path and no project id: the start path that opens a file.
        awaitTask(f.page->openInitial(f.write(c.name, c.bytes), std::nullopt));
        EXPECT_EQ(f.controller().document() != nullptr, c.opens);
        // Even an unreadable file leaves no error and no notice. The page just falls back to the
        // dashboard.
        EXPECT_EQ(f.controller().error(), std::nullopt);
        EXPECT_EQ(f.page->mainArea() == &f.page->dashboard(), !c.opens);
        EXPECT_TRUE(f.page->notices().history().isEmpty());
    }
}

TEST(EditorPageTest, StartOpensAStoredProjectById) {
    PageFixture f;
    f.openDocument();
    const QString id = f.controller().project()->id;
    // Closed through the controller, so the project stays in the store for openInitial to find.
    f.controller().closeProject();
    awaitTask(f.page->openInitial(std::nullopt, id));
    ASSERT_TRUE(f.controller().project());
    EXPECT_EQ(f.controller().project()->id, id);
    // A project that is gone leaves the dashboard without an error.
    f.controller().closeProject();
    // An id no stored project has.
    awaitTask(f.page->openInitial(std::nullopt, QStringLiteral("00000000-0000-0000-0000-000000000000")));
    EXPECT_EQ(f.controller().document(), nullptr);
    EXPECT_EQ(f.controller().error(), std::nullopt);
}

TEST(EditorPageTest, DashboardListsEveryProjectFiltersAndDeletesAfterConfirming) {
    PageFixture f;
    for (int i = 0; i < 25; ++i) f.controller().createEmptyProject(QStringLiteral("Project %1").arg(i), "en", "fa");
    f.controller().closeProject();
    ProjectsDashboard& dashboard = f.page->dashboard();
    EXPECT_EQ(f.page->mainArea(), &dashboard);
    // The 25 projects are created in order.
    EXPECT_EQ(dashboard.visibleProjectCount(), 25);  // all, not the 20 most recent
    // Recent first.
    EXPECT_EQ(dashboard.cards()->model()->index(0, 0).data().toString(), "Project 24");
    // The filter matches case-insensitively anywhere in the name.
    QTest::keyClicks(dashboard.filter(), QStringLiteral("project 1"));
    EXPECT_EQ(dashboard.visibleProjectCount(), 11);  // 1 and 10..19
    // Clearing restores all 25, so row 0 is Project 24 again when its id is read.
    dashboard.filter()->clear();

    const auto id = dashboard.cards()->model()->index(0, 0).data(ProjectListModel::IdRole).toString();
    // Cancel comes first: the same request, declined, must delete nothing.
    answerNextDialog([](QDialog& d) { clickButton(d, messages::cancel()); });
    // Emitted directly, as a card's delete control would emit it.
    Q_EMIT dashboard.deleteProject(id, QStringLiteral("Project 24"));
    EXPECT_EQ(dashboard.visibleProjectCount(), 25);
    QString asked;
    answerNextDialog([&](QDialog& d) {
        // The confirmation is a QMessageBox, so its main text can be read for the project's name.
        asked = static_cast<QMessageBox&>(d).text();
        clickButton(d, messages::deleteAction());
    });
    Q_EMIT dashboard.deleteProject(id, QStringLiteral("Project 24"));
    EXPECT_EQ(asked, messages::deleteProjectText(QStringLiteral("Project 24")));
    EXPECT_EQ(dashboard.visibleProjectCount(), 24);
    // Gone from the project store as well as from the list.
    EXPECT_FALSE(f.projects->find(id));
}

// The dashboard shows the body its list calls for, chosen when it shows: a
// list that changed while a document was open is shown as it now is.
TEST(EditorPageTest, TheDashboardShowsTheCardsTheNoMatchLineOrTheEmptyState) {
    PageFixture f;
    ProjectsDashboard& dashboard = f.page->dashboard();
    // A text counts as shown only while a label carrying it is visible.
    const auto shows = [&](const QString& text) {
        const auto labels = dashboard.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->isVisible() && l->text() == text; });
    };
    struct Body {
        bool cards;
        bool filter;
        bool empty;
        bool noMatch;
    };
    // Checks the four parts of the body together: cards, filter, empty state and no-match line.
    const auto expect = [&](const Body& b) {
        EXPECT_EQ(dashboard.cards()->isVisible(), b.cards);
        EXPECT_EQ(dashboard.filter()->isVisible(), b.filter);
        EXPECT_EQ(shows(messages::noProjectsYet()), b.empty);
        EXPECT_EQ(shows(messages::noProjectMatches()), b.noMatch);
    };
    {
        SCOPED_TRACE("no projects");
        expect({false, false, true, false});
    }
    // The project is created and closed while the dashboard is hidden. Showing the dashboard again
    // must pick up the new list.
    f.openDocument();
    f.controller().closeProject();
    {
        SCOPED_TRACE("a project made while the dashboard was hidden");
        expect({true, true, false, false});
    }
    // A filter that matches nothing keeps the filter on screen, so it can be cleared, while the
    // cards give way to the no-match line.
    QTest::keyClicks(dashboard.filter(), QStringLiteral("nothing like it"));
    {
        SCOPED_TRACE("a filter that matches nothing");
        expect({false, true, false, true});
    }
    dashboard.filter()->clear();
    const auto id = dashboard.cards()->model()->index(0, 0).data(ProjectListModel::IdRole).toString();
    answerNextDialog([](QDialog& d) { clickButton(d, messages::deleteAction()); });
    // Deleting the only project brings back the empty state and hides the filter.
    Q_EMIT dashboard.deleteProject(id, QStringLiteral("three"));
    {
        SCOPED_TRACE("the last project deleted");
        expect({false, false, true, false});
    }
}

TEST(EditorPageTest, ACardOpensItsProjectAndAPendingProjectShowsTheImportState) {
    PageFixture f;
    f.controller().createEmptyProject(QStringLiteral("Manual"), "en", "fa");
    // A project with no document yet shows the import state, titled with its name.
    EXPECT_EQ(f.page->mainArea(), &f.page->importState());
    EXPECT_EQ(f.page->importState().title()->text(), messages::importProjectReadyNamed("Manual"));
    const QString id = f.controller().project()->id;
    f.controller().closeProject();
    QListView* cards = f.page->dashboard().cards();
    const QModelIndex first = cards->model()->index(0, 0);
    // Return on the current card opens it, as a click would.
    cards->setCurrentIndex(first);
    QTest::keyClick(cards, Qt::Key_Return);
    ASSERT_TRUE(f.controller().project());
    EXPECT_EQ(f.controller().project()->id, id);
}

TEST(EditorPageTest, HeaderStatusBarAndTabsShowTheDocument) {
    PageFixture f;
    // With nothing open there is no encoding entry, only zero counts.
    EXPECT_EQ(f.page->statusBar().infoTexts(), QStringList({messages::fileCount(0), messages::segmentCount(0)}));
    EXPECT_EQ(f.page->statusBar().syncCell()->text(), messages::syncNoAccount());
    // Without an account, the sync cell is disabled.
    EXPECT_FALSE(f.page->statusBar().syncCell()->isEnabled());
    f.openDocument();
    EXPECT_EQ(f.page->statusBar().infoTexts(),
              QStringList({"UTF-8", messages::fileCount(1), messages::segmentCount(3), messages::autosaveOn()}));
    // The name reads whole at the leading edge, whatever its first letter.
    EXPECT_EQ(f.page->shell().titleLabel()->text(), QChar(0x200F) + messages::isolated("three"));
    // The tooltip carries the bare name, without marks.
    EXPECT_EQ(f.page->shell().titleLabel()->toolTip(), "three");
    EXPECT_EQ(f.page->shell().saveChip()->text(), QStringLiteral("● ") + messages::allSaved());
    f.editTarget(0, QStringLiteral("باز کن"));
    EXPECT_EQ(f.page->shell().saveChip()->text(), QStringLiteral("● ") + messages::unsavedChanges());
    EXPECT_TRUE(f.page->shell().saveChip()->property("unsaved").toBool());
    // The fixture's clock, not wall time, drives the autosave.
    f.clock.advance(2000);  // the autosave
    // The expected text is built with an empty time and compared as a prefix, so the clock time
    // shown does not matter.
    EXPECT_TRUE(f.page->statusBar().infoTexts().last().startsWith(messages::autosaveAt(QString())));
    EXPECT_FALSE(f.page->documentTabs().qaBadge()->isVisible());
    f.controller().runQa();
    const int issues = f.controller().qaErrorCount() + f.controller().qaWarningCount();
    ASSERT_GT(issues, 0);  // untranslated segments
    EXPECT_TRUE(f.page->documentTabs().qaBadge()->isVisible());
    // The badge counts errors and warnings together, in Persian digits.
    EXPECT_EQ(f.page->documentTabs().qaBadge()->text(), messages::persianDigits(issues));
    // Clicking the quality tab switches the page's view.
    f.page->documentTabs().tab(DocumentView::quality)->click();
    EXPECT_EQ(f.page->view(), DocumentView::quality);
}

TEST(EditorPageTest, ErrorBannerShowsTheErrorAndItsButtonClearsIt) {
    PageFixture f;
    f.gateway->answers.push_back(f.write("broken.docx", "not a zip"));
    awaitTask(f.page->importFile());
    ASSERT_TRUE(f.controller().error());
    EXPECT_TRUE(f.page->errorBanner()->isVisible());
    EXPECT_EQ(f.page->errorText()->text(), *f.controller().error());
    // The banner's tool button clears the error.
    f.page->errorBanner()->findChild<QToolButton*>()->click();
    EXPECT_EQ(f.controller().error(), std::nullopt);
    EXPECT_FALSE(f.page->errorBanner()->isVisible());
}

}  // namespace
}  // namespace lumo::test
