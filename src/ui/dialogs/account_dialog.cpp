/*
 * Builds the account dialog as a stacked widget with the signed-out view at index 0 and the
 * signed-in view at index 1, and redraws it from the controller's account whenever the controller
 * reports a change. The four request methods share one pattern: they refuse while busy, clear the
 * status, set busy, await the controller, return at once if the dialog was destroyed meanwhile,
 * then clear busy and report on the status line. refresh alone enables buttons from m_busy and
 * shows the code panel from m_verificationPending, so the state setters call it. Both views must
 * be built before setMode and refresh touch their widgets.
 */
#include "ui/dialogs/account_dialog.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/dialog_launcher.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/shell/editor_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumo {

namespace {

// Bounds for the content width, before the side margins are added.
constexpr int kMinWidth = 240;
constexpr int kMaxWidth = 460;
constexpr int kLabelWidth = 70;

// E-mail, password and code are entered left to right and left aligned even when the dialog is
// laid out right to left.
QLineEdit* leftToRightField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignLeft);
    return field;
}

// A checkable button marked with the tab property; Expanding makes the two tabs share the row's
// width.
QToolButton* tabButton(const QString& text, QWidget* parent) {
    auto* tab = new QToolButton(parent);
    tab->setText(text);
    tab->setProperty("tab", true);
    tab->setCheckable(true);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return tab;
}

}  // namespace

AccountDialog::AccountDialog(EditorPage& page, Mode mode) : QDialog(&page), m_page(page), m_mode(mode) {
    setWindowTitle(messages::accountTitle());
    setModal(true);
    // The page width less 64 is clamped to 240..460, plus both margins: a 400 px page gives 336, a
    // 200 px page gives 240, a 1000 px page gives 460.
    setFixedWidth(qBound(kMinWidth, page.width() - 64, kMaxWidth) + 2 * metrics::spaceXl);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::spaceXl, metrics::spaceL, metrics::spaceXl, metrics::spaceL);
    layout->setSpacing(metrics::spaceM);
    layout->addWidget(dialogTitleRow(IconName::person, messages::accountTitle(), this));
    m_views = new QStackedWidget(this);
    // The order of adding fixes the indices that refresh and signedInView rely on: 0 is signed
    // out, 1 is signed in.
    m_views->addWidget(buildSignedOut());
    m_views->addWidget(buildSignedIn());
    layout->addWidget(m_views);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto* close = variantButton(messages::closeAction(), "text", this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    layout->addLayout(closeRow);

    // Any controller change, such as signing in or out or opening a project, redraws the view and
    // the button states.
    connect(&page.controller(), &EditorController::changed, this, &AccountDialog::refresh);
    setStatus(std::nullopt, false);
    // setMode needs m_submit and the tabs, so it runs only after buildSignedOut.
    setMode(mode);
    refresh();
    // The e-mail field gets focus only when the signed-out view is shown.
    if (!signedInView()) m_email->setFocus();
}

QWidget* AccountDialog::buildSignedIn() {
    auto* view = new QWidget(this);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(messages::emailLabel(), view);
    label->setObjectName(QStringLiteral("muted"));
    label->setFixedWidth(kLabelWidth);
    m_accountEmail = new QLabel(view);
    m_accountEmail->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(label);
    row->addWidget(m_accountEmail, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    m_syncNow = variantButton(messages::syncNowAction(), "filled", view);
    m_syncNow->setIcon(lumoIcon(IconName::cloudSync, Tokens::colors().onBrand));
    m_signOut = variantButton(messages::signOutAction(), "outlined", view);
    buttons->addWidget(m_syncNow);
    buttons->addWidget(m_signOut);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_syncNow, &QPushButton::clicked, this, [this] { sync(); });
    connect(m_signOut, &QPushButton::clicked, this, &AccountDialog::signOut);
    return view;
}

