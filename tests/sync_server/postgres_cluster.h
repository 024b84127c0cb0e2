#pragma once
// A throwaway PostgreSQL cluster for the server tests and benchmarks: initdb
// into a temporary folder, listening only on a Unix socket in that folder,
// started on first use and stopped when the program ends. PostgreSQL refuses
// to run as root, so under root (CI) the cluster runs as "nobody".

#include "sync_server/sql_database.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>
#include <unistd.h>

namespace lumo::server::testing {

class PostgresCluster {
public:
    // std::runtime_error when the cluster could not start (PostgreSQL not
    // installed, initdb or pg_ctl failing), with their output.
    static PostgresCluster& shared() {
        static PostgresCluster cluster(false);
        return cluster;
    }
    // A cluster that syncs to disk like a real one, for measurements.
    static PostgresCluster& durable() {
        static PostgresCluster cluster(true);
        return cluster;
    }

    // A new empty database of its own; its URL.
    std::string freshDatabase() {
        const std::string name = "t" + std::to_string(++m_databases);
        openConnection({url("postgres")})->script("CREATE DATABASE " + name);
        return url(name);
    }

    ~PostgresCluster() {
        try {
            pgCtl({"stop", "-m", "immediate"});
        } catch (const std::runtime_error&) {
            // Stopping is best effort; the folder goes either way.
        }
    }

private:
    explicit PostgresCluster(bool durable) {
        const QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (versions.isEmpty())
            throw std::runtime_error("PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin); run scripts/bootstrap");
        m_bin = "/usr/lib/postgresql/" + versions.last() + "/bin/";
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        m_cluster = m_root.filePath("cluster");
        QDir().mkpath(m_cluster);
        if (geteuid() == 0) QProcess::execute("chown", {"nobody", m_cluster});
        run(m_bin + "initdb",
            {"-D", m_cluster, "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8", "--locale=C.UTF-8"});
        pgCtl({"start", "-w", "-t", "300", "-l", m_cluster + "/server.log", "-o",
               "-c listen_addresses='' -c max_connections=200 -c unix_socket_directories=" + m_cluster +
                   (durable ? "" : " -c fsync=off")});
    }

    void pgCtl(const QStringList& args) { run(m_bin + "pg_ctl", QStringList{"-D", m_cluster} + args); }

    // Runs a PostgreSQL program, as nobody when this process is root.
    void run(const QString& program, const QStringList& args) {
        QProcess process;
        if (geteuid() == 0) process.start("runuser", QStringList{"-u", "nobody", "--", program} + args);
        else process.start(program, args);
        process.waitForFinished(120000);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error(program.toStdString() + ": " + process.readAllStandardError().toStdString() +
                                     process.readAllStandardOutput().toStdString());
    }

    std::string url(const std::string& database) const {
        return "postgresql://postgres@/" + database + "?host=" + m_cluster.toStdString();
    }

    QTemporaryDir m_root;
    QString m_bin, m_cluster;
    int m_databases = 0;
};

// The engines every server test runs against.
inline const std::vector<std::string> kEngines{"sqlite", "postgresql"};

// A new empty database of the engine: an SQLite file in `folder`, or a
// database of the shared cluster.
inline DatabaseLocation freshDatabase(const std::string& engine, const QString& folder) {
    if (engine == "postgresql") return {PostgresCluster::shared().freshDatabase()};
    return {QDir(folder).filePath("server.db").toStdString()};
}

}  // namespace lumo::server::testing
