// The sync server under load, on both engines, over loopback HTTPS against
// the real program:
//   - 32 clients for 60 s (SYNC_BENCH_SECONDS, SYNC_BENCH_CLIENTS) pushing
//     and pulling 200 overlapping units of one project. Every push and its
//     verdicts go into a log, checked at the end: the accepted changes of a
//     unit form one chain (each based on the revision before it), the server
//     holds the last of every chain, revisions are never given twice, and
//     every refused change was based on a revision that another accepted
//     change had already built on. Throughput and p50/p99 of push and pull.
//   - One push of 10,000 changes and one pull of 100,000 units: time, and
//     the server's peak memory before and after.
// Prints one line per figure; exits 1 when a check fails or anything throws.
// A small run (bench_size.h): 4 clients for 1 s, pushes of 200 changes and a
// pull of 2,000 units; both engines still.

#include "bench_size.h"
#include "sync_server/postgres_cluster.h"  // tests/sync_server/
#include "sync_server/sql_database.h"

#include <httplib.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

using namespace lumo::bench;
using namespace lumo::server;
using namespace lumo::server::testing;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

int envInt(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toInt();
}

// The server program on a free loopback port, with a self-signed pair.
class Server {
public:
    explicit Server(const std::string& engine) {
        const QString cert = m_dir.filePath("cert.pem"), key = m_dir.filePath("key.pem");
        QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                      "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                                      "-addext", "subjectAltName=IP:127.0.0.1"});
        caPath = cert.toStdString();
        database = engine == "postgresql" ? PostgresCluster::durable().freshDatabase()
                                          : m_dir.filePath("server.db").toStdString();
        verb({"init"});
        const QString portFile = m_dir.filePath("port");
        m_process.setStandardErrorFile(m_dir.filePath("server.log"));
        m_process.start(LUMO_SYNC_SERVER_PATH,
                        {"--data", m_dir.filePath("data"), "--database", QString::fromStdString(database), "run",
                         "--cert", cert, "--key", key, "--listen", "127.0.0.1", "--port", "0", "--port-file", portFile,
                         "--threads", "40", "--auth-attempts", "100000"});
        for (int i = 0; i < 1500 && port == 0; ++i) {
            QThread::msleep(20);
            QFile file(portFile);
            if (file.open(QIODevice::ReadOnly)) port = file.readAll().trimmed().toInt();
        }
        if (port == 0) throw std::runtime_error("the server did not start");
    }
    ~Server() {
        ::kill(m_process.processId(), SIGTERM);
        m_process.waitForFinished(30000);
    }
    void verb(const QStringList& args) {
        QProcess::execute(
            LUMO_SYNC_SERVER_PATH,
            QStringList{"--data", m_dir.filePath("data"), "--database", QString::fromStdString(database)} + args);
    }
    // The server's peak resident memory so far, in MiB.
    double peakMiB() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        return 0;
    }

    std::string caPath, database;
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

struct Api {
    Api(const Server& server, std::string token = {}) : client("127.0.0.1", server.port), token(std::move(token)) {
        client.set_ca_cert_path(server.caPath.c_str());
        client.enable_server_certificate_verification(true);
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
        if (!result || result->status != 200) throw std::runtime_error(path + " failed");
        return Json::parse(result->body);
    }
    httplib::Headers headers() const {
        if (token.empty()) return {};
        return {{"Authorization", "Bearer " + token}};
    }
    httplib::SSLClient client;
    std::string token;
};

std::string signIn(Server& server) {
    Api api(server);
    api.post("/auth/register", {{"email", "bench@example.com"}, {"passphrase", "passphrase1"}});
    server.verb({"user", "verify", "bench@example.com"});
    return api.post("/auth/login", {{"email", "bench@example.com"}, {"passphrase", "passphrase1"}})["access"];
}

