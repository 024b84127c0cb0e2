#include "sync_server/https_server.h"

#include "sync_server/rate_limiter.h"
#include "sync_server/request_target.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace lumo::server {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kHandshakeTimeout{10};
constexpr std::chrono::seconds kWriteTimeout{60};
// How long a refused client may go on sending before the socket closes: long
// enough for it to read the answer (closing with its bytes unread would
// reset the connection and could destroy the answer on the way).
constexpr std::chrono::seconds kLingerTimeout{2};
constexpr std::size_t kHeaderLimit = 16 * 1024;
// Threads that carry the connections' TLS and HTTP; the API's work runs on the workers.
constexpr int kIoThreads = 2;
// A request or answer at least this large (a push, a pull's page) leaves
// the process's free memory returned to the system once it is done.
constexpr std::size_t kLargeExchangeBytes = 1 << 20;

// glibc keeps what a thread frees in that thread's arena, one per worker up
// to eight per core, and gives little of it back on its own: every worker
// that once built a page of a pull would keep a page's worth, so the
// server would grow to a page per arena. Trimming returns the free memory
// of every arena, so the server holds about the pages it is answering now.
void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

const auto kAwait = [](beast::error_code& ec) { return net::redirect_error(net::use_awaitable, ec); };

std::string_view standard(beast::string_view text) { return {text.data(), text.size()}; }

std::string opensslReason() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown reason";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Loads the pair into the context, with a readable reason on failure.
void loadIdentity(SSL_CTX& context, const std::string& certificateFile, const std::string& keyFile) {
    ERR_clear_error();
    if (std::FILE* probe = std::fopen(certificateFile.c_str(), "rb")) std::fclose(probe);
    else throw std::runtime_error("cannot read the certificate " + certificateFile);
    if (std::FILE* probe = std::fopen(keyFile.c_str(), "rb")) std::fclose(probe);
    else throw std::runtime_error("cannot read the key " + keyFile);
    if (SSL_CTX_use_certificate_chain_file(&context, certificateFile.c_str()) != 1)
        throw std::runtime_error("cannot use the certificate " + certificateFile + ": " + opensslReason());
    // Loading checks the key against the certificate ("key values mismatch").
    if (SSL_CTX_use_PrivateKey_file(&context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("cannot use the key " + keyFile + ": " + opensslReason());
}

// TLS 1.3 (every suite of it has forward secrecy and an AEAD cipher), and
// TLS 1.2 only with the same: ECDHE, then AES-GCM or ChaCha20-Poly1305.
// Neither RSA key exchange (a stolen key would open recorded traffic) nor
// CBC with its padding oracles, nor finite-field DHE.
void restrictProtocols(SSL_CTX& context) {
    static constexpr const char* kTls12Suites =
        "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
        "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    if (SSL_CTX_set_cipher_list(&context, kTls12Suites) != 1)
        throw std::runtime_error("TLS could not start: " + opensslReason());
    SSL_CTX_set_options(&context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
}

std::string reasonFor(int status) {
    switch (status) {
        case 400: return "malformed request";
        case 413: return "request body too large";
        case 431: return "request header fields too large";
        case 501: return "transfer coding not supported";
        default: return "request failed";
    }
}

// What a request that could not be read is answered with; 0 when it cannot
// be answered: the client left, or was too slow and its socket is closed.
int refusalFor(const beast::error_code& ec) {
    static const beast::error_category& parsing = beast::error_code(http::error::bad_target).category();
    if (ec == http::error::body_limit) return 413;
    if (ec == http::error::header_limit) return 431;
    if (ec.category() != parsing || ec == http::error::end_of_stream || ec == http::error::partial_message) return 0;
    return 400;
}

// A request whose end two readers could find in two places (a length given
// twice or as a list, a length beside a transfer coding, a coding other than
// chunked, which this server does not decode) is refused: behind a proxy
// that reads it the other way, the rest of it would pass for a request of
// its own. 0 when the framing is sound.
int framingRefusal(const http::fields& head) {
    const auto lengths = head.equal_range(http::field::content_length);
    const auto codings = head.equal_range(http::field::transfer_encoding);
    const auto lengthCount = std::distance(lengths.first, lengths.second);
    const auto codingCount = std::distance(codings.first, codings.second);
    if (lengthCount > 1 || (lengthCount == 1 && codingCount > 0)) return 400;
    if (lengthCount == 1) {
        const beast::string_view value = lengths.first->value();
        if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) return 400;
    }
    if (codingCount > 1 || (codingCount == 1 && !beast::iequals(codings.first->value(), "chunked"))) return 501;
    return 0;
}

// One request's line in the log, filled in as it is served.
struct RequestEntry {
    explicit RequestEntry(std::string peer) : peer(std::move(peer)) {}
    std::string peer;
    Clock::time_point start = Clock::now();
    std::string method = "-", path = "-";
    std::string accountId;

    // peer method path status duration bytes [account=…]; a request left
    // unanswered has "-" for its status and says why at the end.
    std::string line(int status, std::size_t bytes, const std::string& unanswered = {}) const {
        const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        return peer + ' ' + method + ' ' + path + ' ' + (status ? std::to_string(status) : "-") + ' ' +
               std::to_string(duration) + "ms " + std::to_string(bytes) + "B" +
               (accountId.empty() ? std::string() : " account=" + accountId) +
               (unanswered.empty() ? std::string() : ' ' + unanswered);
    }
};

}  // namespace

class HttpsServer::Impl {
public:
    Impl(SyncApi& api, HttpsOptions options, LogSink log)
        : m_api(api), m_options(std::move(options)), m_log(std::move(log)),
          m_workers(std::max<std::size_t>(1, m_options.threads)) {
        m_tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                          ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        loadIdentity(*m_tls.native_handle(), m_options.certificateFile, m_options.keyFile);
        restrictProtocols(*m_tls.native_handle());
    }

    int bind() {
        const std::string where = m_options.host + ':' + std::to_string(m_options.port);
        beast::error_code ec;
        tcp::resolver resolver(m_io);
        const auto endpoints =
            resolver.resolve(m_options.host, std::to_string(m_options.port), tcp::resolver::passive, ec);
        if (ec || endpoints.empty()) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
        const tcp::endpoint endpoint = endpoints.begin()->endpoint();
        m_acceptor.open(endpoint.protocol(), ec);
        if (!ec) m_acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) m_acceptor.bind(endpoint, ec);
        if (!ec) m_acceptor.listen(net::socket_base::max_listen_connections, ec);
        if (ec) throw std::runtime_error("cannot listen on " + where + " (in use, or not allowed)");
        return m_acceptor.local_endpoint().port();
    }

    void serve() {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) return;
            m_serving = true;
        }
        net::co_spawn(m_acceptor.get_executor(), acceptConnections(), net::detached);
        std::vector<std::thread> others;
        for (int i = 1; i < kIoThreads; ++i) others.emplace_back([this] { m_io.run(); });
        m_io.run();
        for (std::thread& thread : others) thread.join();
        m_workers.join();
        {
            std::lock_guard lock(m_mutex);
            m_serving = false;
        }
        m_served.notify_all();
    }

    void stop() {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        if (!m_serving) return;
        lock.unlock();
        net::post(m_acceptor.get_executor(), [this] {
            beast::error_code ignored;
            m_acceptor.close(ignored);
            closeIdleConnections();
        });
        lock.lock();
        m_served.wait(lock, [this] { return !m_serving; });
    }

