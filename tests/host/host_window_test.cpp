#include "host/host_window.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "host_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after main() has returned crashes in
    // the platform plugin, and the process is ending anyway.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}
}  // namespace

TEST(HostWindowTest, OpensHiddenAndShowsWithTheFirstFrame) {
    app();
    lumo::HostWindow window;
    EXPECT_EQ(window.windowTitle(), "Lumo");
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1440, 900));
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    window.showOnFirstFrame();
    EXPECT_FALSE(window.isVisible());  // nothing flashes before the event loop runs
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
}

TEST(HostWindowTest, ClosingTheWindowEndsTheEventLoop) {
    app();
    auto* window = new lumo::HostWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showOnFirstFrame();
    QSignalSpy quitting(&app(), &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, window, [window] { window->close(); });
    EXPECT_EQ(app().exec(), 0);
    EXPECT_EQ(quitting.count(), 1);
}
