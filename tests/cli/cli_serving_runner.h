#pragma once
// Runs velmora-cli while this process keeps serving: the test's loopback
// servers answer the child's requests from this process's event loop.

#include "ai/event_loop_environment.h"
#include "cli_runner.h"

#include <QEventLoop>
#include <QTimer>
#include <map>

inline CliResult runCliServing(const QStringList& args, const QString& dataDir,
                               const std::map<QString, QString>& environment = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORA_DATA_DIR", dataDir);
    for (const auto& [name, value] : environment) env.insert(name, value);
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a hung child fails the test, not the run
    p.start(LUMO_CLI_PATH, args);
    loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), p.readAllStandardError()};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