QWidget* AccountDialog::buildSignedOut() {
    auto* view = new QWidget(this);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::spaceM);
    layout->addWidget(noteLabel(messages::accountIntro(), view));
    auto* tabs = new QHBoxLayout;
    m_loginTab = tabButton(messages::signIn(), view);
    m_signupTab = tabButton(messages::signUpTab(), view);
    tabs->addWidget(m_loginTab);
    tabs->addWidget(m_signupTab);
    layout->addLayout(tabs);
    connect(m_loginTab, &QToolButton::clicked, this, [this] { setMode(Mode::login); });
    connect(m_signupTab, &QToolButton::clicked, this, [this] { setMode(Mode::signup); });

    m_email = leftToRightField(view);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    layout->addWidget(labelled(messages::emailLabel(), m_email, view));
    m_password = leftToRightField(view);
    m_password->setEchoMode(QLineEdit::Password);
    // The eye action toggles the echo mode, and its tooltip always names the next action.
    auto* eye = m_password->addAction(lumoIcon(IconName::eye, Tokens::colors().textMuted), QLineEdit::TrailingPosition);
    eye->setToolTip(messages::showPassword());
    connect(eye, &QAction::triggered, this, [this, eye] {
        // The state is read before switching, so hidden means the password was masked until this
        // click.
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        eye->setToolTip(hidden ? messages::hidePassword() : messages::showPassword());
    });
    layout->addWidget(labelled(messages::passwordLabel(), m_password, view));
    layout->addWidget(noteLabel(messages::passwordRule(), view));
    // Return in the e-mail field moves on to the password, and Return in the password field
    // submits.
    connect(m_email, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The text stays empty here because setMode gives it the sign-in or create-account label.
    m_submit = variantButton(QString(), "filled", view);
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    layout->addWidget(m_submit);
    m_signupNote = noteLabel(messages::signUpNote(), view);
    layout->addWidget(m_signupNote);

    // The code panel starts hidden; refresh shows it once m_verificationPending is set.
    m_verifyPanel = new QFrame(view);
    m_verifyPanel->setObjectName(QStringLiteral("tile"));
    auto* panel = new QVBoxLayout(m_verifyPanel);
    m_verifyHeading = new QLabel(m_verifyPanel);
    m_verifyHeading->setObjectName(QStringLiteral("title"));
    panel->addWidget(m_verifyHeading);
    panel->addWidget(noteLabel(messages::spamNote(), m_verifyPanel));
    auto* codeRow = new QHBoxLayout;
    m_code = leftToRightField(m_verifyPanel);
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_confirm = variantButton(messages::confirmCode(), "filled", m_verifyPanel);
    m_newCode = variantButton(messages::newCode(), "outlined", m_verifyPanel);
    codeRow->addWidget(labelled(messages::codeLabel(), m_code, m_verifyPanel), 1);
    codeRow->addWidget(m_confirm, 0, Qt::AlignBottom);
    codeRow->addWidget(m_newCode, 0, Qt::AlignBottom);
    panel->addLayout(codeRow);
    connect(m_code, &QLineEdit::returnPressed, this, [this] { confirmCode(); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirmCode(); });
    connect(m_newCode, &QPushButton::clicked, this, [this] { sendCode(); });
    layout->addWidget(m_verifyPanel);
    m_verifyPanel->hide();
    return view;
}

bool AccountDialog::signedInView() const { return m_views->currentIndex() == 1; }
bool AccountDialog::verificationShown() const { return m_verificationPending; }

// Sync needs both an idle dialog and an open project, and the other buttons need only an idle
// dialog. adjustSize lets the dialog grow or shrink as the code panel appears or the view changes.
void AccountDialog::refresh() {
    const auto account = m_page.controller().account();
    m_views->setCurrentIndex(account ? 1 : 0);
    if (account) m_accountEmail->setText(account->email);
    m_syncNow->setEnabled(!m_busy && m_page.controller().project().has_value());
    m_signOut->setEnabled(!m_busy);
    m_submit->setEnabled(!m_busy);
    m_confirm->setEnabled(!m_busy);
    m_newCode->setEnabled(!m_busy);
    m_verifyPanel->setVisible(m_verificationPending);
    m_verifyHeading->setText(messages::verifyHeading(m_pendingEmail));
    adjustSize();
}

// Clears the status so that a message from the other tab does not stay visible after switching.
void AccountDialog::setMode(Mode mode) {
    m_mode = mode;
    m_loginTab->setChecked(mode == Mode::login);
    m_signupTab->setChecked(mode == Mode::signup);
    m_submit->setText(mode == Mode::signup ? messages::createAccount() : messages::signIn());
    m_signupNote->setVisible(mode == Mode::signup);
    setStatus(std::nullopt, false);
}

void AccountDialog::showVerification(const QString& email) {
    m_verificationPending = true;
    m_pendingEmail = email;
    refresh();
}

void AccountDialog::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

// An empty optional hides the line; the error flag is kept for statusIsError and set as a property
// on the label.
void AccountDialog::setStatus(const std::optional<QString>& text, bool error) {
    m_error = error;
    m_status->setText(text.value_or(QString()));
    m_status->setProperty("error", error);
    m_status->setStyleSheet(QString());  // takes the rule of the new state
    m_status->setVisible(text.has_value());
}

