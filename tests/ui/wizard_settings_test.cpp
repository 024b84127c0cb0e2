// The new-project wizard and the settings, driven as a translator drives them
// over real stores in a temporary data folder.

#include "ai/ai_key_store.h"
#include "app/theme_controller.h"
#include "domain/messages.h"
#include "page_fixture.h"
#include "settings/settings_store.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/shell/notice.h"
#include "ui/theme/design_tokens.h"
#include "ui/dialogs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>

namespace lumo::test {
namespace {

// A one-unit memory pairing an English sentence with a Persian one; the wizard test below expects
// exactly one memory entry from it.
const QByteArray kTmx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header srclang=\"en\" datatype=\"plaintext\" "
    "segtype=\"sentence\" adminlang=\"en\" creationtool=\"t\" creationtoolversion=\"1\" o-tmf=\"t\"/><body>"
    "<tu><tuv xml:lang=\"en\"><seg>Hello world.</seg></tuv><tuv xml:lang=\"fa\"><seg>سلام دنیا.</seg></tuv></tu>"
    "</body></tmx>\n";

// Languages are chosen by their index in wizardLanguages(); a code missing from that list gives
// -1, which leaves the combo box with no current item rather than failing here.
void chooseLanguages(NewProjectWizard& wizard, const QString& source, const QString& target) {
    wizard.sourceBox()->setCurrentIndex(int(wizardLanguages().indexOf(source)));
    wizard.targetBox()->setCurrentIndex(int(wizardLanguages().indexOf(target)));
}

// Each case builds a fresh wizard on the same page and presses forward on the basics step: a
// refusal keeps it at step 0 with its message shown, an accepted case moves to step 1 with the
// error hidden and empty.
TEST(NewProjectWizardTest, TheBasicsStepRefusesABlankNameAndEqualLanguages) {
    PageFixture f;
    struct Case {
        QString name, source, target;
        std::optional<QString> refusal;
    };
    // A name of only spaces is refused like an empty one, and equal languages are refused for any
    // code, not just English.
    const Case cases[] = {
        {"", "en", "fa", messages::projectNameRequired()},
        {"   ", "de", "fa", messages::projectNameRequired()},
        {"Manual", "en", "en", messages::languagesMustDiffer()},
        {"Manual", "fa", "fa", messages::languagesMustDiffer()},
        {"Manual", "de", "fa", std::nullopt},
    };
    for (const Case& c : cases) {
        NewProjectWizard wizard(*f.page);
        wizard.show();
        wizard.nameField()->setText(c.name);
        chooseLanguages(wizard, c.source, c.target);
        wizard.forwardButton()->click();
        EXPECT_EQ(wizard.step(), c.refusal ? 0 : 1) << c.name.toStdString();
        EXPECT_EQ(wizard.errorText()->isVisibleTo(&wizard), c.refusal.has_value());
        EXPECT_EQ(wizard.errorText()->text(), c.refusal.value_or(QString()));
    }
    // No case, refused or accepted, creates a project, so the recent list stays empty.
    EXPECT_TRUE(f.controller().recentProjects().empty());
}

// Picking a source names the project only while the typed name is blank after trimming: the last
// extension of a document is dropped whatever its case ("book.v2.xliff" gives "book.v2"),
// "terms.csv" keeps its whole name, and a typed "Annual" is kept.
TEST(NewProjectWizardTest, APickedFileNamesAnUnnamedProject) {
    struct Case {
        QString file, typed, expected;
    };
    const Case cases[] = {
        {"report.DOCX", "", "report"},       {"deck.pptx", "", "deck"},      {"notes.Md", "  ", "notes"},
        {"book.v2.xliff", "", "book.v2"},    {"terms.csv", "", "terms.csv"}, {"report.docx", "Annual", "Annual"},
    };
    for (const Case& c : cases) {
        PageFixture f;
        NewProjectWizard wizard(*f.page);
        wizard.nameField()->setText(c.typed);
        // The gateway's answer queue supplies the path the next pick returns, so pickSource reads
        // the written file with no real dialog.
        f.gateway->answers.push_back(f.write(c.file, "Hello world.\n"));
        wizard.pickSource();
        EXPECT_EQ(wizard.nameField()->text(), c.expected) << c.file.toStdString();
    }
}

TEST(NewProjectWizardTest, AFailedCreateStaysOpenAndARetryFillsTheSamePendingProject) {
    PageFixture f;
    NewProjectWizard wizard(*f.page, 0);
    wizard.show();
    wizard.nameField()->setText("Manual");
    chooseLanguages(wizard, "de", "fa");
    f.gateway->answers.push_back(f.write("broken.docx", "this is not a zip archive"));
    wizard.pickSource();
    // Two next() calls move past the basics and resources to step 2, where create is offered.
    wizard.next();
    wizard.next();
    ASSERT_EQ(wizard.step(), 2);

    // The .docx is not a zip, so create fails; the wizard must stay open on the same step with an
    // error shown and both buttons enabled so the translator can retry.
    EXPECT_FALSE(awaitTask(wizard.create()));
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.step(), 2);
    EXPECT_TRUE(wizard.errorText()->isVisibleTo(&wizard));
    EXPECT_FALSE(wizard.errorText()->text().isEmpty());
    EXPECT_TRUE(wizard.forwardButton()->isEnabled());
    EXPECT_TRUE(wizard.backButton()->isEnabled());
    // Even the failed attempt leaves one pending project in the recent list; its id is kept to
    // show that retries fill it rather than add another.
    ASSERT_EQ(f.controller().recentProjects().size(), 1u);
    const QString pendingId = f.controller().recentProjects().front().id;