private:
    struct Connection {
        Connection(tcp::socket socket, ssl::context& tls, std::string peer)
            : stream(beast::tcp_stream(std::move(socket)), tls), peer(std::move(peer)) {}
        TlsStream stream;
        const std::string peer;
        // Waiting for a request to begin; touched only on the connection's strand.
        bool idle = true;
    };

    net::awaitable<void> acceptConnections() {
        for (;;) {
            beast::error_code ec;
            tcp::socket socket(net::make_strand(m_io));
            co_await m_acceptor.async_accept(socket, kAwait(ec));
            if (!m_acceptor.is_open()) co_return;
            if (ec) {
                // Out of descriptors, or a peer gone before its accept: wait a
                // moment instead of spinning on the failure.
                net::steady_timer pause(m_acceptor.get_executor(), std::chrono::milliseconds(100));
                co_await pause.async_wait(kAwait(ec));
                continue;
            }
            const tcp::endpoint peer = socket.remote_endpoint(ec);
            if (ec) continue;
            const std::string address = peer.address().to_string();
            if (!admit(limitedAddress(address))) {
                socket.close(ec);
                continue;
            }
            // An answer leaves whole at once: Nagle's wait for the client's
            // delayed acknowledgement cost a reused connection ~40 ms each.
            socket.set_option(tcp::no_delay(true), ec);
            auto connection = std::make_shared<Connection>(std::move(socket), m_tls, address);
            net::co_spawn(connection->stream.get_executor(), converse(connection), net::detached);
        }
    }

    // Counts a new connection against its address (an IPv6 /64 as one);
    // false when the address has as many open as it may, which the log says
    // once while it stays so.
    bool admit(const std::string& address) {
        std::lock_guard lock(m_connectionsMutex);
        std::size_t& open = m_openByAddress[address];
        if (open < m_options.maxConnectionsPerAddress) {
            ++open;
            return true;
        }
        if (m_turnedAway.insert(address).second)
            m_log("turning connections from " + address + " away: " + std::to_string(open) +
                  " open, as many as one address may have");
        return false;
    }

    // On the listener's strand: every connection waiting for a request ends
    // now; the others end after their answer.
    void closeIdleConnections() {
        std::lock_guard lock(m_connectionsMutex);
        for (const auto& [key, weak] : m_connections) {
            std::shared_ptr<Connection> connection = weak.lock();
            if (!connection) continue;
            net::post(connection->stream.get_executor(), [connection] {
                if (connection->idle) beast::get_lowest_layer(connection->stream).close();
            });
        }
    }

    net::awaitable<void> converse(std::shared_ptr<Connection> connection) {
        {
            std::lock_guard lock(m_connectionsMutex);
            m_connections.emplace(connection.get(), connection);
        }
        try {
            co_await exchangeRequests(*connection);
        } catch (const std::exception& e) {
            m_log("connection from " + connection->peer + " failed: " + e.what());
        }
        const std::string address = limitedAddress(connection->peer);
        std::lock_guard lock(m_connectionsMutex);
        m_connections.erase(connection.get());
        if (--m_openByAddress[address] == 0) m_openByAddress.erase(address);
        m_turnedAway.erase(address);
    }

    net::awaitable<void> exchangeRequests(Connection& connection) {
        beast::tcp_stream& socket = beast::get_lowest_layer(connection.stream);
        beast::error_code ec;
        socket.expires_after(kHandshakeTimeout);
        co_await connection.stream.async_handshake(ssl::stream_base::server, kAwait(ec));
        if (ec) co_return;
        beast::flat_buffer buffer;
        for (bool first = true;; first = false) {
            if (buffer.size() == 0) {
                if (m_stopping) co_return;
                connection.idle = true;
                socket.expires_after(first ? m_options.headerTimeout : m_options.keepAliveTimeout);
                const std::size_t read = co_await connection.stream.async_read_some(buffer.prepare(4096), kAwait(ec));
                connection.idle = false;
                if (ec) co_return;
                buffer.commit(read);
            }
            if (!co_await exchange(connection, buffer)) co_return;
        }
    }

    // Reads one request, answers it; false when the connection is to end.
    net::awaitable<bool> exchange(Connection& connection, beast::flat_buffer& buffer) {
        RequestEntry entry{connection.peer};
        beast::tcp_stream& socket = beast::get_lowest_layer(connection.stream);
        beast::error_code ec;
        http::request_parser<http::empty_body> head;
        head.header_limit(kHeaderLimit);
        // A declared length over the limit fails the head already.
        head.body_limit(m_options.maxBodyBytes);
        socket.expires_after(m_options.headerTimeout);
        co_await http::async_read_header(connection.stream, buffer, head, kAwait(ec));
        if (ec) co_return co_await unreadable(connection, entry, ec);
        entry.method = std::string(head.get().method_string());
        const std::string_view rawTarget = standard(head.get().target());
        entry.path = loggable(rawTarget.substr(0, rawTarget.find('?')));
        const RequestTarget target = parseRequestTarget(rawTarget);
        if (const int status = framingRefusal(head.get())) co_return co_await refuse(connection, entry, status);

        if (!head.is_done() && beast::iequals(head.get()[http::field::expect], "100-continue")) {
            socket.expires_after(kWriteTimeout);
            co_await net::async_write(connection.stream, net::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")),
                                      kAwait(ec));
            if (ec) co_return false;
        }
        http::request_parser<http::string_body> parser(std::move(head));
        socket.expires_after(m_options.bodyTimeout);
        co_await http::async_read(connection.stream, buffer, parser, kAwait(ec));
        if (ec) co_return co_await unreadable(connection, entry, ec);
        http::request<http::string_body> request = parser.release();

        const std::size_t requestBytes = request.body().size();
        ApiRequest call{entry.method, target.path, target.query, std::move(request.body()),
                        std::string(request[http::field::authorization]), connection.peer};
        // The answer is worked out on a worker; the I/O threads go on with
        // the other connections meanwhile.
        const auto busy = net::make_work_guard(m_io);
        ApiResponse answer =
            co_await net::co_spawn(m_workers, answerOnWorker(std::move(call), entry.path), net::use_awaitable);
        entry.accountId = answer.accountId;
        const bool keepAlive = request.keep_alive() && !m_stopping;
        const bool large = requestBytes + answer.bodySize() >= kLargeExchangeBytes;
        const bool written = co_await respond(connection, entry, std::move(answer), keepAlive);
        // The answer is freed now. Trimmed before the next request is read: the
        // next page, built on another worker, would otherwise find this one
        // still held in its arena.
        if (large) returnFreeMemory();
        co_return written && keepAlive;
    }

    net::awaitable<ApiResponse> answerOnWorker(ApiRequest call, std::string loggedPath) {
        std::string failure;
        ApiResponse answer = m_api.handle(call, &failure);
        if (!failure.empty()) m_log("internal failure on " + call.method + ' ' + loggedPath + ": " + loggable(failure));
        co_return answer;
    }

    // Writes the answer and logs the request; false when it could not be
    // written. An answer of one piece leaves whole in one write; one of many
    // (a pull's page) its head, then its pieces as they are.
    net::awaitable<bool> respond(Connection& connection, const RequestEntry& entry, ApiResponse answer, bool keepAlive) {
        const std::size_t size = answer.bodySize();
        http::response<http::string_body> response{http::status(answer.status), 11};
        response.set(http::field::content_type, "application/json");
        if (answer.retryAfter) response.set(http::field::retry_after, std::to_string(*answer.retryAfter));
        response.keep_alive(keepAlive);
        response.content_length(size);
        beast::error_code ec;
        beast::get_lowest_layer(connection.stream).expires_after(kWriteTimeout);
        if (answer.body.size() == 1) {
            response.body() = std::move(answer.body.front());
            co_await http::async_write(connection.stream, response, kAwait(ec));
        } else {
            http::response_serializer<http::string_body> head(response);
            co_await http::async_write_header(connection.stream, head, kAwait(ec));
            std::vector<net::const_buffer> pieces;
            for (const std::string& piece : answer.body) pieces.push_back(net::buffer(piece));
            if (!ec) co_await net::async_write(connection.stream, pieces, kAwait(ec));
        }
        m_log(entry.line(answer.status, size, ec ? "not delivered: " + ec.message() : std::string()));
        co_return !ec;
    }

    // A request that could not be read: answered when it can be; the connection ends.
    net::awaitable<bool> unreadable(Connection& connection, const RequestEntry& entry, const beast::error_code& failure) {
        if (const int status = refusalFor(failure)) co_return co_await refuse(connection, entry, status);
        m_log(entry.line(0, 0, failure == beast::error::timeout ? "timed out" : "incomplete: " + failure.message()));
        co_return false;
    }

    // Answers with the refusal and ends the connection without reading what
    // is left of the request; false.
    net::awaitable<bool> refuse(Connection& connection, const RequestEntry& entry, int status) {
        co_await respond(connection, entry, SyncApi::refusal(status, reasonFor(status)), false);
        beast::tcp_stream& socket = beast::get_lowest_layer(connection.stream);
        beast::error_code ec;
        socket.socket().shutdown(tcp::socket::shutdown_send, ec);
        socket.expires_after(kLingerTimeout);
        std::array<char, 16384> discarded;
        while (!ec) co_await socket.async_read_some(net::buffer(discarded), kAwait(ec));
        co_return false;
    }

    SyncApi& m_api;
    const HttpsOptions m_options;
    const LogSink m_log;
    net::io_context m_io{kIoThreads};
    ssl::context m_tls{ssl::context::tls_server};
    tcp::acceptor m_acceptor{net::make_strand(m_io)};
    net::thread_pool m_workers;

    std::mutex m_mutex;
    std::condition_variable m_served;
    bool m_serving = false;
    std::atomic<bool> m_stopping = false;

    std::mutex m_connectionsMutex;
    std::unordered_map<const Connection*, std::weak_ptr<Connection>> m_connections;
    std::unordered_map<std::string, std::size_t> m_openByAddress;
    std::unordered_set<std::string> m_turnedAway;  // at the cap, and said so
};

HttpsServer::HttpsServer(SyncApi& api, HttpsOptions options, LogSink log)
    : m_impl(std::make_unique<Impl>(api, std::move(options), std::move(log))) {}

HttpsServer::~HttpsServer() = default;

int HttpsServer::bind() { return m_impl->bind(); }

void HttpsServer::serve() { m_impl->serve(); }

void HttpsServer::stop() { m_impl->stop(); }

}  // namespace lumo::server
