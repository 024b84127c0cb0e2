// Idle and slow connections against the sync server while clients work, on
// both engines, over loopback HTTPS against the real program with its
// default connection limits: 32 clients (SYNC_BENCH_CLIENTS) push and pull
// for 30 s (SYNC_BENCH_SECONDS) alone, then as long again while 1,000
// connections (SYNC_BENCH_IDLE) that never finish a request hold places at
// the server. Prints both runs' figures (sync_server_site.h) and the ratio of
// their p99s. Targets: the p99 beside the idle crowd at most twice the p99
// without it, and no client starved (every one completes at least half the
// mean number of requests). Exits 1 when a run's log checks fail, the crowd
// could not be held, anything throws, or (full runs only) a target is missed.
// A small run: 4 clients for 2 s beside 40 connections.

#include "sync_server_site.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <atomic>

using namespace lumo::bench;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Connections that hold a place at the server and never finish a request:
// every other one never starts TLS, the rest finish the handshake and then
// send a request's head a byte every two seconds. One the server ends (at
// its deadline) is opened again at once, so the crowd keeps its size. They
// come from loopback addresses 127.0.1.1 and up, `perAddress` from each, as
// a crowd from many machines would, each address within the server's cap.
// Runs on a thread of its own until destroyed.
class IdleCrowd {
public:
    IdleCrowd(int port, int size, int perAddress) {
        m_tls.set_verify_mode(net::ssl::verify_none);
        for (int i = 0; i < size; ++i) net::co_spawn(m_io, hold(port, i % 2 == 1, i / perAddress), net::detached);
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~IdleCrowd() {
        m_io.stop();
        m_thread.join();
    }
    int open() const { return m_open; }
    long reopened() const { return m_reopened; }

private:
    net::awaitable<void> hold(int port, bool slow, int addressIndex) {
        const auto from = net::ip::make_address_v4("127.0.1." + std::to_string(addressIndex + 1));
        const tcp::endpoint server(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
        for (;;) {
            boost::system::error_code ec;
            tcp::socket socket(m_io);
            socket.open(tcp::v4(), ec);
            if (!ec) socket.bind({from, 0}, ec);
            if (!ec) co_await socket.async_connect(server, net::redirect_error(net::use_awaitable, ec));
            if (ec) {
                co_await pause(std::chrono::milliseconds(100));
                continue;
            }
            ++m_open;
            if (slow)
                co_await trickle(net::ssl::stream<tcp::socket>(std::move(socket), m_tls));
            else
                co_await waitForEnd(socket);
            --m_open;
            ++m_reopened;
        }
    }

    // Reads until the server closes the connection.
    static net::awaitable<void> waitForEnd(tcp::socket& socket) {
        char byte = 0;
        boost::system::error_code ec;
        while (!ec) co_await socket.async_read_some(net::buffer(&byte, 1), net::redirect_error(net::use_awaitable, ec));
    }

    // A request's head a byte at a time, until the server ends it.
    net::awaitable<void> trickle(net::ssl::stream<tcp::socket> stream) {
        boost::system::error_code ec;
        co_await stream.async_handshake(net::ssl::stream_base::client, net::redirect_error(net::use_awaitable, ec));
        const std::string head = "GET /sync/pull?project_id=p HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ";
        for (std::size_t sent = 0; !ec; ++sent) {
            const char byte = sent < head.size() ? head[sent] : 'a';
            co_await net::async_write(stream, net::buffer(&byte, 1), net::redirect_error(net::use_awaitable, ec));
            if (!ec) co_await pause(std::chrono::seconds(2));
        }
    }

    net::awaitable<void> pause(std::chrono::steady_clock::duration duration) {
        net::steady_timer timer(m_io, duration);
        co_await timer.async_wait(net::use_awaitable);
    }

    net::io_context m_io;
    net::ssl::context m_tls{net::ssl::context::tls_client};
    std::thread m_thread;
    std::atomic<int> m_open = 0;
    std::atomic<long> m_reopened = 0;
};

// The server's cap per address by default; the crowd stays below it.
constexpr int kPerAddress = 50;

bool measure(const std::string& engine) {
    const int clients = loadClients(), seconds = loadSeconds(30, 2),
              crowdSize = envInt("SYNC_BENCH_IDLE", sized(1000, 40));
    const ServerSite site(engine);
    const ServerProcess server(site);
    const std::string token = signIn(site, server.port);

    const LoadFigures alone = runLoad(site, {server.port}, token, clients, seconds);
    printLoad(engine + " alone", clients, alone);

    IdleCrowd crowd(server.port, crowdSize, kPerAddress);
    for (int i = 0; i < 600 && crowd.open() < crowdSize; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int heldAtStart = crowd.open();
    const LoadFigures beside = runLoad(site, {server.port}, token, clients, seconds);
    const int heldAtEnd = crowd.open();
    printLoad(engine + " beside " + std::to_string(crowdSize) + " idle or slow connections", clients, beside);

    const double ratio = beside.p99 / alone.p99;
    const bool fast = ratio <= 2.0, fair = beside.leastClientShare() >= 0.5;
    std::cout << engine << ": p99 beside the crowd " << ratio
              << "x the p99 without it (target at most 2x: " << (fast ? "met" : "MISSED") << "); least busy client "
              << beside.leastClientShare() * 100
              << " % of the mean (target at least 50 %: " << (fair ? "met" : "MISSED") << "); the crowd held "
              << heldAtStart << " connections at the start and " << heldAtEnd << " at the end, " << crowd.reopened()
              << " reopened after the server ended them\n";
    bool ok = alone.checksPassed && beside.checksPassed;
    // The server may end a few at their deadlines at any moment; most stay.
    if (heldAtStart < crowdSize * 9 / 10 || heldAtEnd < crowdSize * 9 / 10) {
        std::cout << "FAIL the crowd was not held: " << heldAtStart << " and " << heldAtEnd << " of " << crowdSize
                  << '\n';
        ok = false;
    }
    return ok && (smallRun() || (fast && fair));
}

}  // namespace

int main(int argc, char** argv) { return measureOnEngines(argc, argv, measure); }
