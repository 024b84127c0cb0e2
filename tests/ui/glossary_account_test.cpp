// The glossary, quick-term, account and conflict dialogs over real stores;
// the account and conflicts against the loopback TLS sync peer.

#include "domain/messages.h"
#include "page_fixture.h"
#include "sync/sync_peer.h"
#include "ui/dialogs/account_dialog.h"
#include "ui/dialogs/conflict_dialog.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/theme_builder.h"
#include "ui/dialogs/glossary_dialog.h"
#include "ui/shell/notice.h"
#include "ui/dialogs/quick_term_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "settings/settings_store.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace lumo::test {
namespace {

// Source terms in the order the terms are given.
QStringList sources(const std::vector<Term>& terms) {
    QStringList out;
    for (const Term& t : terms) out << t.sourceTerm;
    return out;
}

// Three rounds of processing, so events posted while earlier ones were handled are also delivered
// before the checks.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// All four fields are set on every call, so nothing typed for one term leaks into the next.
void addThroughDialog(GlossaryDialog& dialog, const QString& source, const QString& target,
                      const QString& definition = {}, bool forbidden = false) {
    dialog.sourceField()->setText(source);
    dialog.targetField()->setText(target);
    dialog.definitionField()->setText(definition);
    dialog.forbiddenBox()->setChecked(forbidden);
    // Return in the source field submits the add row.
    QTest::keyClick(dialog.sourceField(), Qt::Key_Return);
}

TEST(GlossaryDialogTest, AddingClearsTheFieldsAndMissingTextsAreRefused) {
    PageFixture f;
    f.openDocument();
    GlossaryDialog dialog(*f.page);
    dialog.show();
    struct Case {
        QString source, target;
        std::optional<QString> refusal;
    };
    // An empty source and a target of spaces are both refused, so whitespace counts as missing.
    // Only the third row adds a term.
    const Case cases[] = {
        {"", "ذخیره", messages::termFieldsRequired()},
        {"Save", "  ", messages::termFieldsRequired()},
        {"Save", "ذخیره", std::nullopt},
    };
    for (const Case& c : cases) {
        // Every row uses the definition verb and a ticked forbidden box, so the checks can see
        // whether they were kept or cleared.
        addThroughDialog(dialog, c.source, c.target, "verb", true);
        settle();
        EXPECT_EQ(dialog.errorText()->isVisibleTo(&dialog), c.refusal.has_value());
        EXPECT_EQ(dialog.errorText()->text(), c.refusal.value_or(QString()));
        // A refusal keeps what was typed; an added term clears the row.
        EXPECT_EQ(dialog.sourceField()->text(), c.refusal ? c.source : QString());
        EXPECT_EQ(dialog.definitionField()->text(), c.refusal ? QStringLiteral("verb") : QString());
        // The forbidden box stays ticked after a refusal and is cleared after an add.
        EXPECT_EQ(dialog.forbiddenBox()->isChecked(), c.refusal.has_value());
    }
    // Only the third row added a term, and it kept its forbidden flag.
    ASSERT_EQ(dialog.shown().size(), 1u);
    EXPECT_TRUE(dialog.shown()[0].forbidden);
    EXPECT_EQ(dialog.countText()->text(), messages::termCount(1));
}

TEST(GlossaryDialogTest, TheSearchMatchesSourceAndTargetInAnyCase) {
    PageFixture f;
    f.openDocument();
    GlossaryDialog dialog(*f.page);
    // The dialog is never shown; search filters the list all the same.
    addThroughDialog(dialog, "Save", "ذخیره");
    addThroughDialog(dialog, "Open File", "باز کردن");
    addThroughDialog(dialog, "close", "بستن");
    settle();
    struct Case {
        QString search;
        QStringList shown;
    };
    // The search is trimmed, compared case-insensitively, matched anywhere, and also matches
    // target text.
    const Case cases[] = {
        {"", {"close", "Open File", "Save"}},
        {"  oPEN fi ", {"Open File"}},
        {"CLOSE", {"close"}},
        {"ذخیره", {"Save"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        dialog.searchField()->setText(c.search);
        QStringList shown = sources(dialog.shown());
        // Sorted before comparing, because the order of the list is not what is tested here.
        shown.sort(Qt::CaseInsensitive);
        EXPECT_EQ(shown, c.shown) << c.search.toStdString();
        // The emptyText label shows only when nothing matches.
        EXPECT_EQ(dialog.findChild<QLabel*>("emptyText")->isVisibleTo(&dialog), c.shown.isEmpty());
    }
}

TEST(GlossaryDialogTest, CsvAndTbxGoOutAndComeBackThroughTheButtons) {
    struct Case {
        QString exportButton, importButton, file, exported, imported;
    };
    const Case cases[] = {
        {messages::exportCsvAction(), messages::importCsvAction(), "glossary.csv", messages::csvSaved(),
         messages::csvImported(2, 0)},
        {messages::exportTbxAction(), messages::importTbxAction(), "glossary.tbx", messages::tbxSaved(),
         messages::tbxImported(2, 0)},
    };
    // A fresh fixture per format, so terms from the CSV round never meet the TBX round.
    for (const Case& c : cases) {
        PageFixture f;
        f.openDocument();
        GlossaryDialog dialog(*f.page);
        dialog.show();  // notices show on a dialog on screen
        addThroughDialog(dialog, "Save", "ذخیره", "verb");
        addThroughDialog(dialog, "Close", "بستن", {}, true);
        const QString path = f.dir.filePath(c.file);
        // The gateway answers the save dialog with this path.
        f.gateway->answers.push_back(path);
        clickButton(dialog, c.exportButton);
        EXPECT_EQ(dialog.notices().current(), c.exported);
        ASSERT_TRUE(QFile::exists(path));

        // The term list is copied first, since each deleteTerm changes the list being walked.
        for (const Term& t : std::vector<Term>(f.controller().glossaryTerms())) f.controller().deleteTerm(t.id);
        settle();
        EXPECT_TRUE(dialog.shown().empty());
        f.gateway->answers.push_back(path);
        // The same path answers the open dialog, bringing back the file just written.
        clickButton(dialog, c.importButton);
        settle();
        EXPECT_EQ(dialog.notices().current(), c.imported);
        QStringList back = sources(dialog.shown());
        back.sort();
        EXPECT_EQ(back, QStringList({"Close", "Save"})) << c.file.toStdString();
        // The forbidden flag survives the round trip: only Close was forbidden.
        for (const Term& t : dialog.shown()) EXPECT_EQ(t.forbidden, t.sourceTerm == "Close");

        // Cancelling a file dialog shows nothing new.
        const qsizetype notices = dialog.notices().history().size();
        // No answer is queued, which the test treats as a cancelled file dialog.
        clickButton(dialog, c.importButton);
        EXPECT_EQ(dialog.notices().history().size(), notices);
    }
}

TEST(GlossaryDialogTest, ATermIsEditedInPlaceAndDeletedAtOnce) {
    PageFixture f;
    f.openDocument();
    GlossaryDialog dialog(*f.page);
    addThroughDialog(dialog, "Save", "ذخیره");
    addThroughDialog(dialog, "Close", "بستن");
    settle();
    // Returns an empty id when no shown term has that source.
    const auto idOf = [&](const QString& source) {
        for (const Term& t : dialog.shown())
            if (t.sourceTerm == source) return t.id;
        return QString();
    };
    struct Case {
        QString source, target, definition;
        bool forbidden;
        std::optional<QString> refusal;
    };
    // An empty target is refused. The same source edits the same term, and a new source replaces
    // the entry rather than adding one.
    const Case cases[] = {
        {"Save", "", "", false, messages::termFieldsRequired()},
        {"Save", "نگه داشتن", "verb", true, std::nullopt},   // same source: the same term
        {"Save all", "ذخیره همه", "", false, std::nullopt},  // a new source replaces the entry
    };
    QString editing = "Save";
    for (const Case& c : cases) {
        dialog.beginEdit(idOf(editing));
        settle();
        // The edit row's fields are found by object name, since the dialog's accessors reach only
        // the add row.
        dialog.findChild<QLineEdit*>("editSource")->setText(c.source);
        dialog.findChild<QLineEdit*>("editTarget")->setText(c.target);
        dialog.findChild<QLineEdit*>("editDefinition")->setText(c.definition);
        // Ticks every visible checkbox except the add row's forbidden box, which leaves the edit
        // row's box.
        for (auto* box : dialog.findChildren<QCheckBox*>())
            if (box->isVisibleTo(&dialog) && box != dialog.forbiddenBox()) box->setChecked(c.forbidden);
        // Return in the edit row's target field saves the edit.
        QTest::keyClick(dialog.findChild<QLineEdit*>("editTarget"), Qt::Key_Return);
        settle();
        EXPECT_EQ(dialog.errorText()->text(), c.refusal.value_or(QString()));
        // After a refusal the same term is edited again, so editing is left unchanged.
        if (c.refusal) continue;
        editing = c.source;
        // Still two terms: an edit never adds an entry.
        ASSERT_EQ(dialog.shown().size(), 2u);
        const auto it = std::find_if(dialog.shown().begin(), dialog.shown().end(),
                                     [&](const Term& t) { return t.sourceTerm == c.source; });
        ASSERT_NE(it, dialog.shown().end());
        EXPECT_EQ(it->targetTerm, c.target);
        EXPECT_EQ(it->forbidden, c.forbidden);
    }
    QStringList left = sources(dialog.shown());
    left.sort();
    EXPECT_EQ(left, QStringList({"Close", "Save all"}));

    // The first delete button is clicked, and no confirmation is answered before the check.
    for (auto* button : dialog.findChildren<QToolButton*>())
        if (button->toolTip() == messages::deleteTermTooltip()) {
            button->click();
            break;
        }
    settle();
    EXPECT_EQ(dialog.shown().size(), 1u);
    // The controller's count drops too, so the delete reached the store.
    EXPECT_EQ(f.controller().glossaryCount(), 1);
}

TEST(GlossaryDialogTest, ClosingTheProjectTakesItsTermsOffTheList) {
    PageFixture f;
    f.openDocument();
    ASSERT_EQ(f.controller().addTerm({}, "Save", "ذخیره"), std::nullopt);                 // the project's
    ASSERT_EQ(f.controller().addTerm({}, "Close", "بستن", false, true), std::nullopt);  // global
    GlossaryDialog dialog(*f.page);
    EXPECT_EQ(dialog.shown().size(), 2u);
    f.controller().closeProject();
    settle();
    // Even the global term leaves the list once no project is open.
    EXPECT_TRUE(f.controller().glossaryTerms().empty());
    EXPECT_TRUE(dialog.shown().empty());
    EXPECT_EQ(dialog.countText()->text(), messages::termCount(2));  // every term, none listed
}

// ---- quick term -----------------------------------------------------------------

TEST(QuickTermDialogTest, DoNotTranslateCopiesTheSourceAndSavesItAsTheTarget) {
    PageFixture f;
    f.openDocument();
    // The source is trimmed. With keep-source ticked by default, the target mirrors the source and
    // is locked.
    QuickTermDialog dialog(*f.page, "  Lumo  ");
    EXPECT_EQ(dialog.sourceField()->text(), "Lumo");
    EXPECT_EQ(dialog.targetField()->text(), "Lumo");
    EXPECT_FALSE(dialog.targetField()->isEnabled());
    // The mirror follows every change to the source.
    dialog.sourceField()->setText("Velmora");
    EXPECT_EQ(dialog.targetField()->text(), "Velmora");

    dialog.keepSourceBox()->setChecked(false);
    EXPECT_TRUE(dialog.targetField()->isEnabled());
    EXPECT_EQ(dialog.targetField()->text(), "Velmora");  // turning it off keeps the target
    EXPECT_EQ(dialog.targetHelp()->text(), messages::targetUsedExactly());
    dialog.targetField()->setText("ولمورا");
    // Unticked, a change to the source no longer touches the target.
    dialog.sourceField()->setText("Velmora ");
    EXPECT_EQ(dialog.targetField()->text(), "ولمورا");

    dialog.keepSourceBox()->setChecked(true);
    EXPECT_EQ(dialog.targetHelp()->text(), messages::targetIsSource());
    // Text put into the target while the box is ticked is ignored on save: the stored target is
    // the source.
    dialog.targetField()->setText("edited meanwhile");
    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(f.controller().glossaryTerms().size(), 1u);
    EXPECT_EQ(f.controller().glossaryTerms()[0].sourceTerm, "Velmora");
    EXPECT_EQ(f.controller().glossaryTerms()[0].targetTerm, "Velmora");
}

TEST(QuickTermDialogTest, TheTermBelongsToTheProjectUnlessEveryProjectIsTicked) {
    for (const bool everyProject : {false, true}) {
        PageFixture f;
        f.openDocument();
        QuickTermDialog dialog(*f.page, "Lumo");
        dialog.everyProjectBox()->setChecked(everyProject);
        dialog.save();
        ASSERT_EQ(f.controller().glossaryTerms().size(), 1u);
        // Only a term for this project carries a project id; a term for every project has none.
        EXPECT_EQ(f.controller().glossaryTerms()[0].projectId.has_value(), !everyProject);
    }
}

TEST(QuickTermDialogTest, WithoutAProjectTheTermIsGlobalAndThePageSaysSo) {
    // Nothing open, and the demo document (a document without a project);
    // the every-project box is left as it is either way.
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "nothing open");
        PageFixture f;
        if (demo) f.controller().openDemo();
        // With no pair known, the lookup below falls back to en and fa.
        const std::pair<QString, QString> pair =
            f.controller().languagePair().value_or(std::make_pair(QString("en"), QString("fa")));
        // The handler checks that the every-project note is present, then adds.
        answerNextDialog([](QDialog& dialog) {
            QStringList notes;
            for (auto* label : dialog.findChildren<QLabel*>()) notes << label->text();
            EXPECT_TRUE(notes.contains(messages::everyProjectWithoutProject()));
            clickButton(dialog, messages::addAction());
        });
        // addQuickTerm resolves to true once a term is added, with the source trimmed.
        EXPECT_TRUE(awaitTask(addQuickTerm(*f.page, " Lumo ")));
        EXPECT_EQ(f.page->notices().current(), messages::termAdded("Lumo"));
        // Read from the term store by language pair, not from the open project.
        const std::vector<Term> stored = f.terms->list(pair.first, pair.second);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].sourceTerm, "Lumo");
        EXPECT_EQ(stored[0].targetTerm, "Lumo");
        EXPECT_EQ(stored[0].projectId, std::nullopt);
        EXPECT_EQ(f.controller().glossaryCount(), 1);
    }
    // The glossary dialog files its terms under the document's pair: with
    // nothing open it says the languages are unknown and keeps the fields.
    PageFixture f;
    GlossaryDialog dialog(*f.page);
    dialog.show();
    addThroughDialog(dialog, "Lumo", "لومو");
    // Without an open document the pair is unknown, so the dialog refuses the term and keeps the
    // fields.
    EXPECT_EQ(dialog.errorText()->text(), messages::fileLanguagesUnknown());
    EXPECT_EQ(dialog.sourceField()->text(), "Lumo");
    EXPECT_EQ(f.terms->count(), 0);
}