    // The same file again, then a readable one: still the one project.
    EXPECT_FALSE(awaitTask(wizard.create()));
    // Retrying with the same broken file still leaves one project.
    EXPECT_EQ(f.controller().recentProjects().size(), 1u);
    f.gateway->answers.push_back(f.write("manual.txt", "Hello world.\n"));
    wizard.pickSource();
    // A readable source fills the pending project: the same id, the typed name, no longer pending,
    // one segment from the one-line text, and the wizard closes.
    EXPECT_TRUE(awaitTask(wizard.create()));
    EXPECT_FALSE(wizard.isVisible());
    ASSERT_EQ(f.controller().recentProjects().size(), 1u);
    ASSERT_TRUE(f.controller().project());
    EXPECT_EQ(f.controller().project()->id, pendingId);
    EXPECT_EQ(f.controller().project()->name, "Manual");
    EXPECT_FALSE(f.controller().isPending());
    EXPECT_EQ(f.controller().totalCount(), 1);
}

// When the name changes between failed attempts, the pending project is replaced rather than
// joined by a second one: one recent entry, carrying the new name.
TEST(NewProjectWizardTest, ChangedBasicsAfterAFailureReplaceThePendingProject) {
    PageFixture f;
    NewProjectWizard wizard(*f.page, 2);
    wizard.nameField()->setText("First");
    f.gateway->answers.push_back(f.write("broken.docx", "not a zip"));
    wizard.pickSource();
    EXPECT_FALSE(awaitTask(wizard.create()));
    wizard.nameField()->setText("Second");
    EXPECT_FALSE(awaitTask(wizard.create()));
    ASSERT_EQ(f.controller().recentProjects().size(), 1u);
    EXPECT_EQ(f.controller().recentProjects().front().name, "Second");
}

TEST(NewProjectWizardTest, ACreatedProjectOpensWithItsMemoryAndGlossary) {
    PageFixture f;
    NewProjectWizard wizard(*f.page);
    // Before anything is picked, each resource says that none was chosen.
    int unchosen = 0;
    // A bool adds as 0 or 1, so this counts labels showing the no-resource message; two are
    // expected before any pick.
    for (QLabel* label : wizard.findChildren<QLabel*>()) unchosen += label->text() == messages::noResourceChosen();
    EXPECT_EQ(unchosen, 2);
    wizard.nameField()->setText("Greeting");
    // Each pick takes the next queued answer, so every path is pushed just before its pick:
    // source, then memory, then glossary.
    f.gateway->answers.push_back(f.write("greeting.txt", "Hello world.\n"));
    wizard.pickSource();
    f.gateway->answers.push_back(f.write("memory.tmx", kTmx));
    wizard.pickMemory();
    f.gateway->answers.push_back(f.write("terms.csv", "world,دنیا,,\n"));
    wizard.pickGlossary();

    // The project opens with the TMX's single unit and the CSV's one term filed under its own id;
    // an empty notice history shows neither import reported a problem.
    EXPECT_TRUE(awaitTask(wizard.create()));
    ASSERT_TRUE(f.controller().project());
    EXPECT_FALSE(f.controller().isPending());
    EXPECT_EQ(f.controller().tmEntryCount(), 1);
    const auto& terms = f.controller().glossaryTerms();
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0].sourceTerm, "world");
    EXPECT_EQ(terms[0].projectId, f.controller().project()->id);
    EXPECT_TRUE(f.page->notices().history().isEmpty());
}

