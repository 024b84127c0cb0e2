#pragma once
// The API over HTTPS: Boost.Beast on Asio with OpenSSL; TLS 1.3, and TLS
// 1.2 only with ECDHE and an AEAD cipher (AES-GCM, ChaCha20-Poly1305).
//
// Connections cost no thread: a few I/O threads carry every connection's
// TLS and HTTP, and the API's work (database, passphrase hashing) runs on a
// pool of `threads` workers, so a connection that sends nothing, or sends
// slowly, holds only its socket, and only until its deadline. One address
// may hold maxConnectionsPerAddress connections at once.
//
// A request is read as its head first, then its body:
// - a body is refused with 413 the moment it passes maxBodyBytes, whether
//   its length was declared or it comes in chunks; a declared length over
//   the limit is answered before any of the body is read, and a client that
//   asked to be told before sending (Expect: 100-continue) is told so;
// - after a refusal that leaves part of a request unread the connection is
//   closed, once the client had a moment to read the answer.
// Keep-alive: a connection waits keepAliveTimeout for its next request.
// An answer is written whole, in one go, on a socket without Nagle's delay.
//
// One log line per request (peer, method, path as sent, status, duration,
// bytes out, account id), also for a request that could not be read ("-"
// for what is not known); no query, body or header value is ever logged.

#include "sync_server/sync_api.h"

#include <chrono>
#include <memory>
#include <string>

namespace lumo::server {

struct HttpsOptions {
    std::string host = "0.0.0.0";
    int port = 8443;  // 0: any free port
    std::string certificateFile;  // PEM, the chain after the server's own certificate
    std::string keyFile;          // PEM, unencrypted
    std::size_t threads = 16;     // workers for the API's requests
    std::size_t maxBodyBytes = 32u << 20;
    // From a connection's first byte (or the end of its TLS handshake) to the
    // end of a request's head.
    std::chrono::seconds headerTimeout{10};
    // For a request's whole body, from the end of its head.
    std::chrono::seconds bodyTimeout{60};
    // Between requests on one connection.
    std::chrono::seconds keepAliveTimeout{5};
    // Connections open at once from one address (an IPv6 /64 counts as
    // one); more are closed as they come.
    std::size_t maxConnectionsPerAddress = 64;
};

class HttpsServer {
public:
    // std::runtime_error naming the file and OpenSSL's reason when the
    // certificate or key cannot be read or do not belong together.
    HttpsServer(SyncApi& api, HttpsOptions options, LogSink log);
    ~HttpsServer();

    // Binds the listening socket; the port bound. std::runtime_error when
    // the address cannot be used.
    int bind();
    // Serves until stop(); returns once the requests under way are answered.
    // Returns at once when stop() came first.
    void serve();
    // From any thread, before, during or after serve(); returns once serve()
    // has returned or can no longer start serving.
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace lumo::server
