// The start benchmark's reference: the smallest Qt Widgets program that shows
// a window of velmora's size. It links Qt Widgets and nothing else, so its
// start is what any Qt Widgets window pays on this machine. It prints "first
// frame" once that frame is painted, as velmora does, and quits.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <iostream>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (m_seen) return;
        m_seen = true;
        QTimer::singleShot(0, qApp, [] {
            std::cout << "first frame" << std::endl;
            QCoreApplication::quit();
        });
    }

private:
    bool m_seen = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1440, 900);
    window.show();
    return app.exec();
}