TEST(NewProjectWizardTest, AGlossaryThatCannotBeReadIsReportedNotDropped) {
    PageFixture f;
    NewProjectWizard wizard(*f.page);
    wizard.nameField()->setText("Greeting");
    f.gateway->answers.push_back(f.write("greeting.txt", "Hello world.\n"));
    wizard.pickSource();
    // The unclosed quote makes the CSV unreadable; create still succeeds, and the failure must
    // appear as the last notice instead of being dropped silently.
    f.gateway->answers.push_back(f.write("terms.csv", "\"world,دنیا\n"));  // the quote never closes
    wizard.pickGlossary();
    EXPECT_TRUE(awaitTask(wizard.create()));
    ASSERT_FALSE(f.page->notices().history().isEmpty());
    // The message is built with an empty detail and trimmed, so only its fixed prefix is compared
    // and the real error detail is ignored.
    EXPECT_TRUE(f.page->notices().history().last().startsWith(messages::glossaryImportFailed(QString()).trimmed()))
        << f.page->notices().history().last().toStdString();
}

// Creating from a scanned PDF succeeds while leaving its bytes waiting for OCR; running OCR with
// "eng" must then fill that same pending project rather than make a new one.
TEST(NewProjectWizardTest, AScanFillsThePendingProjectOnceRecognised) {
    PageFixture f;
    NewProjectWizard wizard(*f.page);
    wizard.nameField()->setText("Scan");
    f.gateway->answers.push_back(f.write("two_page_scan.pdf", readWholeFile(LUMO_TEST_DATA "/ocr/two_page_scan.pdf")));
    wizard.pickSource();
    EXPECT_TRUE(awaitTask(wizard.create()));  // the page offers OCR next
    EXPECT_EQ(f.controller().error(), std::nullopt);
    ASSERT_FALSE(f.controller().pendingOcrBytes().isEmpty());
    const QString pendingId = f.controller().project()->id;

    // The awaited OCR result must be above zero.
    EXPECT_GT(awaitTask(f.controller().runOcr("eng")), 0);
    ASSERT_EQ(f.controller().recentProjects().size(), 1u);
    EXPECT_EQ(f.controller().project()->id, pendingId);
    EXPECT_FALSE(f.controller().isPending());
}

