#pragma once
// The API over HTTPS (cpp-httplib with OpenSSL): a pool of request threads,
// keep-alive, bodies refused with 413 once their declared length passes the
// limit (nothing over it is kept), TLS 1.2 at least. One log line per request
// (peer, method, path, status, duration, bytes out, account id); no query,
// body or header value is ever logged.

#include "sync_server/sync_api.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class SSLServer;
}

namespace lumo::server {

struct HttpsOptions {
    std::string host = "0.0.0.0";
    int port = 8443;  // 0: any free port
    std::string certificateFile;  // PEM, the chain after the server's own certificate
    std::string keyFile;          // PEM, unencrypted
    std::size_t threads = 16;
    std::size_t maxBodyBytes = 32u << 20;
};

// Lines to stderr, each after the UTC time (2026-01-31T12:00:00Z).
LogSink stderrLog();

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
    SyncApi& m_api;
    HttpsOptions m_options;
    LogSink m_log;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_serving = false;
};

}  // namespace lumo::server