TEST(QuickTermDialogTest, ThePageSaysWhenATermWasAdded) {
    PageFixture f;
    f.openDocument();
    answerNextDialog([](QDialog& dialog) { clickButton(dialog, messages::addAction()); });
    EXPECT_TRUE(awaitTask(addQuickTerm(*f.page, "Lumo")));
    EXPECT_EQ(f.page->notices().current(), messages::termAdded("Lumo"));
    answerNextDialog([](QDialog& dialog) { clickButton(dialog, messages::cancel()); });
    // Cancel resolves to false and adds nothing.
    EXPECT_FALSE(awaitTask(addQuickTerm(*f.page, "Other")));
    EXPECT_EQ(f.controller().glossaryTerms().size(), 1u);
}

// ---- account and conflicts --------------------------------------------------------

class AccountDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the CA variable at the test authority, so the loopback TLS peer is trusted.
        qputenv("VELMORA_CA_CERTS", testTlsIdentity().caPath.toUtf8());
        peer.addAccount("a@example.com", "passphrase1");
        // Every sync service the controller makes talks to this peer's address.
        f.controller().setSyncServiceFactory([this](ProjectStore& store) {
            return createSyncService(store, f.data, peer.baseUrl());
        });
    }
    // The variable is removed so later tests start without it.
    void TearDown() override { qunsetenv("VELMORA_CA_CERTS"); }

    // Declared before the fixture, so the page is destroyed before the peer it talks to.
    SyncPeer peer;
    PageFixture f;
};

