#include "host/host_window.h"

#include <QTimer>

namespace lumo {

HostWindow::HostWindow(QWidget* content) {
    setWindowTitle(QStringLiteral("Lumo"));
    setLayoutDirection(Qt::RightToLeft);
    // Qt works in logical pixels and scales by the screen's device pixel ratio.
    setGeometry(10, 10, 1440, 900);
    if (content) setCentralWidget(content);
}

void HostWindow::showOnFirstFrame() {
    QTimer::singleShot(0, this, [this] { show(); });
}

}  // namespace lumo
