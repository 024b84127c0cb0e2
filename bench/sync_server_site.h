#pragma once
// What the sync server benchmarks share: a data folder with a self-signed
// pair and a database of either engine (ServerSite), server processes on it
// (ServerProcess, one or several on one site), an HTTPS client of the API
// (Api), the load of clients pushing and pulling one project with the
// checks of its log (runLoad), and the main of such a program
// (measureOnEngines).

#include "bench_size.h"
#include "sync_server/postgres_cluster.h"  // tests/sync_server/

#include <httplib.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace lumo::bench {

using Json = nlohmann::json;
using BenchClock = std::chrono::steady_clock;

inline int envInt(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toInt();
}

// The clients of a load run: SYNC_BENCH_CLIENTS, else 32 (4 in a small run).
inline int loadClients() { return envInt("SYNC_BENCH_CLIENTS", sized(32, 4)); }
// Its length in seconds: SYNC_BENCH_SECONDS, else `full` (`small`).
inline int loadSeconds(int full, int small) { return envInt("SYNC_BENCH_SECONDS", sized(full, small)); }

inline double millisecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// A data folder made by `init`, a self-signed pair for 127.0.0.1 and the
// database: a file of the folder, or a fresh database of the durable
// throwaway PostgreSQL cluster. Removed with the object.
class ServerSite {
public:
    explicit ServerSite(const std::string& engine) : engine(engine) {
        certPath = m_dir.filePath("cert.pem").toStdString();
        QProcess::execute(
            "openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", m_dir.filePath("key.pem"), "-out", m_dir.filePath("cert.pem"), "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        database = engine == "postgresql" ? server::testing::PostgresCluster::durable().freshDatabase()
                                          : m_dir.filePath("server.db").toStdString();
        verb({"init"});
    }

    // Runs an administration verb of the server program on the site.
    void verb(const QStringList& args) const { QProcess::execute(LUMO_SYNC_SERVER_PATH, baseArguments() + args); }
    QStringList baseArguments() const {
        return {"--data", m_dir.filePath("data"), "--database", QString::fromStdString(database)};
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    const std::string engine;
    std::string certPath, database;

private:
    QTemporaryDir m_dir;
};

// One `run` of the server program on a site, on a free loopback port, its
// log in the site's folder. Options the benchmarks need besides the site's:
// many workers (the clients' requests, not their connections), attempts
// enough for every client's sign-in and tokens that outlive a long run.
class ServerProcess {
public:
    explicit ServerProcess(const ServerSite& site, const QStringList& extra = {}) {
        static int started = 0;
        const QString name = QString::number(++started);
        const QString portFile = site.file("port-" + name);
        m_process.setStandardErrorFile(site.file("server-" + name + ".log"));
        m_process.start(LUMO_SYNC_SERVER_PATH,
                        site.baseArguments() +
                            QStringList{"run", "--cert", site.file("cert.pem"), "--key", site.file("key.pem"),
                                        "--listen", "127.0.0.1", "--port", "0", "--port-file", portFile, "--threads",
                                        "40", "--auth-attempts", "100000", "--access-lifetime", "86400"} +
                            extra);
        for (int i = 0; i < 1500 && port == 0; ++i) {
            QThread::msleep(20);
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly)) port = file.readAll().trimmed().toInt();
        }
        if (port == 0) throw std::runtime_error("the server did not start");
    }
    ~ServerProcess() {
        ::kill(m_process.processId(), SIGTERM);
        m_process.waitForFinished(60000);
    }

    // The process's peak resident memory so far, in MiB.
    double peakMiB() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        return 0;
    }

    int port = 0;

private:
    QProcess m_process;
};

// One keep-alive HTTPS connection to a server process that trusts the site's
// certificate; every failure or refusal throws with the path.
struct Api {
    Api(const ServerSite& site, int port, std::string token = {}) : client("127.0.0.1", port), token(std::move(token)) {
        client.set_ca_cert_path(site.certPath.c_str());
        client.enable_server_certificate_verification(true);
        client.set_keep_alive(true);
        // As the desktop program's connections: a body does not wait for the
        // acknowledgement of its head.
        client.set_tcp_nodelay(true);
        client.set_read_timeout(300);
        client.set_write_timeout(300);
    }
    Json post(const std::string& path, const Json& body) {
        const auto result = client.Post(path.c_str(), headers(), body.dump(), "application/json");
        if (!result) throw std::runtime_error(path + ": " + httplib::to_string(result.error()));
        if (result->status >= 300)
            throw std::runtime_error(path + ": " + std::to_string(result->status) + ' ' + result->body);
        return Json::parse(result->body);
    }
    Json get(const std::string& path) {
        const auto result = client.Get(path.c_str(), headers());
        if (!result) throw std::runtime_error(path + ": " + httplib::to_string(result.error()));
        if (result->status != 200)
            throw std::runtime_error(path + ": " + std::to_string(result->status) + ' ' + result->body);
        return Json::parse(result->body);
    }
    // Every change after `since`, following the pages as the client does.
    Json pullAll(const std::string& project, std::int64_t since = 0) {
        Json changes = Json::array();
        for (;;) {
            Json page = get("/sync/pull?project_id=" + project + "&since=" + std::to_string(since));
            for (Json& change : page["changes"]) changes.push_back(std::move(change));
            if (!page.value("more", false)) return changes;
            since = page["next_since"];
        }
    }
    std::string newProject(const std::string& name) {
        return post("/projects", {{"name", name}, {"source_lang", "en"}, {"target_lang", "fa"}})["id"];
    }
    httplib::Headers headers() const {
        if (token.empty()) return {};
        return {{"Authorization", "Bearer " + token}};
    }
    httplib::SSLClient client;
    std::string token;
};