TEST_F(AccountDialogTest, MissingCredentialsSendNothing) {
    AccountDialog dialog(*f.page);
    struct Case {
        QString email, password;
    };
    // An email of spaces counts as missing, the same as an empty one.
    for (const Case& c : {Case{"", "passphrase1"}, Case{"a@example.com", ""}, Case{"   ", "x"}}) {
        dialog.emailField()->setText(c.email);
        dialog.passwordField()->setText(c.password);
        awaitTask(dialog.submit());
        EXPECT_EQ(dialog.statusLine()->text(), messages::emailPasswordRequired());
        EXPECT_TRUE(dialog.statusIsError());
        // The submit button stays enabled after a refusal, so the user can try again.
        EXPECT_TRUE(dialog.submitButton()->isEnabled());
    }
    awaitTask(dialog.confirmCode());
    EXPECT_EQ(dialog.statusLine()->text(), messages::codeRequired());
    // None of the refusals above sent anything to the peer.
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(AccountDialogTest, SignUpVerifyAndSignInAgainstThePeer) {
    // The peer holds new accounts until a code is confirmed.
    peer.requireVerification = true;
    AccountDialog dialog(*f.page, AccountDialog::Mode::signup);
    EXPECT_EQ(dialog.submitButton()->text(), messages::createAccount());
    dialog.emailField()->setText(" new@example.com ");
    dialog.passwordField()->setText("passphrase12");
    awaitTask(dialog.submit());
    EXPECT_TRUE(dialog.verificationShown());
    EXPECT_FALSE(dialog.statusIsError());
    // The status names the email trimmed.
    EXPECT_EQ(dialog.statusLine()->text(), messages::codeSentTo("new@example.com"));

    dialog.codeField()->setText("000000");
    awaitTask(dialog.confirmCode());
    EXPECT_TRUE(dialog.statusIsError());
    // A wrong code leaves the user signed out and keeps the code in its field.
    EXPECT_EQ(dialog.codeField()->text(), "000000");  // kept for correcting
    EXPECT_FALSE(dialog.signedInView());

    // The code the peer accepts, which finishes both verification and sign-in.
    dialog.codeField()->setText("123456");
    awaitTask(dialog.confirmCode());
    EXPECT_EQ(dialog.statusLine()->text(), messages::verifiedAndSignedIn());
    EXPECT_FALSE(dialog.statusIsError());
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
    EXPECT_TRUE(dialog.codeField()->text().isEmpty());
    EXPECT_FALSE(dialog.verificationShown());
    EXPECT_TRUE(dialog.signedInView());
    ASSERT_TRUE(f.controller().account());
    EXPECT_EQ(f.controller().account()->email, "new@example.com");
}

TEST_F(AccountDialogTest, SignInShowsTheAccountAndAWrongPasswordIsAnError) {
    AccountDialog dialog(*f.page);
    EXPECT_FALSE(dialog.signedInView());
    dialog.emailField()->setText("a@example.com");
    dialog.passwordField()->setText("wrong-pass1");
    awaitTask(dialog.submit());
    EXPECT_TRUE(dialog.statusIsError());
    // A wrong password is kept for correcting, unlike the successful sign-in below.
    EXPECT_EQ(dialog.passwordField()->text(), "wrong-pass1");
    dialog.passwordField()->setText("passphrase1");
    awaitTask(dialog.submit());
    EXPECT_EQ(dialog.statusLine()->text(), messages::signedIn());
    EXPECT_FALSE(dialog.statusIsError());
    EXPECT_TRUE(dialog.signedInView());
    EXPECT_TRUE(dialog.passwordField()->text().isEmpty());
    // Without an open project there is nothing to synchronise.
    EXPECT_FALSE(dialog.syncButton()->isEnabled());
    EXPECT_TRUE(dialog.signOutButton()->isEnabled());
    dialog.show();
    // The dialog is shown first so the test can see signing out close it.
    dialog.signOutButton()->click();
    EXPECT_FALSE(f.controller().isSignedIn());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AccountDialogTest, TheStatusLineTakesTheErrorColourOnlyForErrors) {
    AccountDialog dialog(*f.page);
    // The frame's light stylesheet plus matching token brightness, so the palette read below can
    // be compared with the token colours.
    dialog.setStyleSheet(buildTheme(Brightness::light).styleSheet);  // as the frame gives it
    Tokens::setBrightness(Brightness::light);
    dialog.show();
    awaitTask(dialog.submit());
    // Polishing applies the stylesheet's colour before the palette is read.
    dialog.statusLine()->ensurePolished();
    EXPECT_EQ(dialog.statusLine()->palette().color(QPalette::WindowText), Tokens::colors().danger);
    dialog.emailField()->setText("a@example.com");
    dialog.passwordField()->setText("passphrase1");
    awaitTask(dialog.submit());
    dialog.statusLine()->ensurePolished();
    // Success takes the brand colour, not the danger colour.
    EXPECT_EQ(dialog.statusLine()->palette().color(QPalette::WindowText), Tokens::colors().brand);
}

TEST_F(AccountDialogTest, ANewCodeShowsItsValidityInWholeMinutes) {
    struct Case {
        int seconds;
        QString status;
    };
    // Seconds are floored to whole minutes: 900 gives 15, 599 gives 9 (9.98 rounded down), and 59
    // gives 0.
    for (const Case& c : {Case{900, messages::newCodeSent(15)}, Case{599, messages::newCodeSent(9)},
                          Case{59, messages::newCodeSent(0)}}) {
        // The canned handler stands in for the peer's normal replies. It holds the loop's case by
        // reference and is replaced on each pass.
        peer.server().setHandler([&](const SeenRequest&) {
            return CannedReply{200, QStringLiteral(R"({"expires_in": %1})").arg(c.seconds).toUtf8()};
        });
        AccountDialog dialog(*f.page);
        dialog.emailField()->setText("a@example.com");
        awaitTask(dialog.sendCode());
        EXPECT_EQ(dialog.statusLine()->text(), c.status);
        EXPECT_FALSE(dialog.statusIsError());
    }
    // A server error gives the not-sent text, marked as an error.
    peer.server().setHandler([](const SeenRequest&) { return CannedReply{500, "down"}; });
    AccountDialog dialog(*f.page);
    dialog.emailField()->setText("a@example.com");
    awaitTask(dialog.sendCode());
    EXPECT_EQ(dialog.statusLine()->text(), messages::codeNotSent());
    EXPECT_TRUE(dialog.statusIsError());
}

TEST_F(AccountDialogTest, ConflictsAreListedAndSettledOneByOne) {
    f.openDocument();
    ASSERT_EQ(awaitTask(f.controller().signIn(false, "a@example.com", "passphrase1")).message, std::nullopt);
    const auto segment = [&](int i) -> const Segment& { return f.controller().document()->segments()[size_t(i)]; };
    f.controller().updateTarget(segment(1), QStringLiteral("کارتان را ذخیره کنید"));
    f.controller().updateTarget(segment(2), QStringLiteral("ببند"));
    // The first sync sends both edits, so the server holds them as the shared base.
    ASSERT_TRUE(awaitTask(f.controller().syncNow()));
    const QString serverId = peer.projects.begin()->first;
    // The server takes different texts for the two units edited above.
    peer.commit(serverId, "b", QStringLiteral("ذخیره"));
    peer.commit(serverId, "c", QStringLiteral("بستن"));
    f.controller().updateTarget(segment(1), QStringLiteral("کار را ذخیره کنید"));
    f.controller().updateTarget(segment(2), QStringLiteral("ببندید"));
    // Both sides changed the same two units since the last sync, so two conflicts come back.
    ASSERT_TRUE(awaitTask(f.controller().syncNow()));
    ASSERT_EQ(f.controller().conflicts().size(), 2);

    ConflictDialog dialog(*f.page);
    EXPECT_EQ(dialog.windowTitle(), messages::conflictsTitle(2));
    EXPECT_EQ(dialog.entryCount(), 2);
    QStringList numbers;
    for (auto* label : dialog.list()->findChildren<QLabel*>("caption")) numbers << label->text();
    // Sorted, because the list's order is not fixed by this test.
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({messages::conflictSegment(1), messages::conflictSegment(2)}));

    const struct {
        QString button;
        int left;
    } steps[] = {{messages::keepMine(), 1}, {messages::serverVersion(), 0}};
    for (const auto& step : steps) {
        // The first button with that text is clicked, which settles one entry.
        for (auto* button : dialog.list()->findChildren<QPushButton*>())
            if (button->text() == step.button) {
                button->click();
                break;
            }
        settle();
        EXPECT_EQ(f.controller().conflicts().size(), step.left);
        EXPECT_EQ(dialog.entryCount(), step.left);
        EXPECT_EQ(dialog.windowTitle(), messages::conflictsTitle(step.left));
    }
    // With none left, the accent line says so.
    EXPECT_TRUE(dialog.findChild<QLabel*>("accent")->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.findChild<QLabel*>("accent")->text(), messages::noConflictsLeft());
}

