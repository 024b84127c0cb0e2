// The window's speed, each figure beside a reference measured in the same run:
// - start to the first painted frame of velmora with 200 projects in the data
//   folder, against a bare Qt Widgets window (bare_window.cpp, a program
//   linked to Qt Widgets alone); both are whole processes, from start to
//   first paint;
// - the longest gap between two ticks of a 16 ms timer while a 50,000-segment
//   XLIFF is imported through the editor page, against the same timer idle.
// Both run offscreen. A start that does not reach its first frame, or an
// import that does not open every segment, ends the run with exit code 1.
// A small run (bench_size.h): one start of each program with 20 projects, an
// import of 300 segments, 100 ms idle.

#include "app/clock.h"
#include "app/headless_file_gateway.h"
#include "async/await_task.h"
#include "bench_size.h"
#include "domain/file_io.h"
#include "longest_gap.h"
#include "ui/shell/app_frame.h"
#include "ui/shell/editor_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>

namespace {

using lumo::bench::sized;

const int kRuns = sized(12, 1);
const int kProjects = sized(200, 20);
const int kSegments = sized(50000, 300);
const int kIdleMs = sized(1000, 100);

// Milliseconds from the start of `program` to its "first frame" line; throws
// when the line never comes or the program then fails.
double millisToFirstFrame(const QString& program, const QStringList& arguments, const QString& dataFolder) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VELMORA_SYSTEM_THEME", "light");
    env.insert("VELMORA_FIRST_FRAME_EXIT", "1");
    env.insert("VELMORA_DATA_DIR", dataFolder);
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains("first frame") && process.waitForReadyRead(60000)) output += process.readAll();
    const double ms = clock.nsecsElapsed() / 1e6;
    process.waitForFinished(60000);
    if (!output.contains("first frame"))
        throw std::runtime_error(program.toStdString() +
                                 " painted no first frame: " + process.readAllStandardError().toStdString());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() +
                                 " failed after its first frame: " + process.readAllStandardError().toStdString());
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QByteArray xliffOf(int units) {
    QByteArray xliff =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
        "target-language=\"fa\" original=\"big\"><body>\n";
    for (int i = 0; i < units; ++i)
        xliff += "<trans-unit id=\"u" + QByteArray::number(i) + "\"><source>Sentence number " + QByteArray::number(i) +
                 " of the long manual, with a few more words.</source></trans-unit>\n";
    return xliff + "</body></file></xliff>\n";
}

// Times each event the loop delivers, so the longest gap can be put down to
// the events that held the loop in it: their receivers and types.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0 || !recording) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const auto start = std::chrono::steady_clock::now();
        const int type = int(event->type());  // the event may be gone after delivery
        const QString name =
            QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char('#') + receiver->objectName();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        events.push_back(
            {start, std::chrono::steady_clock::now(), name + QStringLiteral(" event ") + QString::number(type)});
        return handled;
    }
    struct Delivery {
        std::chrono::steady_clock::time_point start, end;
        QString what;
    };
    bool recording = false;
    std::vector<Delivery> events;

private:
    int m_depth = 0;
};

double millisBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int run(int argc, char** argv) {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    {
        auto store = lumo::createProjectStore(data);
        const QByteArray small = xliffOf(20);
        for (int i = 0; i < kProjects; ++i)
            store->create(lumo::XliffCodec::import(small, QStringLiteral("p.xlf")), QStringLiteral("Project %1").arg(i),
                          small, QStringLiteral("p.xlf"), QStringLiteral("xliff"));
    }
    // A start's time depends on which program ran just before it: by up to a
    // dozen milliseconds, for both programs alike, and which one leaves the
    // slower machine changed from hour to hour (measured in random order).
    // So the order alternates pair by pair: each program follows the other
    // and itself equally often.
    std::vector<double> lumo, bare;
    for (int i = 0; i < kRuns; ++i) {
        const auto measureBare = [&] {
            bare.push_back(millisToFirstFrame(QStringLiteral(LUMO_BARE_WINDOW_PATH), {}, data));
        };
        const auto measureLumo = [&] {
            lumo.push_back(millisToFirstFrame(QStringLiteral(LUMO_VELMORA_PATH), {}, data));
        };
        if (i % 2 == 0) {
            measureBare();
            measureLumo();
        } else {
            measureLumo();
            measureBare();
        }
    }
    std::cout << "start to first frame, median of " << kRuns << ": velmora with " << kProjects << " projects "
              << median(lumo) << " ms, bare Qt Widgets window " << median(bare) << " ms, ratio "
              << median(lumo) / median(bare) << std::endl;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELMORA_SYSTEM_THEME", "light");
    TimedApplication app(argc, argv);
    lumo::prepareApplication(app);
    const QString big = dir.filePath("big.xlf");
    lumo::writeFileFlushed(big, xliffOf(kSegments));
    QTemporaryDir importFolder;
    auto projects = lumo::createProjectStore(importFolder.path());
    auto memory = lumo::createTranslationMemory(importFolder.path());
    auto terms = lumo::createTerminologyStore(importFolder.path());
    const auto clock = lumo::createSystemClock();
    lumo::EditorPage page({*memory, *projects, *terms}, importFolder.path(),
                          std::make_unique<lumo::HeadlessFileGateway>(), *clock);
    page.resize(1440, 900);
    page.show();
    const double idle = lumo::bench::longestGapMs([] {
        QEventLoop loop;
        QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
        loop.exec();
    });
    app.recording = true;
    const lumo::bench::Gap importing = lumo::bench::longestGap([&] { lumo::awaitTask(page.importPath(big)); });
    app.recording = false;
    std::cout << "longest gap between 16 ms ticks: importing " << kSegments << " segments " << importing.ms
              << " ms, idle " << idle << " ms (" << page.controller().totalCount() << " segments opened)" << std::endl;
    if (page.controller().totalCount() != kSegments)
        throw std::runtime_error("the import opened " + std::to_string(page.controller().totalCount()) + " of " +
                                 std::to_string(kSegments) + " segments");
    const auto longest = std::max_element(app.events.begin(), app.events.end(), [](const auto& a, const auto& b) {
        return a.end - a.start < b.end - b.start;
    });
    if (longest != app.events.end())
        std::cout << "the longest event while importing: " << longest->what.toStdString() << ", "
                  << millisBetween(longest->start, longest->end) << " ms" << std::endl;
    // The events of a millisecond or more one by one, the shorter ones summed,
    // and what is left: time the loop spent outside any event.
    std::cout << "in the longest gap (ms from its first tick):" << std::endl;
    int shortCount = 0;
    double shortMs = 0, eventMs = 0;
    for (const auto& e : app.events) {
        if (e.end <= importing.from || e.start >= importing.to) continue;
        const double ms = millisBetween(std::max(e.start, importing.from), std::min(e.end, importing.to));
        eventMs += ms;
        if (ms < 1) {
            ++shortCount;
            shortMs += ms;
            continue;
        }
        std::cout << "  " << millisBetween(importing.from, e.start) << " to " << millisBetween(importing.from, e.end)
                  << ": " << e.what.toStdString() << std::endl;
    }
    std::cout << "  " << shortCount << " shorter events, " << shortMs << " ms in all; outside events "
              << importing.ms - eventMs << " ms" << std::endl;
    return 0;
}

int main(int argc, char** argv) { return lumo::bench::runChecked(run, argc, argv); }
