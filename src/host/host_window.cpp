/*
 * The top-level window that holds the editor page. It keeps its placement and the open project's
 * id in an INI file named at construction; an empty name turns both off. A close is checked with
 * the page first and then writes that state. The first paint posts firstFramePainted and sets the
 * window icon, both once.
 */
#include "host/host_window.h"

#include "ui/shell/editor_page.h"
#include "ui/theme/icons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>
#include <QTimer>

namespace lumo {

namespace {
const QString kGeometry = QStringLiteral("window/geometry");
const QString kLastProject = QStringLiteral("window/last_project");
}  // namespace

HostWindow::HostWindow(QString stateFile) : m_stateFile(std::move(stateFile)) {
    setWindowTitle(QStringLiteral("Lumo"));
    setLayoutDirection(Qt::RightToLeft);
    // Qt works in logical pixels and scales by the screen's device pixel ratio.
    setGeometry(10, 10, 1440, 900);
}

void HostWindow::setPage(EditorPage* page) {
    m_page = page;
    setCentralWidget(page);
}

void HostWindow::showOnFirstFrame() {
    // A zero-delay timer fires only once control is back in the running event loop.
    QTimer::singleShot(0, this, [this] { show(); });
}

void HostWindow::restorePlacement() {
    if (m_stateFile.isEmpty()) return;
    const QSettings state(m_stateFile, QSettings::IniFormat);
    const QByteArray geometry = state.value(kGeometry).toByteArray();
    // A missing key reads as an empty array, which leaves the constructor's default placement.
    if (!geometry.isEmpty()) restoreGeometry(geometry);
}

std::optional<QString> HostWindow::lastProjectId() const {
    if (m_stateFile.isEmpty()) return std::nullopt;
    const QString id = QSettings(m_stateFile, QSettings::IniFormat).value(kLastProject).toString();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

void HostWindow::keepState() {
    if (m_stateFile.isEmpty()) return;
    QSettings state(m_stateFile, QSettings::IniFormat);
    state.setValue(kGeometry, saveGeometry());
    // With no page or no open project the key is removed, so the next start reopens nothing.
    if (m_page && m_page->controller().project()) state.setValue(kLastProject, m_page->controller().project()->id);
    else state.remove(kLastProject);
    // sync writes the file now instead of leaving it to the QSettings destructor.
    state.sync();
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // When the page refuses, the window stays open and no state is written.
    if (m_page && !m_page->confirmClose()) {
        event->ignore();
        return;
    }
    keepState();
    event->accept();
}

void HostWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // m_painted makes the post below happen only on the first paint.
    if (m_painted) return;
    m_painted = true;
    // Posted from the window's own paint event, which comes before its
    // children's: it runs once the whole frame is painted.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT firstFramePainted();
        QApplication::setWindowIcon(lumo::windowIcon());
    });
}

}  // namespace lumo
