#pragma once
// The editor page: the window's one screen. It owns the EditorController,
// composes the shell (navigation, header, ribbon, body, status bar), redraws
// whenever the controller changes, holds the keyboard shortcuts and connects
// every button to one controller command with its notice.
//
// The document's part (DocumentArea: the grid, the previews, the quality
// list and the memory panel) is made when a document is first shown, or in
// the first idle moment after the page's first paint. Its slots:
// - setDocumentView(view, widget): replaces the widget of one view;
// - setTmPanel(widget): the memory panel beside the document (shown with a
//   document, a project that is not pending, the panel switched on and a
//   window at least 1200 pixels wide);
// - dialogs(): the dialog launcher every named dialog registers into;
// - commitEdits(): emitted before any command reads targets; the grid commits
//   its live editor's text in its handler, synchronously.

#include "app/editor_controller.h"
#include "settings/app_settings.h"
#include "ui/shell/dialog_launcher.h"
#include "ui/shell/page_state.h"

#include <QWidget>
#include <memory>

class QProgressBar;
class QStackedWidget;
class QLabel;
class QToolButton;

namespace lumo {

class AppShell;
class DocumentArea;
class DocumentTabs;
class EditorCommands;
class ImportState;
class NoticeHost;
class OcrOfferDialog;
class ProjectsDashboard;
class Ribbon;
class SegmentGrid;
class StatusBar;

struct PageStores {
    TranslationMemory& memory;
    ProjectStore& projects;
    TerminologyStore& terminology;
};

class EditorPage : public QWidget {
    Q_OBJECT
public:
    EditorPage(PageStores stores, QString dataFolder, std::unique_ptr<FileGateway> gateway, Clock& clock,
               QWidget* parent = nullptr);
    ~EditorPage() override;

    // Start-up: the recent projects, the settings and the stored account now;
    // the initial file (imported by its extension) or project once the event
    // loop has drawn the first frame.
    void start(std::optional<QString> initialPath, std::optional<QString> initialProjectId);
    // What start() opens after the first frame. A file or project that cannot
    // be opened leaves the dashboard without an error.
    QCoro::Task<> openInitial(std::optional<QString> initialPath, std::optional<QString> initialProjectId);

    EditorController& controller() { return *m_controller; }
    const QString& dataFolder() const { return m_dataFolder; }
    const AppSettings& settings() const { return m_settings; }
    void reloadSettings();
    DialogLauncher& dialogs() { return m_dialogs; }
    NoticeHost& notices() { return *m_notices; }
    EditorCommands& commands() { return *m_commands; }
    // The translation grid; null once another editor view was installed.
    // Like every accessor of the document's part, it makes that part when it
    // is not made yet.
    SegmentGrid* grid();
    AppShell& shell() { return *m_shell; }
    StatusBar& statusBar() { return *m_status; }
    Ribbon& ribbon() { return *m_ribbon; }
    ProjectsDashboard& dashboard() { return *m_dashboard; }
    ImportState& importState() { return *m_import; }
    DocumentTabs& documentTabs();
    QProgressBar* busyLine() const { return m_busyLine; }
    QWidget* errorBanner() const { return m_errorBanner; }
    QLabel* errorText() const { return m_errorText; }
    // The main area in force: the dashboard, the import state or the document.
    QWidget* mainArea() const;

    // ---- slots -------------------------------------------------------------------
    void setDocumentView(DocumentView view, QWidget* widget);
    QWidget* documentView(DocumentView view);
    void setTmPanel(QWidget* panel);
    bool tmPanelShown() const;
    DocumentView view() const { return m_view; }
    void setView(DocumentView view);
    // What saving into the project's own format writes (DOCX, XLIFF, …).
    QString exportFormat() const;

    // ---- handlers ----------------------------------------------------------------
    // Takes the focus from the focused control and asks the grid to commit.
    void commitFirst();
    // True when the open document may be replaced or closed: nothing waits to
    // be exported, or the translator chose to go on or exported.
    bool leaveGuard();
    void newProject();
    void openProject(const QString& id);
    void deleteProject(const QString& id, const QString& name);
    void closeProject();
    QCoro::Task<> importFile();
    // A file from the command line or dropped on the window, by its
    // extension: XLIFF (keeps its path for saving), .lumo, or any source the
    // Import command takes. With `quiet`, a failure shows nothing.
    QCoro::Task<> importPath(QString path, bool quiet = false);
    void openProjectFile();
    void openSample();
    void save();
    void saveAs();
    void exportXliff();
    void saveProjectFile();
    // Within the rows the grid shows (the filter's, when one is set).
    void nextSegment();
    void previousSegment();
    // The document's history: a refusal-free move; the first press may only
    // show the segment the step changes.
    void undo();
    void redo();
    // The find bar, with the replace row for replace; F3 and Shift+F3.
    void find(bool withReplace);
    void findStep(int step);
    // Commits the typing, then copies the active segment's source into its
    // target, or sets its state; a refusal shows as a notice.
    void copySourceToTarget();
    void setSegmentState(const Segment& segment, SegmentState state);
    QCoro::Task<> aiSuggestion();
    // The source cell's "add to glossary": the quick-term dialog with the selection.
    QCoro::Task<> addTermFromSelection(QString selection);
    void bilingualExport();
    QCoro::Task<> sync();
    void account();
    void chooseSection(ShellSection section);
    QCoro::Task<> offerOcr();
    OcrOfferDialog* createOcrOffer();
    void toggleTheme();

    // Closing the window: commits, asks the leave guard when an export is
    // pending (false: keep the window open), then writes what is pending.
    bool confirmClose();
    // Commits and writes pending edits (the application going to the
    // background, quitting).
    void writePending();

Q_SIGNALS:
    // Before any command reads targets: the live editor commits its text.
    void commitEdits();
    // After each redraw from the controller.
    void refreshed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildBody();
    // The document's part, made at its first use.
    DocumentArea& documentArea();
    void refresh();
    void applyWidth();
    void refreshIcons();
    void configureAiFromSettings();
    void showRefusal(const std::optional<QString>& refusal);

    QString m_dataFolder;
    std::unique_ptr<EditorController> m_controller;
    AppSettings m_settings;
    DialogLauncher m_dialogs;
    DocumentView m_view = DocumentView::editor;
    bool m_showTmPanel = true;

    EditorCommands* m_commands;
    AppShell* m_shell;
    Ribbon* m_ribbon;
    StatusBar* m_status;
    NoticeHost* m_notices;
    QProgressBar* m_busyLine;
    QWidget* m_errorBanner;
    QLabel* m_errorText;
    QToolButton* m_errorClose;
    QStackedWidget* m_main;
    ProjectsDashboard* m_dashboard;
    ImportState* m_import;
    DocumentArea* m_document = nullptr;
    bool m_painted = false;
};

}  // namespace lumo