// Registers the benchmark's account, confirms it by the administration verb
// and signs in; the access token.
inline std::string signIn(const ServerSite& site, int port) {
    Api api(site, port);
    api.post("/auth/register", {{"email", "bench@example.com"}, {"passphrase", "passphrase1"}});
    site.verb({"user", "verify", "bench@example.com"});
    return api.post("/auth/login", {{"email", "bench@example.com"}, {"passphrase", "passphrase1"}})["access"];
}

// One change of a push and what the server said of it.
struct Verdict {
    std::string unit, text;
    std::int64_t base = 0;
    bool accepted = false;
    std::int64_t revision = 0;  // accepted: new revision; refused: the server's
};

// What a load run measured.
struct LoadFigures {
    std::size_t pushes = 0, pulls = 0, accepted = 0, refused = 0;
    double seconds = 0, pushP50 = 0, pushP99 = 0, pullP50 = 0, pullP99 = 0, p99 = 0;
    std::vector<std::size_t> requestsPerClient;
    bool checksPassed = true;

    double requestsPerSecond() const { return double(pushes + pulls) / seconds; }
    // The fewest requests one client completed, as a share of the mean.
    double leastClientShare() const {
        if (requestsPerClient.empty()) return 0;
        const double mean = double(pushes + pulls) / double(requestsPerClient.size());
        return double(*std::min_element(requestsPerClient.begin(), requestsPerClient.end())) / mean;
    }
};

namespace detail {

// The checks of a load run's log: the accepted changes of a unit form one
// chain (each based on the revision before it), revisions are never given
// twice, every refused change was based on a revision another accepted
// change had built on, and the server holds the last change of every chain.
inline bool logHolds(const std::vector<Verdict>& log, const Json& final) {
    std::map<std::string, std::map<std::int64_t, const Verdict*>> chains;  // unit -> revision -> accepted change
    std::set<std::int64_t> revisions;
    bool ok = true;
    for (const Verdict& v : log) {
        if (!v.accepted) continue;
        if (!revisions.insert(v.revision).second) {
            std::cout << "FAIL revision " << v.revision << " given twice\n";
            ok = false;
        }
        chains[v.unit][v.revision] = &v;
    }
    std::map<std::string, std::set<std::int64_t>> editedBases;
    for (auto& [unit, chain] : chains) {
        std::int64_t previous = 0;
        for (const auto& [revision, v] : chain) {
            if (v->base != previous) {
                std::cout << "FAIL " << unit << " accepted at " << revision << " on base " << v->base << " after "
                          << previous << '\n';
                ok = false;
            }
            editedBases[unit].insert(v->base);
            previous = revision;
        }
    }
    for (const Verdict& v : log) {
        if (v.accepted) continue;
        if (!editedBases[v.unit].count(v.base) || v.revision == v.base) {
            std::cout << "FAIL " << v.unit << " refused on base " << v.base << " without a competing change\n";
            ok = false;
        }
    }
    std::size_t lost = 0;
    for (const Json& unit : final) {
        const auto& chain = chains[unit["unit_id"]];
        if (chain.empty() || chain.rbegin()->first != unit["revision"] ||
            chain.rbegin()->second->text != unit["target_text"])
            ++lost;
    }
    if (final.size() != chains.size() || lost) {
        std::cout << "FAIL " << lost << " units do not hold their last accepted change\n";
        ok = false;
    }
    return ok;
}

}  // namespace detail

