// Throughput of two sync server processes on one PostgreSQL database against
// one, in the same run, over loopback HTTPS against the real program: 32
// clients (SYNC_BENCH_CLIENTS) push and pull for 30 s (SYNC_BENCH_SECONDS)
// through one process, then as long with each client taking the two
// processes in turn, request by request, as behind a load balancer. Prints
// both runs' figures (sync_server_site.h) and the ratio of their requests per
// second; the log checks of both runs must hold (one server, whichever
// process answered). An engine named as the argument replaces PostgreSQL
// (several processes on one SQLite file work too). Exits 1 when a check
// fails or anything throws. A small run: 4 clients for 2 s.

#include "sync_server_site.h"

using namespace lumo::bench;

namespace {

bool measure(const std::string& engine) {
    const int clients = loadClients(), seconds = loadSeconds(30, 2);
    const ServerSite site(engine);
    const ServerProcess first(site);
    const std::string token = signIn(site, first.port);
    const LoadFigures one = runLoad(site, {first.port}, token, clients, seconds);
    printLoad(engine + " one process", clients, one);

    const ServerProcess second(site);
    const LoadFigures two = runLoad(site, {first.port, second.port}, token, clients, seconds);
    printLoad(engine + " two processes", clients, two);
    std::cout << engine << ": two processes carried " << two.requestsPerSecond() / one.requestsPerSecond()
              << "x the requests per second of one\n";
    return one.checksPassed && two.checksPassed;
}

}  // namespace

int main(int argc, char** argv) { return measureOnEngines(argc, argv, measure, {"postgresql"}); }
