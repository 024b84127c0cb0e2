// velmora: the desktop program's host. Builds the application, opens the main
// window hidden and shows it with the first frame; quits when it closes.

#include "host/host_window.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setQuitOnLastWindowClosed(true);
    for (const char* face : {":/assets/fonts/Vazirmatn-Regular.ttf", ":/assets/fonts/Vazirmatn-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(face));
    QApplication::setFont(QFont(QStringLiteral("Vazirmatn"), 10));

    lumo::HostWindow window;
    window.showOnFirstFrame();
    return app.exec();
}
