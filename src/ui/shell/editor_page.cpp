// The editor page: composition, redrawing from the controller, the width
// classes, the life cycle and the slots other parts fill.

#include "ui/shell/editor_page.h"

#include "app/theme_controller.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "settings/settings_store.h"
#include "ui/shell/app_shell.h"
#include "ui/document/document_area.h"
#include "ui/shell/editor_commands.h"
#include "ui/theme/icons.h"
#include "ui/document/import_state.h"
#include "ui/shell/notice.h"
#include "ui/dashboard/projects_dashboard.h"
#include "ui/shell/ribbon.h"
#include "ui/grid/segment_grid.h"
#include "ui/shell/status_bar.h"
#include "ui/widgets/widget_state.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace lumo {

EditorPage::EditorPage(PageStores stores, QString dataFolder, std::unique_ptr<FileGateway> gateway, Clock& clock,
                       QWidget* parent)
    : QWidget(parent),
      m_dataFolder(std::move(dataFolder)),
      m_controller(std::make_unique<EditorController>(stores.memory, stores.projects, stores.terminology,
                                                      std::move(gateway), clock, m_dataFolder)),
      m_dialogs(*this) {
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    m_commands = new EditorCommands(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new AppShell(this);
    layout->addWidget(m_shell);
    m_ribbon = new Ribbon(*m_commands, m_shell);
    m_shell->setRibbon(m_ribbon);
    m_shell->setBody(buildBody());
    m_status = new StatusBar(m_shell);
    m_shell->setStatusBar(m_status);
    m_notices = new NoticeHost(this);
    registerDialogs(m_dialogs);

    connect(m_commands->importFile, &QAction::triggered, this, [this] { importFile(); });
    connect(m_commands->openProjectFile, &QAction::triggered, this, &EditorPage::openProjectFile);
    connect(m_commands->saveProjectFile, &QAction::triggered, this, &EditorPage::saveProjectFile);
    connect(m_commands->aiSuggestion, &QAction::triggered, this, [this] { aiSuggestion(); });
    connect(m_commands->bilingualExport, &QAction::triggered, this, &EditorPage::bilingualExport);
    connect(m_commands->save, &QAction::triggered, this, &EditorPage::save);
    connect(m_commands->saveAs, &QAction::triggered, this, &EditorPage::saveAs);
    connect(m_commands->exportXliff, &QAction::triggered, this, &EditorPage::exportXliff);
    connect(m_commands->newProject, &QAction::triggered, this, &EditorPage::newProject);
    connect(m_commands->nextSegment, &QAction::triggered, this, &EditorPage::nextSegment);
    connect(m_commands->previousSegment, &QAction::triggered, this, &EditorPage::previousSegment);
    connect(m_commands->copySource, &QAction::triggered, this, &EditorPage::copySourceToTarget);
    connect(m_commands->undo, &QAction::triggered, this, &EditorPage::undo);
    connect(m_commands->fillRepetitions, &QAction::triggered, this,
            [this](bool on) { m_controller->setPropagatesRepetitions(on); });
    connect(m_commands->redo, &QAction::triggered, this, &EditorPage::redo);
    connect(m_commands->find, &QAction::triggered, this, [this] { find(false); });
    connect(m_commands->replace, &QAction::triggered, this, [this] { find(true); });
    connect(m_commands->findNext, &QAction::triggered, this, [this] { findStep(+1); });
    connect(m_commands->findPrevious, &QAction::triggered, this, [this] { findStep(-1); });
    for (QAction* action : m_commands->setState)
        connect(action, &QAction::triggered, this, [this, action] {
            if (const Segment* active = m_controller->activeSegment())
                setSegmentState(*active, SegmentState(action->data().toInt()));
        });
    connect(m_shell, &AppShell::sectionChosen, this, &EditorPage::chooseSection);
    connect(m_shell, &AppShell::themePressed, this, &EditorPage::toggleTheme);
    connect(m_shell, &AppShell::accountPressed, this, &EditorPage::account);
    connect(m_status, &StatusBar::syncPressed, this, [this] { sync(); });
    connect(m_dashboard, &ProjectsDashboard::openProject, this, &EditorPage::openProject);
    connect(m_dashboard, &ProjectsDashboard::deleteProject, this, &EditorPage::deleteProject);
    connect(m_dashboard, &ProjectsDashboard::newProject, this, &EditorPage::newProject);
    connect(m_dashboard, &ProjectsDashboard::openSample, this, &EditorPage::openSample);
    connect(m_dashboard, &ProjectsDashboard::openPackage, this, &EditorPage::openProjectFile);
    connect(m_import, &ImportState::importRequested, this, [this] { importFile(); });
    connect(m_controller.get(), &EditorController::changed, this, &EditorPage::refresh);
    connect(m_controller.get(), &EditorController::notice, this,
            [this](const QString& text) { m_notices->show(text); });
    // Going to the background writes what is pending.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) writePending();
    });
    refreshIcons();
    refresh();
}

