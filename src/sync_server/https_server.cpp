#include "sync_server/https_server.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace lumo::server {

namespace {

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
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
}

// The request's start and account, kept by the thread that serves it until
// its log line is written.
struct RequestTrace {
    std::chrono::steady_clock::time_point start{};
    std::string accountId;
};
thread_local RequestTrace t_trace;

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string reasonFor(int status) {
    switch (status) {
        case 400: return "malformed request";
        case 404: return "Not Found";
        case 413: return "request body too large";
        case 414: return "request URI too long";
        default: return "request failed";
    }
}

}  // namespace

LogSink stderrLog() {
    return [](const std::string& line) {
        static std::mutex mutex;
        std::lock_guard lock(mutex);
        std::cerr << utcNow() << ' ' << line << '\n' << std::flush;
    };
}

HttpsServer::HttpsServer(SyncApi& api, HttpsOptions options, LogSink log)
    : m_api(api), m_options(std::move(options)), m_log(std::move(log)) {
    std::string failure;
    m_server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
        try {
            loadIdentity(context, m_options.certificateFile, m_options.keyFile);
            return true;
        } catch (const std::runtime_error& e) {
            failure = e.what();
            return false;
        }
    });
    if (!m_server->is_valid()) throw std::runtime_error(failure.empty() ? "TLS could not start: " + opensslReason() : failure);

    const std::size_t threads = std::max<std::size_t>(1, m_options.threads);
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    m_server->set_payload_max_length(m_options.maxBodyBytes);
    m_server->set_keep_alive_max_count(1000);
    m_server->set_keep_alive_timeout(5);
    m_server->set_read_timeout(30);
    m_server->set_write_timeout(30);

    m_server->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_trace = {std::chrono::steady_clock::now(), {}};
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        ApiRequest call{request.method, request.path, {}, request.body, request.get_header_value("Authorization"),
                        request.remote_addr};
        for (const auto& [key, value] : request.params) call.query.emplace(key, value);
        std::string failure;
        const ApiResponse answer = m_api.handle(call, &failure);
        if (!failure.empty()) m_log("internal failure on " + request.method + ' ' + request.path + ": " + failure);
        t_trace.accountId = answer.accountId;
        response.status = answer.status;
        if (answer.retryAfter) response.set_header("Retry-After", std::to_string(*answer.retryAfter));
        response.set_content(answer.body, "application/json");
    };
    // Every path and method goes to the API, which knows its routes.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Options(".*", handler);
    // Refusals made by the HTTP layer itself get the API's shape.
    m_server->set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            response.set_content(SyncApi::refusal(response.status, reasonFor(response.status)).body, "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        std::string duration = "-";
        if (t_trace.start != std::chrono::steady_clock::time_point{})
            duration = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - t_trace.start)
                                          .count()) +
                       "ms";
        m_log(request.remote_addr + ' ' + request.method + ' ' + request.path + ' ' +
              std::to_string(response.status) + ' ' + duration + ' ' + std::to_string(response.body.size()) + "B" +
              (t_trace.accountId.empty() ? std::string() : " account=" + t_trace.accountId));
        t_trace = {};
    });
}

HttpsServer::~HttpsServer() = default;

int HttpsServer::bind() {
    if (m_options.port == 0) {
        const int port = m_server->bind_to_any_port(m_options.host);
        if (port <= 0) throw std::runtime_error("cannot listen on " + m_options.host);
        return port;
    }
    if (!m_server->bind_to_port(m_options.host, m_options.port))
        throw std::runtime_error("cannot listen on " + m_options.host + ":" + std::to_string(m_options.port) +
                                 " (in use, or not allowed)");
    return m_options.port;
}

void HttpsServer::serve() {
    m_serving = true;
    if (!m_stopping) m_server->listen_after_bind();
    m_serving = false;
}

void HttpsServer::stop() {
    m_stopping = true;
    // The listener may not be running yet, when a stop is not heard; ask
    // until serve() has returned.
    while (m_serving) {
        m_server->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace lumo::server
