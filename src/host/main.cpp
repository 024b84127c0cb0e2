// velmora: the desktop program's host. Builds the application, opens the main
// window hidden and shows it with the first frame; quits when it closes.

#include "host/host_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setQuitOnLastWindowClosed(true);

    lumo::HostWindow window;
    window.showOnFirstFrame();
    return app.exec();
}
