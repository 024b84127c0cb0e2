#pragma once
// velmora-sync-server and velmora-cli as child processes, the way an
// administrator and a translator run them.

#include "server_harness.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>

namespace lumo::server::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string out, err;
};

inline ProgramResult runProgram(const QString& program, const QStringList& args,
                                const std::map<QString, QString>& environment = {}, const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) process.kill();
    process.waitForFinished();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// `velmora-sync-server --data DATA [--database URL] ARGS…`, with the input on its standard input.
inline ProgramResult runServerVerb(const QString& data, const std::string& database, const QStringList& args,
                                   const QByteArray& input = {}) {
    QStringList all{"--data", data};
    if (!database.empty()) all << "--database" << QString::fromStdString(database);
    return runProgram(LUMO_SYNC_SERVER_PATH, all + args, {}, input);
}

// `velmora-sync-server run` on a free loopback port with the test authority's pair.
class ServerProcess {
public:
    ServerProcess(const std::string& engine, const QStringList& extra = {})
        : database(freshDatabase(engine, m_dir.path()).text), m_data(QDir(m_dir.path()).filePath("data")), m_extra(extra) {
        EXPECT_EQ(runServerVerb(data(), database, {"init"}).exitCode, 0);
        start();
    }
    // One more process serving the database and data folder of `first`
    // (its key and outbox), on a port of its own: two machines behind a
    // balancer, as far as the server can tell.
    ServerProcess(const ServerProcess& first, const QStringList& extra)
        : database(first.database), m_data(first.data()), m_extra(extra) {
        start();
    }
    ~ServerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void start() {
        const TlsFiles tls = writeTlsFiles(m_dir.path());
        const QString portFile = QDir(m_dir.path()).filePath("port");
        QFile::remove(portFile);
        QStringList args{"--data", data(), "--database", QString::fromStdString(database), "run", "--cert",
                         QString::fromStdString(tls.certificate), "--key", QString::fromStdString(tls.key), "--listen",
                         "127.0.0.1", "--port", "0", "--port-file", portFile};
        m_process.start(LUMO_SYNC_SERVER_PATH, args + m_extra);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly) && (port = file.readAll().trimmed().toInt()) > 0) return;
            if (m_process.state() == QProcess::NotRunning) break;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the server did not start: " << m_process.readAllStandardError().toStdString();
    }
    // Sends the signal and waits for the end; the exit code (-1 for a crash or a kill).
    int stop(int signal = SIGTERM) {
        ::kill(m_process.processId(), signal);
        m_process.waitForFinished(30000);
        m_log += m_process.readAllStandardError().toStdString();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    std::string log() const { return m_log; }
    qint64 processId() const { return m_process.processId(); }

    QString data() const { return m_data; }
    QString outbox() const { return QDir(data()).filePath("outbox"); }
    QString baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(port); }

private:
    QTemporaryDir m_dir;

public:
    std::string database;
    int port = 0;

private:
    QString m_data;
    QStringList m_extra;
    QProcess m_process;
    std::string m_log;
};

}  // namespace lumo::server::testing