std::string newProject(Api& api, const std::string& name) {
    return api.post("/projects", {{"name", name}, {"source_lang", "en"}, {"target_lang", "fa"}})["id"];
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

struct Verdict {
    std::string unit, text;
    std::int64_t base = 0;
    bool accepted = false;
    std::int64_t revision = 0;  // accepted: new revision; refused: the server's
};

bool load(Server& server, const std::string& engine, const std::string& token) {
    const int clients = envInt("SYNC_BENCH_CLIENTS", sized(32, 4)),
              seconds = envInt("SYNC_BENCH_SECONDS", sized(60, 1));
    constexpr int kUnits = 200, kPerPush = 5;
    Api owner(server, token);
    const std::string project = newProject(owner, "load");
    std::mutex mutex;
    std::vector<Verdict> log;
    std::vector<double> pushMs, pullMs;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Api api(server, token);
            std::mt19937 random(c * 7919 + 1);
            std::map<std::string, std::int64_t> known;  // unit -> revision this client last saw
            std::int64_t pulled = 0;
            std::vector<Verdict> mine;
            std::vector<double> myPush, myPull;
            for (int sequence = 0; Clock::now() < end; ++sequence) {
                const Clock::time_point start = Clock::now();
                if (random() % 10 < 3) {
                    const Json changes =
                        api.get("/sync/pull?project_id=" + project + "&since=" + std::to_string(pulled))["changes"];
                    for (const Json& change : changes) {
                        known[change["unit_id"]] = change["revision"];
                        pulled = std::max<std::int64_t>(pulled, change["revision"]);
                    }
                    myPull.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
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
                myPush.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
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
        });
    }
    for (std::thread& thread : threads) thread.join();

    // The checks against the log.
    std::map<std::string, std::map<std::int64_t, const Verdict*>> chains;  // unit -> revision -> accepted change
    std::set<std::int64_t> revisions;
    bool ok = true;
    std::size_t accepted = 0, refused = 0;
    for (const Verdict& v : log) {
        if (!v.accepted) continue;
        ++accepted;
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
        ++refused;
        // Refused only because another accepted change had built on the same revision.
        if (!editedBases[v.unit].count(v.base) || v.revision == v.base) {
            std::cout << "FAIL " << v.unit << " refused on base " << v.base << " without a competing change\n";
            ok = false;
        }
    }
    const Json final = Api(server, token).get("/sync/pull?project_id=" + project + "&since=0")["changes"];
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
    std::cout << engine << " load: " << clients << " clients " << seconds << " s: " << pushMs.size() << " pushes ("
              << double(pushMs.size()) / seconds << "/s, " << accepted << " changes accepted, " << refused
              << " conflicts), push p50 " << percentile(pushMs, 0.5) << " ms p99 " << percentile(pushMs, 0.99)
              << " ms; " << pullMs.size() << " pulls (" << double(pullMs.size()) / seconds << "/s), pull p50 "
              << percentile(pullMs, 0.5) << " ms p99 " << percentile(pullMs, 0.99) << " ms; log checks "
              << (ok ? "passed" : "FAILED") << '\n';
    return ok;
}

// Ten pushes of 10,000 new units, then one pull of them all; false when the
// pull does not give back every unit pushed.
bool bulk(Server& server, const std::string& engine, const std::string& token) {
    const int rounds = 10, perPush = sized(10000, 200);
    Api api(server, token);
    const std::string project = newProject(api, "bulk");
    double lastPushMs = 0;
    const std::string text = "ترجمه\u200cی یک جمله\u200cی متوسط از راهنمای کاربر با چند واژه";
    for (int round = 0; round < rounds; ++round) {
        Json changes = Json::array();
        for (int i = 0; i < perPush; ++i)
            changes.push_back({{"unit_id", "unit-" + std::to_string(round * perPush + i)},
                               {"target_text", text},
                               {"state", "translated"},
                               {"base_revision", 0},
                               {"deleted", false}});
        const Clock::time_point start = Clock::now();
        api.post("/sync/push", {{"project_id", project}, {"changes", changes}});
        lastPushMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const double beforePull = server.peakMiB();
    const Clock::time_point start = Clock::now();
    const Json pulled = api.get("/sync/pull?project_id=" + project + "&since=0");
    const double pullMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::cout << engine << " bulk: push of " << perPush << " changes " << lastPushMs << " ms (the last, onto "
              << (rounds - 1) * perPush << "); pull of " << pulled["changes"].size() << " units " << pullMs
              << " ms; server peak memory " << beforePull << " MiB before the pull, " << server.peakMiB()
              << " MiB after\n";
    if (pulled["changes"].size() == std::size_t(rounds * perPush)) return true;
    std::cout << "FAIL the pull gave " << pulled["changes"].size() << " of " << rounds * perPush << " units\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList engines{"sqlite", "postgresql"};
    if (argc > 1) engines = {QString::fromLocal8Bit(argv[1])};
    bool ok = true;
    try {
        for (const QString& engine : engines) {
            Server server(engine.toStdString());
            const std::string token = signIn(server);
            ok = bulk(server, engine.toStdString(), token) && ok;
            ok = load(server, engine.toStdString(), token) && ok;
        }
    } catch (const std::exception& e) {
        std::cout << "FAIL " << e.what() << '\n';
        return 1;
    }
    return ok ? 0 : 1;
}