TEST(NewProjectWizardTest, TheChosenLanguagesReachTheProjectItsXliffAndItsLookups) {
    struct Case {
        QString file;
        QByteArray bytes;
        QString source, target;
    };
    // Reads a named fixture from the filters folder of the test data.
    const auto fixture = [](const char* name) { return readWholeFile(QStringLiteral(LUMO_TEST_DATA "/filters/") + name); };
    const Case cases[] = {
        {"report.docx", fixture("report.docx"), "en", "ar"},
        {"deck.pptx", fixture("deck.pptx"), "fr", "fa"},
        {"workbook.xlsx", fixture("workbook.xlsx"), "en", "tr"},
        {"report.pdf", fixture("report.pdf"), "es", "fa"},
        {"notes.txt", "Hello world.\nGood night.\n", "de", "fa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        PageFixture f;
        NewProjectWizard wizard(*f.page);
        wizard.nameField()->setText("Pair");
        chooseLanguages(wizard, c.source, c.target);
        f.gateway->answers.push_back(f.write(c.file, c.bytes));
        wizard.pickSource();
        ASSERT_TRUE(awaitTask(wizard.create()));
        ASSERT_EQ(f.controller().error(), std::nullopt);
        const auto pair = std::make_pair(c.source, c.target);
        EXPECT_EQ(f.controller().languagePair(), pair);
        EXPECT_EQ(f.controller().project()->sourceLang, c.source);
        EXPECT_EQ(f.controller().project()->targetLang, c.target);
        // Exporting keeps what it wrote in the document; the targets stay as they are.
        auto& document = const_cast<XliffDocument&>(*f.controller().document());
        // Exports with the document's changed segments; the check below looks only at the file's
        // language attributes, which must carry the chosen pair.
        const QByteArray xliff = XliffCodec::exportDocument(document, document.changedSegments());
        const QByteArray languages =
            QStringLiteral("source-language=\"%1\" target-language=\"%2\"").arg(c.source, c.target).toUtf8();
        EXPECT_TRUE(xliff.contains(languages))
            << xliff.left(300).toStdString();

        // The memory is searched, and terms are filed, under the chosen pair.
        const QString text = f.controller().activeSegment()->sourceText();
        // Two entries share the segment's source text, one under the chosen pair and one under the
        // default en to fa; no case uses en to fa, so exactly one match means the lookup filters
        // by the chosen pair.
        f.memory->add(text, c.source, "in the pair", c.target, std::nullopt);
        f.memory->add(text, "en", "in the default pair", "fa", std::nullopt);
        // Advancing the fixture's clock lets the lookup scheduled on opening run; without it
        // tmMatches would still be empty.
        f.clock.advance(180);  // the lookup the opening scheduled
        ASSERT_EQ(f.controller().tmMatches().size(), 1u);
        EXPECT_EQ(f.controller().tmMatches()[0].entry.targetText, "in the pair");
        // addTerm gives std::nullopt when it succeeds, and the term must land under the chosen
        // pair in the term store.
        EXPECT_EQ(f.controller().addTerm("", "world", "دنیا"), std::nullopt);
        EXPECT_EQ(f.terms->list(c.source, c.target).size(), 1u);

        // Opened again from the stores, the project keeps its pair.
        const QString id = f.controller().project()->id;
        // The project is closed and read straight from the project store to show the pair was
        // saved in its files, then reopened through the controller to show the pair comes back.
        f.controller().closeProject();
        const ProjectSession reopened = f.projects->open(id);
        ASSERT_FALSE(reopened.document->files().empty());
        EXPECT_EQ(reopened.document->files().front().sourceLanguage, c.source);
        EXPECT_EQ(reopened.document->files().front().targetLanguage, c.target);
        f.controller().openProject(id);
        EXPECT_EQ(f.controller().languagePair(), pair);
    }
}

// A file imported without the wizard gets the default pair, English to Persian.
TEST(NewProjectWizardTest, AFileImportedWithoutTheWizardIsEnglishToPersian) {
    PageFixture f;
    f.gateway->answers.push_back(f.write("notes.txt", "Hello world.\n"));
    awaitTask(f.controller().importFile());
    ASSERT_EQ(f.controller().error(), std::nullopt);
    EXPECT_EQ(f.controller().languagePair(), std::make_pair(QString("en"), QString("fa")));
    EXPECT_EQ(f.controller().project()->sourceLang, "en");
    EXPECT_EQ(f.controller().project()->targetLang, "fa");
}

// ---- settings -------------------------------------------------------------------

void writeSettings(const PageFixture& f, const QByteArray& json) {
    // The data folder is made first because the settings file is written before any dialog reads
    // it.
    QDir().mkpath(f.data);
    writeFileFlushed(f.data + "/settings.json", json);
}

// A stored 22 shows as 18 on the slider, yet the dialog's copy keeps 22 and saving writes 22 back;
// only moving the slider replaces it.
TEST(SettingsDialogTest, AFontSizeBeyondTheSliderShowsClampedAndIsKeptUntilMoved) {
    PageFixture f;
    writeSettings(f, R"({"editor_font_size": 22.0})");
    SettingsDialog dialog(*f.page, SettingsSection::editor);
    auto* slider = dialog.sectionContent()->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 18);
    EXPECT_EQ(dialog.copy().editorFontSize, 22);
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(SettingsStore(f.data).load().editorFontSize, 22);
    slider->setValue(15);
    EXPECT_EQ(dialog.copy().editorFontSize, 15);
}

// A blank or space-only key field leaves the stored key; each save still succeeds and emits saved,
// so the two blank saves and the new key make three signals.
TEST(SettingsDialogTest, ABlankKeyFieldLeavesTheStoredKey) {
    PageFixture f;
    saveAiKey(f.data, "stored-key");
    SettingsDialog dialog(*f.page, SettingsSection::ai);
    auto* key = dialog.sectionContent()->findChild<QLineEdit*>("aiKey");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->text().isEmpty());  // never shows the stored key
    QSignalSpy saved(&dialog, &SettingsDialog::saved);
    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        key->setText(typed);
        ASSERT_TRUE(dialog.save());
        EXPECT_EQ(loadAiKey(f.data), "stored-key");
    }
    key->setText("new-key");
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(loadAiKey(f.data), "new-key");
    EXPECT_EQ(saved.count(), 3);
    EXPECT_EQ(dialog.statusLine()->text(), messages::settingsSaved());
    // After saving, the key field still shows nothing, so the new key is never echoed.
    auto* shown = dialog.sectionContent()->findChild<QLineEdit*>("aiKey");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text().isEmpty());
}