// The e-mail is trimmed but the password is sent as typed; an empty value in either one stops here
// without a request.
QCoro::Task<> AccountDialog::submit() {
    if (m_busy) co_return;
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    if (email.isEmpty() || password.isEmpty()) {
        setStatus(messages::emailPasswordRequired(), true);
        co_return;
    }
    // The dialog can be closed while the request is awaited, so each await is followed by a check
    // of this guard.
    QPointer<AccountDialog> self(this);
    setStatus(std::nullopt, false);
    setBusy(true);
    const SignInOutcome outcome = co_await m_page.controller().signIn(m_mode == Mode::signup, email, password);
    if (!self) co_return;
    setBusy(false);
    // When the server asks for a code, the panel opens for the e-mail it returned, or for the
    // typed one if it returned none.
    if (outcome.needsVerification) {
        showVerification(outcome.email.isEmpty() ? email : outcome.email);
        setStatus(messages::codeSentTo(m_pendingEmail), false);
        co_return;
    }
    if (outcome.message) {
        setStatus(outcome.message, true);
        co_return;
    }
    // The password is cleared only on success, so a failed attempt can be retried unchanged.
    setStatus(messages::signedIn(), false);
    m_password->clear();
}

// Requests a fresh code for the pending e-mail when the panel is open, otherwise for the e-mail
// field's contents.
QCoro::Task<> AccountDialog::sendCode() {
    if (m_busy) co_return;
    QPointer<AccountDialog> self(this);
    setStatus(std::nullopt, false);
    setBusy(true);
    const QString email =
        m_verificationPending && !m_pendingEmail.isEmpty() ? m_pendingEmail : m_email->text().trimmed();
    const std::optional<qint64> seconds = co_await m_page.controller().requestEmailVerification(email);
    if (!self) co_return;
    setBusy(false);
    // The wait is reported in whole minutes by integer division: 300 seconds shows 5, 90 shows 1,
    // 59 shows 0.
    if (!seconds)
        setStatus(messages::codeNotSent(), true);
    else
        setStatus(messages::newCodeSent(*seconds / 60), false);
}

// Busy stays set across both awaits, the code check and the sign-in after it, so no other request
// can start between them.
QCoro::Task<> AccountDialog::confirmCode() {
    if (m_busy) co_return;
    if (m_code->text().trimmed().isEmpty()) {
        setStatus(messages::codeRequired(), true);
        co_return;
    }
    QPointer<AccountDialog> self(this);
    setStatus(std::nullopt, false);
    setBusy(true);
    const QString email = m_pendingEmail.isEmpty() ? m_email->text().trimmed() : m_pendingEmail;
    const std::optional<QString> refusal = co_await m_page.controller().confirmEmailVerification(m_code->text(), email);
    if (!self) co_return;
    // A refusal keeps the code and the password so the user can correct the code and try again.
    if (refusal) {
        setBusy(false);
        setStatus(refusal, true);
        co_return;
    }
    // Once the code is accepted, this always signs in (not up) with the e-mail and password fields
    // as they stand.
    const SignInOutcome outcome =
        co_await m_page.controller().signIn(false, m_email->text().trimmed(), m_password->text());
    if (!self) co_return;
    if (outcome.message) {
        setBusy(false);
        setStatus(outcome.message, true);
        co_return;
    }
    // setBusy below calls refresh, which hides the panel now that verification is no longer
    // pending.
    m_verificationPending = false;
    m_password->clear();
    m_code->clear();
    setBusy(false);
    setStatus(messages::verifiedAndSignedIn(), false);
}

// The result is null on failure; otherwise the counts of pushed, applied and conflicting changes
// are summarised.
QCoro::Task<> AccountDialog::sync() {
    if (m_busy) co_return;
    QPointer<AccountDialog> self(this);
    QPointer<EditorPage> page(&m_page);
    setStatus(std::nullopt, false);
    setBusy(true);
    const std::optional<SyncRunResult> result = co_await m_page.controller().syncNow();
    if (!self) co_return;
    setBusy(false);
    if (!result)
        setStatus(messages::syncRunFailed(), true);
    else
        setStatus(messages::syncRunSummary(result->pushed, result->applied, result->conflicts), false);
    // Busy is already cleared here, so the conflicts dialog opens over an idle account dialog
    // whenever the controller still reports conflicts.
    if (!m_page.controller().conflicts().isEmpty()) {
        co_await m_page.dialogs().run(QStringLiteral("conflicts"));
    }
}

// Ignored while a request runs; otherwise it signs out and closes the dialog.
void AccountDialog::signOut() {
    if (m_busy) return;
    m_page.controller().signOut();
    accept();
}

}  // namespace lumo
