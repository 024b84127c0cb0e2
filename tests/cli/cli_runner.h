/*
 * Starts the CLI binary at LUMO_CLI_PATH as a child, blocks for up to two minutes, and returns its
 * exit code and both output streams. A crash gives -1, and a non-empty dataDir is passed as
 * VELMORA_DATA_DIR.
 */
#pragma once
// Runs velmora-cli as a child process, the way scripts use it.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

inline CliResult runCli(const QStringList& args, const QString& dataDir = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!dataDir.isEmpty()) env.insert("VELMORA_DATA_DIR", dataDir);
    p.setProcessEnvironment(env);
    p.start(LUMO_CLI_PATH, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
