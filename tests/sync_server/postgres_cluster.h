#pragma once
// A throwaway PostgreSQL cluster for the server tests and benchmarks,
// listening only on a Unix socket in a temporary folder, started on first use
// and stopped when the program ends. Its data folder is a copy of one initdb'd
// template kept in the build tree (LUMO_POSTGRES_TEMPLATES), made by the first
// program that needs it: initdb costs a second or more of CPU, a copy a tenth
// of that, and every test runs in a program of its own. PostgreSQL refuses to
// run as root, so under root (CI) the cluster runs as "nobody".

#include "sync_server/sql_database.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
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

    // Stops the cluster at once, as a crash would: every connection to it breaks.
    void stop() { pgCtl({"stop", "-m", "immediate"}); }
    // Starts it (again); returns once it takes connections.
    void start() {
        // pg_ctl gives up after -t seconds by itself; a loaded machine may take long.
        runAsServer(m_bin + "pg_ctl",
                    {"-D", m_cluster, "start", "-w", "-t", "300", "-l", m_cluster + "/server.log", "-o",
                     "-c listen_addresses='' -c max_connections=200 -c unix_socket_directories=" + m_cluster +
                         (m_durable ? "" : " -c fsync=off")});
    }

    ~PostgresCluster() {
        try {
            pgCtl({"stop", "-m", "immediate"});
        } catch (const std::runtime_error&) {
            // Stopping is best effort; the folder goes either way.
        }
    }

private:
    explicit PostgresCluster(bool durable) : m_durable(durable) {
        const QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (versions.isEmpty())
            throw std::runtime_error("PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin); run scripts/bootstrap");
        m_bin = "/usr/lib/postgresql/" + versions.last() + "/bin/";
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        m_cluster = m_root.filePath("cluster");
        makeDataFolder(versions.last());
        start();
    }

    // Fills the cluster's folder with a copy of the build's template for this
    // PostgreSQL major version and user; the first program that finds none
    // runs initdb into its own folder (which, unlike the build tree, "nobody"
    // can reach) and keeps a copy as the template. Under a lock; the template
    // is renamed into place only once complete.
    void makeDataFolder(const QString& version) {
        const QString templateFolder =
            QDir(LUMO_POSTGRES_TEMPLATES)
                .filePath(version + (geteuid() == 0 ? QStringLiteral("-nobody") : QStringLiteral("-uid%1").arg(geteuid())));
        QDir().mkpath(QFileInfo(templateFolder).path());
        QLockFile lock(templateFolder + ".lock");
        lock.setStaleLockTime(0);  // held as long as initdb takes; stale only when its program is gone
        if (!lock.lock()) throw std::runtime_error("cannot lock " + templateFolder.toStdString() + ".lock");
        // cp -a keeps the owner and the 0700 mode PostgreSQL insists on.
        if (QFileInfo::exists(templateFolder)) return run("cp", {"-a", templateFolder, m_cluster});
        QDir().mkpath(m_cluster);
        if (geteuid() == 0) run("chown", {"nobody", m_cluster});
        runAsServer(m_bin + "initdb",
                    {"-D", m_cluster, "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8", "--locale=C.UTF-8"});
        const QString partial = templateFolder + ".partial";
        QDir(partial).removeRecursively();
        run("cp", {"-a", m_cluster, partial});
        if (!QDir().rename(partial, templateFolder)) throw std::runtime_error("cannot rename " + partial.toStdString());
    }

    void pgCtl(const QStringList& args) { runAsServer(m_bin + "pg_ctl", QStringList{"-D", m_cluster} + args); }

    // A PostgreSQL program, as nobody when this process is root.
    static void runAsServer(const QString& program, const QStringList& args) {
        if (geteuid() == 0) run("runuser", QStringList{"-u", "nobody", "--", program} + args);
        else run(program, args);
    }
    // Waits as long as the program runs; those run here end by themselves.
    static void run(const QString& program, const QStringList& args) {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(-1);
        if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            throw std::runtime_error(QString(program + ' ' + args.join(' ')).toStdString() + ": " +
                                     process.readAllStandardError().toStdString() +
                                     process.readAllStandardOutput().toStdString());
    }

    std::string url(const std::string& database) const {
        return "postgresql://postgres@/" + database + "?host=" + m_cluster.toStdString();
    }

    const bool m_durable;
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