TEST(SyncServerSettingTest, SavingAnotherAddressSignsOutAndTalksToTheNewServer) {
    qputenv("VELMORA_CA_CERTS", testTlsIdentity().caPath.toUtf8());
    // Both peers know the same account, so a sign-in can succeed against either.
    SyncPeer first, second;
    first.addAccount("a@example.com", "passphrase1");
    second.addAccount("a@example.com", "passphrase1");
    PageFixture f;
    AppSettings settings;
    settings.serverUrl = first.baseUrl();
    SettingsStore(f.data).save(settings);
    ASSERT_EQ(awaitTask(f.controller().signIn(false, "a@example.com", "passphrase1")).message, std::nullopt);
    ASSERT_TRUE(f.controller().isSignedIn());

    SettingsDialog dialog(*f.page, SettingsSection::sync);
    // The only line edit the sync section is searched for here, taken to be the server address
    // field.
    dialog.sectionContent()->findChild<QLineEdit*>()->setText(second.baseUrl());
    ASSERT_TRUE(dialog.save());
    // Saving another address clears the account.
    EXPECT_FALSE(f.controller().account());
    f.controller().restoreAccount();  // the stored session went with the old server
    EXPECT_FALSE(f.controller().isSignedIn());

    const qsizetype before = first.requests().size();
    ASSERT_EQ(awaitTask(f.controller().signIn(false, "a@example.com", "passphrase1")).message, std::nullopt);
    // The first server sees no new request: sign-in went only to the second.
    EXPECT_EQ(first.requests().size(), before);
    EXPECT_FALSE(second.requests().isEmpty());
    qunsetenv("VELMORA_CA_CERTS");
}

