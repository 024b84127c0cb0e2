// The sync server under load, on both engines, over loopback HTTPS against
// the real program:
//   - 32 clients for 60 s (SYNC_BENCH_SECONDS, SYNC_BENCH_CLIENTS) pushing
//     and pulling 200 overlapping units of one project on keep-alive
//     connections. Every push and its verdicts go into a log, checked at the
//     end (sync_server_site.h). Throughput and p50/p99 of push and pull.
//   - One push of 10,000 changes and one pull of 100,000 units, following
//     its pages: time, and the server's peak memory before and after.
// Prints one line per figure; exits 1 when a check fails or anything throws.
// A small run (bench_size.h): 4 clients for 1 s, pushes of 200 changes and a
// pull of 2,000 units; both engines still.

#include "sync_server_site.h"

using namespace lumo::bench;

namespace {

bool load(const ServerSite& site, const ServerProcess& server, const std::string& token) {
    const int clients = loadClients(), seconds = loadSeconds(60, 1);
    const LoadFigures figures = runLoad(site, {server.port}, token, clients, seconds);
    printLoad(site.engine + " load", clients, figures);
    return figures.checksPassed;
}

// Ten pushes of 10,000 new units, then one pull of them all; false when the
// pull does not give back every unit pushed.
bool bulk(const ServerSite& site, const ServerProcess& server, const std::string& token) {
    const int rounds = 10, perPush = sized(10000, 200);
    Api api(site, server.port, token);
    const std::string project = api.newProject("bulk");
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
        const BenchClock::time_point start = BenchClock::now();
        api.post("/sync/push", {{"project_id", project}, {"changes", changes}});
        lastPushMs = millisecondsSince(start);
    }
    const double beforePull = server.peakMiB();
    const BenchClock::time_point start = BenchClock::now();
    const Json pulled = api.pullAll(project);
    const double pullMs = millisecondsSince(start);
    std::cout << site.engine << " bulk: push of " << perPush << " changes " << lastPushMs << " ms (the last, onto "
              << (rounds - 1) * perPush << "); pull of " << pulled.size() << " units " << pullMs
              << " ms; server peak memory " << beforePull << " MiB before the pull, " << server.peakMiB()
              << " MiB after\n";
    if (pulled.size() == std::size_t(rounds * perPush)) return true;
    std::cout << "FAIL the pull gave " << pulled.size() << " of " << rounds * perPush << " units\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    return measureOnEngines(argc, argv, [](const std::string& engine) {
        const ServerSite site(engine);
        const ServerProcess server(site);
        const std::string token = signIn(site, server.port);
        const bool bulkHeld = bulk(site, server, token);
        return load(site, server, token) && bulkHeld;
    });
}