// Clicking the dark choice changes the controller's mode at once, before saving; saving writes
// "dark", and a fresh load reads it back.
TEST(SettingsDialogTest, AThemeChosenInTheDialogSurvivesSaveAndARestart) {
    PageFixture f;
    auto theme = ThemeController::load(f.data);
    SettingsDialog dialog(*f.page, SettingsSection::general);
    dialog.show();
    QRadioButton* dark = nullptr;
    for (auto* choice : dialog.sectionContent()->findChildren<QRadioButton*>())
        if (choice->text() == messages::themeDark()) dark = choice;
    ASSERT_NE(dark, nullptr);
    dark->click();
    EXPECT_EQ(theme->mode(), ThemeMode::dark);
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(SettingsStore(f.data).load().themeMode, "dark");
    theme.reset();
    EXPECT_EQ(ThemeController::load(f.data)->mode(), ThemeMode::dark);
}

TEST(SettingsDialogTest, ASettingsFileThatCannotBeWrittenIsReported) {
    PageFixture f;
    // A directory where the temporary file belongs makes save fail: no saved signal, the status
    // line's "error" property set, and its text starting with the not-saved prefix.
    QDir().mkpath(f.data + "/settings.json.tmp");  // the temporary file cannot be made
    SettingsDialog dialog(*f.page);
    QSignalSpy saved(&dialog, &SettingsDialog::saved);
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(dialog.statusLine()->property("error").toBool());
    EXPECT_TRUE(dialog.statusLine()->text().startsWith(messages::settingsNotSaved(QString()).trimmed()));
}

// The width limit is 840: 839 is narrow, 840 is not. A narrow dialog takes the page's whole size
// and picks sections from a combo box; resizing the page switches the layout live and keeps the
// chosen section.
TEST(SettingsDialogTest, BelowEightHundredFortyPixelsTheSettingsCoverTheWindow) {
    struct Case {
        int width;
        bool narrow;
    };
    for (const Case c : {Case{839, true}, Case{840, false}, Case{1440, false}}) {
        PageFixture f(c.width, 800);
        SettingsDialog dialog(*f.page, SettingsSection::sync);
        EXPECT_EQ(dialog.narrow(), c.narrow) << c.width;
        EXPECT_EQ(dialog.size() == f.page->size(), c.narrow) << c.width;
        // The narrow page chooses its section from a drop-down.
        EXPECT_EQ(dialog.findChild<QComboBox*>() != nullptr, c.narrow) << c.width;
    }
    PageFixture f(1000, 800);
    SettingsDialog dialog(*f.page, SettingsSection::ai);
    f.page->resize(800, 800);
    EXPECT_TRUE(dialog.narrow());
    EXPECT_EQ(dialog.section(), SettingsSection::ai);
    f.page->resize(1000, 800);
    EXPECT_FALSE(dialog.narrow());
}

TEST(SettingsDialogTest, EditsChangeOnlyTheCopyUntilSaved) {
    PageFixture f;
    SettingsDialog dialog(*f.page, SettingsSection::filters);
    // PDF's options, then force OCR on.
    for (auto* button : dialog.sectionContent()->findChildren<QAbstractButton*>())
        if (button->text() == "PDF") button->click();
    // Queued events from the PDF click are processed before the checkbox is searched for.
    QCoreApplication::processEvents();
    QCheckBox* forceOcr = nullptr;
    for (auto* box : dialog.sectionContent()->findChildren<QCheckBox*>())
        if (box->text() == messages::filterOptionLabel("pdf", "forceOcr")) forceOcr = box;
    ASSERT_NE(forceOcr, nullptr);
    forceOcr->click();
    EXPECT_TRUE(dialog.copy().filterOption("pdf", "forceOcr"));
    // The checkbox changed only the dialog's copy; nothing is written until save.
    EXPECT_FALSE(QFile::exists(f.data + "/settings.json"));
    // Switching sections keeps the copy, so the forceOcr edit is still saved below together with
    // the server address.
    dialog.selectSection(SettingsSection::sync);
    auto* server = dialog.sectionContent()->findChild<QLineEdit*>();
    ASSERT_NE(server, nullptr);
    server->setText("  https://sync.example.org  ");
    ASSERT_TRUE(dialog.save());
    const AppSettings stored = SettingsStore(f.data).load();
    // The server address is stored with its surrounding spaces trimmed.
    EXPECT_EQ(stored.serverUrl, "https://sync.example.org");
    EXPECT_TRUE(stored.filterOption("pdf", "forceOcr"));
    // Only the one filter that was touched is stored.
    EXPECT_EQ(stored.filterSettings.size(), 1u);
}

}  // namespace
}  // namespace lumo::test