TEST(SyncServerSettingTest, WithNoServerSetSyncAndSignInSayWhyAndSendNothing) {
    SyncPeer peer;
    peer.addAccount("a@example.com", "passphrase1");
    PageFixture f;
    f.openDocument();
    // A fresh data folder has no server set, and the settings field shows it empty.
    EXPECT_EQ(SettingsStore(f.data).load().serverUrl, "");
    SettingsDialog settings(*f.page, SettingsSection::sync);
    EXPECT_EQ(settings.sectionContent()->findChild<QLineEdit*>("serverUrl")->text(), "");

    AccountDialog dialog(*f.page);
    dialog.emailField()->setText("a@example.com");
    dialog.passwordField()->setText("passphrase1");
    // With no server set, sign-in stops before contacting anything.
    awaitTask(dialog.submit());
    EXPECT_EQ(dialog.statusLine()->text(), messages::syncServerNotSet());
    EXPECT_TRUE(dialog.statusIsError());
    EXPECT_FALSE(dialog.signedInView());

    // The sync command says the same instead of asking to sign in.
    awaitTask(f.page->sync());
    EXPECT_EQ(f.page->notices().current(), messages::syncServerNotSet());
    // No modal dialog opened.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(f.controller().isSignedIn());
    // The peer received nothing from either attempt.
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST(SyncServerSettingTest, TheSettingsCaFileAloneLetsTheAccountSignIn) {
    // Cleared so that only the settings' CA file can make the peer trusted.
    qunsetenv("VELMORA_CA_CERTS");
    SyncPeer peer;
    peer.addAccount("a@example.com", "passphrase1");
    PageFixture f;
    SettingsDialog dialog(*f.page, SettingsSection::sync);
    const auto field = [&](const char* name) { return dialog.sectionContent()->findChild<QLineEdit*>(name); };
    field("serverUrl")->setText(peer.baseUrl());
    ASSERT_TRUE(dialog.save());
    // The peer's authority is not the system's: the TLS handshake fails.
    const SignInOutcome untrusted = awaitTask(f.controller().signIn(false, "a@example.com", "passphrase1"));
    // The failed handshake comes back as a message, and the account stays signed out.
    ASSERT_TRUE(untrusted.message);
    EXPECT_FALSE(f.controller().isSignedIn());

    // A file that holds no certificate is refused on Save, and nothing changes.
    const QString junk = f.write("junk.pem", "not a certificate");
    field("syncCaFile")->setText(junk);
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(dialog.statusLine()->text(), messages::syncCaFileUnreadable(junk));
    // A refused save leaves the stored CA file empty.
    EXPECT_EQ(SettingsStore(f.data).load().syncCaFile, "");

    // Chosen through the file gateway, saved, and trusted by the service made again.
    f.gateway->answers.push_back(testTlsIdentity().caPath);
    // The browse button asks the gateway, whose queued answer fills the field.
    dialog.sectionContent()->findChild<QPushButton*>("browseCaFile")->click();
    EXPECT_EQ(field("syncCaFile")->text(), testTlsIdentity().caPath);
    // The file dialog is limited to certificate extensions.
    EXPECT_EQ(f.gateway->asked.back().extensions, QStringList({"pem", "crt", "cer"}));
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(SettingsStore(f.data).load().syncCaFile, testTlsIdentity().caPath);
    AccountDialog account(*f.page);
    account.emailField()->setText("a@example.com");
    account.passwordField()->setText("passphrase1");
    awaitTask(account.submit());
    EXPECT_EQ(account.statusLine()->text(), messages::signedIn());
    EXPECT_TRUE(f.controller().isSignedIn());

    // Another CA file keeps the account (a session belongs to the server);
    // a file that became unreadable leaves the service unmade, and sign-in says why.
    const QString copy = f.write("copy.pem", readWholeFile(testTlsIdentity().caPath));
    field("syncCaFile")->setText(copy);
    ASSERT_TRUE(dialog.save());
    // A different readable CA file for the same server keeps the sign-in.
    EXPECT_TRUE(f.controller().isSignedIn());
    ASSERT_TRUE(QFile::remove(copy));
    // Once the file is removed and trust is re-read, the service cannot be made: the account is
    // signed out and sign-in names the unreadable file.
    f.controller().syncTrustChanged();
    EXPECT_FALSE(f.controller().isSignedIn());
    EXPECT_EQ(awaitTask(f.controller().signIn(false, "a@example.com", "passphrase1")).message,
              messages::syncCaFileUnreadable(copy));
}

TEST(ConflictTextTest, SegmentNumbersCountFromOneInPersianDigits) {
    struct Case {
        int index;
        QString text;
    };
    // Index 0 reads as segment 1, 11 as 12 and 109 as 110, all in Persian digits.
    for (const Case& c : {Case{0, "سگمنت ۱"}, Case{11, "سگمنت ۱۲"}, Case{109, "سگمنت ۱۱۰"}})
        EXPECT_EQ(messages::conflictSegment(c.index), c.text);
}

}  // namespace
}  // namespace lumo::test
