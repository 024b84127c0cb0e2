// velmora: the desktop program's host. Reads the command line first, builds
// the application frame and the stores, then the window with the editor page,
// shown with the first frame; or renders one screen to a PNG (--screenshot).

#include "app/clock.h"
#include "app/startup.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "host/host_options.h"
#include "host/host_window.h"
#include "host/screenshot.h"
#include "host/startup_heap.h"
#include "ui/shell/app_frame.h"
#include "ui/shell/editor_page.h"
#include "ui/shell/io_file_gateway.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// SIGTERM and SIGINT (a session ending, Ctrl+C in a terminal) end the program
// as quitting does: pending edits are written first. The handler only writes
// a byte; the event loop does the rest. The loop is left with exit(), not
// quit(): quit() first asks the window to close, and closing asks about an
// unexported translation with a dialog no one answers when a session ends.
int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

void quitOnTerminate(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        QApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

QCoro::Task<> shoot(const lumo::HostOptions& options, lumo::EditorPage& page, lumo::HostWindow& window,
                    int& exitCode) {
    exitCode = co_await lumo::takeScreenshot(options, page, window);
    QApplication::exit(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
    lumo::reserveStartupHeap();
    const lumo::HostOptions options = lumo::parseHostOptions(argumentsOf(argc, argv));
    if (!options.error.isEmpty()) {
        std::cerr << options.error.toStdString() << "\n" << "Try velmora --help" << std::endl;
        return 2;
    }
    if (options.help || options.version) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("velmora"));
        std::cout << (options.help ? lumo::hostHelpText() : QStringLiteral("velmora ") + lumo::lumoVersion())
                         .toStdString()
                  << std::endl;
        return 0;
    }
    const bool screenshot = options.screenshot.has_value();
    if (screenshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (options.systemTheme) qputenv("VELMORA_SYSTEM_THEME", options.systemTheme->toUtf8());

    QApplication app(argc, argv);
    lumo::prepareApplication(app);
    // The desktop's preference is read before the frame replaces the palette.
    const auto appearance = lumo::SystemAppearance::create();

    const QString dataFolder =
        options.dataDir ? QDir(*options.dataDir).absolutePath() : lumo::defaultDataFolder();
    lumo::VelmoraApp velmora;
    try {
        velmora = lumo::createVelmoraApp(options.startArguments(), dataFolder);
    } catch (const std::exception& failure) {
        const QString line = lumo::messages::startupFailed(lumo::userMessage(failure));
        std::cerr << line.toStdString() << std::endl;
        if (!screenshot) QMessageBox::critical(nullptr, QStringLiteral("Lumo"), line);
        return 1;
    }
    // The screenshot's theme applies to this run only; the stored choice stays.
    std::unique_ptr<lumo::ThemeController> shotTheme;
    if (screenshot && options.theme)
        shotTheme = std::make_unique<lumo::ThemeController>(
            *options.theme == u"dark"    ? lumo::ThemeMode::dark
            : *options.theme == u"light" ? lumo::ThemeMode::light
                                         : lumo::ThemeMode::system,
            dataFolder);
    const bool offscreen = QGuiApplication::platformName() == u"offscreen";
    lumo::ApplicationFrame frame(app, shotTheme ? shotTheme.get() : velmora.theme.get(), *appearance,
                                 !offscreen && !screenshot);

    const auto clock = lumo::createSystemClock();
    lumo::HostWindow window(screenshot ? QString() : QDir(dataFolder).filePath(QStringLiteral("window.ini")));
    auto* page = new lumo::EditorPage({*velmora.memory, *velmora.projects, *velmora.terminology}, dataFolder,
                                      lumo::createFileGateway(), *clock, &window);
    window.setPage(page);

    if (screenshot) {
        // The screenshot opens what it is given itself, to wait for it.
        page->start(std::nullopt, std::nullopt);
        int exitCode = 2;
        QTimer::singleShot(0, &app, [&] { shoot(options, *page, window, exitCode); });
        app.exec();
        page->controller().dispose();
        return exitCode;
    }

    window.restorePlacement();
    // With nothing asked for, the project open at the last close comes back.
    std::optional<QString> projectId = velmora.initialProjectId;
    if (!velmora.initialPath && !projectId) projectId = window.lastProjectId();
    page->start(velmora.initialPath, projectId);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, page, [page, &window] {
        page->writePending();
        window.keepState();
    });
    quitOnTerminate(app);
    // For the start benchmark: it reads this line, and the program quits.
    if (qEnvironmentVariableIsSet("VELMORA_FIRST_FRAME_EXIT"))
        QObject::connect(&window, &lumo::HostWindow::firstFramePainted, &app, [] {
            std::cout << "first frame" << std::endl;
            QCoreApplication::quit();
        });
    window.showOnFirstFrame();
    return app.exec();
}