// `clients` clients for `seconds` pushing five changes at a time to 200
// overlapping units of a new project and pulling (three requests in ten),
// each on keep-alive connections to every port given, taking them in turn
// request by request. The log of every verdict is checked at the end.
inline LoadFigures runLoad(const ServerSite& site, const std::vector<int>& ports, const std::string& token, int clients,
                           int seconds) {
    constexpr int kUnits = 200, kPerPush = 5;
    const std::string project = Api(site, ports.front(), token).newProject("load");
    std::mutex mutex;
    std::vector<Verdict> log;
    std::vector<double> pushMs, pullMs;
    LoadFigures figures;
    figures.seconds = seconds;
    const BenchClock::time_point end = BenchClock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<std::unique_ptr<Api>> apis;
            for (const int port : ports) apis.push_back(std::make_unique<Api>(site, port, token));
            std::mt19937 random(c * 7919 + 1);
            std::map<std::string, std::int64_t> known;  // unit -> revision this client last saw
            std::int64_t pulled = 0;
            std::vector<Verdict> mine;
            std::vector<double> myPush, myPull;
            for (int sequence = 0; BenchClock::now() < end; ++sequence) {
                Api& api = *apis[std::size_t(sequence) % apis.size()];
                const BenchClock::time_point start = BenchClock::now();
                if (random() % 10 < 3) {
                    for (const Json& change : api.pullAll(project, pulled)) {
                        known[change["unit_id"]] = change["revision"];
                        pulled = std::max<std::int64_t>(pulled, change["revision"]);
                    }
                    myPull.push_back(millisecondsSince(start));
                    continue;
                }
                Json changes = Json::array();
                std::vector<Verdict> sent;
                for (int i = 0; i < kPerPush; ++i) {
                    const std::string unit = "u" + std::to_string(random() % kUnits);
                    const std::string text =
                        "c" + std::to_string(c) + "-" + std::to_string(sequence) + "-" + std::to_string(i);
                    changes.push_back({{"unit_id", unit},
                                       {"target_text", text},
                                       {"state", "translated"},
                                       {"base_revision", known[unit]},
                                       {"deleted", false}});
                    sent.push_back({unit, text, known[unit]});
                }
                const Json results = api.post("/sync/push", {{"project_id", project}, {"changes", changes}})["results"];
                myPush.push_back(millisecondsSince(start));
                for (std::size_t i = 0; i < sent.size(); ++i) {
                    Verdict verdict = sent[i];
                    verdict.accepted = results[i]["accepted"];
                    verdict.revision = verdict.accepted ? results[i]["revision"] : results[i]["server_revision"];
                    known[verdict.unit] = verdict.revision;
                    mine.push_back(verdict);
                }
            }
            std::lock_guard lock(mutex);
            log.insert(log.end(), mine.begin(), mine.end());
            pushMs.insert(pushMs.end(), myPush.begin(), myPush.end());
            pullMs.insert(pullMs.end(), myPull.begin(), myPull.end());
            figures.requestsPerClient.push_back(myPush.size() + myPull.size());
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (const Verdict& v : log) ++(v.accepted ? figures.accepted : figures.refused);
    figures.checksPassed = detail::logHolds(log, Api(site, ports.front(), token).pullAll(project));
    figures.pushes = pushMs.size();
    figures.pulls = pullMs.size();
    figures.pushP50 = percentile(pushMs, 0.5);
    figures.pushP99 = percentile(pushMs, 0.99);
    figures.pullP50 = percentile(pullMs, 0.5);
    figures.pullP99 = percentile(pullMs, 0.99);
    std::vector<double> all = pushMs;
    all.insert(all.end(), pullMs.begin(), pullMs.end());
    figures.p99 = percentile(all, 0.99);
    return figures;
}

// One line of a load run's figures, after `label`.
inline void printLoad(const std::string& label, int clients, const LoadFigures& f) {
    std::cout << label << ": " << clients << " clients " << f.seconds << " s: " << f.pushes << " pushes ("
              << double(f.pushes) / f.seconds << "/s, " << f.accepted << " changes accepted, " << f.refused
              << " conflicts), push p50 " << f.pushP50 << " ms p99 " << f.pushP99 << " ms; " << f.pulls << " pulls ("
              << double(f.pulls) / f.seconds << "/s), pull p50 " << f.pullP50 << " ms p99 " << f.pullP99
              << " ms; all p99 " << f.p99 << " ms, " << f.requestsPerSecond()
              << " requests/s, the least busy client did " << f.leastClientShare() * 100
              << " % of the mean; log checks " << (f.checksPassed ? "passed" : "FAILED") << '\n';
}

// The main of a sync server benchmark: `measure` once per engine, on the
// engines given or on the one the first argument names. 0 when every run
// returned true, 1 when one returned false or threw (its message printed).
inline int measureOnEngines(int argc, char** argv, const std::function<bool(const std::string& engine)>& measure,
                            QStringList engines = {"sqlite", "postgresql"}) {
    QCoreApplication app(argc, argv);
    if (argc > 1) engines = {QString::fromLocal8Bit(argv[1])};
    bool ok = true;
    try {
        for (const QString& engine : engines) ok = measure(engine.toStdString()) && ok;
    } catch (const std::exception& e) {
        std::cout << "FAIL " << e.what() << '\n';
        return 1;
    }
    return ok ? 0 : 1;
}

}  // namespace lumo::bench