EditorPage::~EditorPage() {
    // Hidden while the controller still lives: the focused field commits its
    // typing as it loses the focus, instead of once the controller is gone.
    hide();
    disconnect(m_controller.get(), nullptr, this, nullptr);
    m_controller->dispose();
}

QWidget* EditorPage::buildBody() {
    auto* body = new QWidget(m_shell);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_busyLine = new QProgressBar(body);
    m_busyLine->setObjectName(QStringLiteral("busyLine"));
    m_busyLine->setRange(0, 0);
    m_busyLine->setTextVisible(false);
    column->addWidget(m_busyLine);

    m_errorBanner = new QWidget(body);
    m_errorBanner->setObjectName(QStringLiteral("errorBanner"));
    m_errorBanner->setAttribute(Qt::WA_StyledBackground);
    auto* banner = new QHBoxLayout(m_errorBanner);
    banner->setContentsMargins(metrics::spaceL, metrics::spaceS, metrics::spaceL, metrics::spaceS);
    auto* icon = new QLabel(m_errorBanner);
    icon->setObjectName(QStringLiteral("errorIcon"));
    banner->addWidget(icon);
    m_errorText = new QLabel(m_errorBanner);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    banner->addWidget(m_errorText, 1);
    m_errorClose = new QToolButton(m_errorBanner);
    m_errorClose->setToolTip(messages::closeAction());
    connect(m_errorClose, &QToolButton::clicked, this, [this] { m_controller->clearError(); });
    banner->addWidget(m_errorClose);
    column->addWidget(m_errorBanner);

    m_main = new QStackedWidget(body);
    m_dashboard = new ProjectsDashboard(m_main);
    m_main->addWidget(m_dashboard);
    m_import = new ImportState(m_main);
    m_main->addWidget(m_import);
    // The layout follows the window down to its narrowest: the main areas
    // adapt to their width instead of holding the window wide.
    for (QWidget* area : {static_cast<QWidget*>(m_dashboard), static_cast<QWidget*>(m_import)})
        area->setMinimumSize(1, 1);
    column->addWidget(m_main, 1);
    return body;
}

DocumentArea& EditorPage::documentArea() {
    if (!m_document) {
        m_document = new DocumentArea(*this, m_main);
        m_document->setMinimumSize(1, 1);
        m_document->applySettings(int(std::lround(m_settings.editorFontSize)), m_settings.showTags);
        m_main->addWidget(m_document);
    }
    return *m_document;
}

void EditorPage::setDocumentView(DocumentView view, QWidget* widget) { documentArea().setView(view, widget); }

SegmentGrid* EditorPage::grid() { return documentArea().grid(); }

DocumentTabs& EditorPage::documentTabs() { return documentArea().tabs(); }

QWidget* EditorPage::documentView(DocumentView view) { return documentArea().view(view); }

void EditorPage::setTmPanel(QWidget* panel) {
    documentArea().setTmPanel(panel);
    refresh();
}

bool EditorPage::tmPanelShown() const { return m_document && m_document->tmPanelShown(); }

void EditorPage::setView(DocumentView view) {
    m_view = view;
    refresh();
}

QWidget* EditorPage::mainArea() const { return m_main->currentWidget(); }

QString EditorPage::exportFormat() const { return exportFormatLabel(*m_controller); }

