#pragma once
// The new-project wizard: basics (name, languages, source file), resources
// (memory and glossary files) and template, then the create sequence. A
// click outside does not close it; nothing can close it while it creates.
//
// Creating makes a pending project with the chosen languages and fills it
// with the source file. When that fails the wizard stays open with the
// controller's message, and a retry fills the same pending project (it is
// replaced only when the name or languages changed meanwhile). A PDF scan
// closes the wizard with the project waiting for OCR (runNewProjectWizard
// offers it). Memory and glossary files are imported after the source;
// their failures are reported as notices on the page, never dropped.

#include "app/file_gateway.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace lumo {

class EditorController;
class EditorPage;

// The name a picked file gives an unnamed project: the file name without a
// final .xlf, .xliff, .docx, .pptx, .xlsx, .pdf, .txt or .md (any case).
QString projectNameFromFile(const QString& fileName);
// The refusal of the basics step, or none when it may move on.
std::optional<QString> basicsRefusal(const QString& name, const QString& sourceLanguage,
                                     const QString& targetLanguage);
// The language codes the lists offer, in their order.
const QStringList& wizardLanguages();

class NewProjectWizard : public QDialog {
    Q_OBJECT
public:
    // step: 0 basics, 1 resources, 2 template (the screenshot mode opens any).
    explicit NewProjectWizard(EditorPage& page, int step = 0);

    int step() const;
    bool busy() const { return m_busy; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* sourceBox() const { return m_source; }
    QComboBox* targetBox() const { return m_target; }
    QLabel* errorText() const { return m_error; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* forwardButton() const { return m_forward; }

    void next();
    void previous();
    void pickSource();
    void pickMemory();
    void pickGlossary();
    // The create sequence; true when the dialog was accepted.
    QCoro::Task<bool> create();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildBasics();
    QWidget* buildResources();
    QWidget* buildTemplate();
    QWidget* resourceTile(const QString& title, QLabel*& picked, void (NewProjectWizard::*pick)());
    // Asks with `pick` and keeps what was picked in `slot`.
    void pickInto(std::optional<OpenedBinary>& slot, std::optional<OpenedBinary> (EditorController::*pick)());
    void setStep(int step);
    void setBusy(bool busy);
    void showError(const std::optional<QString>& text);
    void refreshPicked();
    // Makes the pending project, or keeps the one this wizard made for the
    // same name and languages; false when the controller refused.
    bool ensurePendingProject();
    // The memory and glossary files, into the new project; failures become notices.
    QCoro::Task<> importResources();

    EditorPage& m_page;
    bool m_busy = false;
    std::optional<OpenedBinary> m_sourceFile, m_memoryFile, m_glossaryFile;
    std::optional<QString> m_madeProjectId;

    QWidget* m_stepBar;
    QStackedWidget* m_pages;
    QLineEdit* m_name;
    QComboBox* m_source;
    QComboBox* m_target;
    QLabel* m_sourcePicked;
    QPushButton* m_addSource;
    QLabel* m_memoryPicked = nullptr;
    QLabel* m_glossaryPicked = nullptr;
    QLabel* m_error;
    QPushButton* m_back;
    QPushButton* m_forward;
};

// Runs the wizard from the page without a nested event loop; when it leaves
// a PDF scan waiting, offers OCR into the new project as an import would.
QCoro::Task<> runNewProjectWizard(EditorPage& page);

}  // namespace lumo
