#pragma once
// The account: signed in (e-mail, sync now, sign out) or signed out (sign in
// and sign-up tabs, the e-mail code panel), chosen by the controller's
// account on every redraw. Requests are awaited as coroutines; after each
// await the dialog checks it still exists, and a result that arrives after it
// closed changes nothing in it. Fields keep their contents when a request
// fails; the password is cleared only once it has served.

#include <QCoroTask>
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace lumo {

class EditorPage;

class AccountDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { login, signup };

    AccountDialog(EditorPage& page, Mode mode = Mode::login);

    Mode mode() const { return m_mode; }
    bool busy() const { return m_busy; }
    bool signedInView() const;
    bool verificationShown() const;
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* codeField() const { return m_code; }
    QLabel* statusLine() const { return m_status; }
    bool statusIsError() const { return m_error; }
    QPushButton* submitButton() const { return m_submit; }
    QPushButton* syncButton() const { return m_syncNow; }
    QPushButton* signOutButton() const { return m_signOut; }

    void setMode(Mode mode);
    // Opens the code panel for `email` (the screenshot mode shows it).
    void showVerification(const QString& email);

    QCoro::Task<> submit();
    QCoro::Task<> sendCode();
    QCoro::Task<> confirmCode();
    QCoro::Task<> sync();
    void signOut();

private:
    QWidget* buildSignedIn();
    QWidget* buildSignedOut();
    void refresh();
    void setBusy(bool busy);
    void setStatus(const std::optional<QString>& text, bool error);

    EditorPage& m_page;
    Mode m_mode;
    bool m_busy = false;
    bool m_error = false;
    bool m_verificationPending = false;
    QString m_pendingEmail;

    QStackedWidget* m_views;
    QLabel* m_accountEmail;
    QPushButton* m_syncNow;
    QPushButton* m_signOut;
    QToolButton* m_loginTab;
    QToolButton* m_signupTab;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QPushButton* m_submit;
    QLabel* m_signupNote;
    QWidget* m_verifyPanel;
    QLabel* m_verifyHeading;
    QLineEdit* m_code;
    QPushButton* m_confirm;
    QPushButton* m_newCode;
    QLabel* m_status;
};

}  // namespace lumo