void EditorPage::start(std::optional<QString> initialPath, std::optional<QString> initialProjectId) {
    m_controller->loadRecent();
    reloadSettings();
    m_controller->restoreAccount();
    QTimer::singleShot(0, this, [this, initialPath, initialProjectId] { openInitial(initialPath, initialProjectId); });
}

QCoro::Task<> EditorPage::openInitial(std::optional<QString> initialPath, std::optional<QString> initialProjectId) {
    if (initialPath) {
        auto import = importPath(*initialPath, true);
        co_await std::move(import);
    } else if (initialProjectId) {
        m_controller->openProject(*initialProjectId);
        // A project that is gone leaves the dashboard as it was.
        if (!m_controller->document()) m_controller->clearError();
    }
}

void EditorPage::reloadSettings() {
    try {
        m_settings = SettingsStore(m_dataFolder).load();
    } catch (const std::exception&) {
        m_settings = AppSettings();  // the built-in defaults
    }
    m_showTmPanel = m_settings.showTmPanel;
    m_controller->setConfirmWritesMemory(m_settings.memoryOnConfirm);
    if (m_document) m_document->applySettings(int(std::lround(m_settings.editorFontSize)), m_settings.showTags);
    refresh();
}

void EditorPage::refresh() {
    EditorController& c = *m_controller;
    const bool document = c.document() != nullptr;
    ShellState shell = shellStateOf(c);
    m_shell->setState(shell);
    m_shell->setDark(Tokens::isDark());
    m_commands->update(c);
    m_status->setState(statusBarStateOf(c, width()));
    setShown(m_busyLine, c.busy());
    setShown(m_errorBanner, c.error().has_value());
    m_errorText->setText(c.error().value_or(QString()));
    // The document's part is made while a long command runs (an import reads
    // its file on a worker meanwhile), not in the step that ends the import,
    // which holds the window long enough as it is; and it is brought up to
    // date before it shows, so it is laid out once, at its final width.
    if (c.busy() || (document && !c.isPending())) documentArea();
    if (m_document)
        m_document->refresh(m_view, c.qaErrorCount() + c.qaWarningCount(),
                            document && !c.isPending() && m_showTmPanel && width() >= metrics::tmPanelFrom);
    if (c.isPending()) {
        m_import->setProject(c.displayName(), c.sourceLanguage(), c.targetLanguage());
        m_main->setCurrentWidget(m_import);
    } else if (!document) {
        m_dashboard->setProjects(c.recentProjects());
        m_main->setCurrentWidget(m_dashboard);
    } else {
        m_main->setCurrentWidget(m_document);
    }
    Q_EMIT refreshed();
}

void EditorPage::applyWidth() {
    const int w = width();
    m_shell->setWindowWidth(w);
    m_ribbon->setNarrow(w < metrics::narrowRibbonBelow);
    m_dashboard->setAvailableWidth(w);
    refresh();
}

void EditorPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

void EditorPage::refreshIcons() {
    m_commands->refreshIcons();
    m_shell->refreshIcons();
    m_status->refreshIcons();
    if (m_document) m_document->refreshIcons();
    m_dashboard->refreshIcons();
    m_import->refreshIcons();
    const Palette& p = Tokens::colors();
    m_errorBanner->findChild<QLabel*>(QStringLiteral("errorIcon"))
        ->setPixmap(iconPixmap(IconName::error, p.danger, 20, devicePixelRatioF()));
    m_errorClose->setIcon(lumoIcon(IconName::close, p.danger));
}

// A new theme (the application's palette changes with it): pictures follow.
void EditorPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        refreshIcons();
        m_shell->setDark(Tokens::isDark());
    }
}

// The document's part is made once the page is on screen: the first frame
// does not wait for it, and the first document shown finds it ready.
void EditorPage::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_painted) return;
    m_painted = true;
    QTimer::singleShot(0, this, [this] { documentArea(); });
}

void EditorPage::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void EditorPage::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    const QString path = urls.first().toLocalFile();
    // The drop ends before the import runs, so the file manager is not held.
    QTimer::singleShot(0, this, [this, path] {
        commitFirst();
        if (leaveGuard()) importPath(path);
    });
}

}  // namespace lumo
