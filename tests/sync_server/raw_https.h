#pragma once
// One TLS connection to a server under test that sends bytes exactly as the
// test writes them, for requests no well-behaved client would make (lying
// lengths, endless chunks, doubled headers), and reads answers as they come.

#include "ai/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>

namespace lumo::server::testing {

struct RawResponse {
    int status = 0;  // 0: the connection ended before a whole answer
    std::string head;
    std::string body;
};

// A TCP connection to the port on 127.0.0.1, from the given loopback
// address when one is named; -1 when it cannot be made.
inline int connectedSocket(int port, const std::string& fromAddress = {}) {
    // OpenSSL writes with write(): a server that closed must fail the write, not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Only a safety net: a server that never answers fails the test
    // instead of hanging it.
    const timeval wait{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (!fromAddress.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, fromAddress.c_str(), &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) ADD_FAILURE() << "bind failed";
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) return fd;
    ::close(fd);
    return -1;
}

// Whether a TLS handshake offering only the protocol `version` and, for TLS
// 1.2 and before, only the suites named (OpenSSL's names), from the given
// loopback address, completes. The
// client itself allows everything, however weak, so only the server decides.
inline bool handshakeCompletes(int port, int version, const std::string& suites = {},
                               const std::string& fromAddress = {}) {
    const int fd = connectedSocket(port, fromAddress);
    if (fd < 0) return false;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_min_proto_version(context, version);
    SSL_CTX_set_max_proto_version(context, version);
    if (!suites.empty()) SSL_CTX_set_cipher_list(context, suites.c_str());
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    const bool completed = SSL_connect(ssl) == 1;
    ERR_clear_error();
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(fd);
    return completed;
}

class RawHttpsConnection {
public:
    explicit RawHttpsConnection(int port, const std::string& fromAddress = {}) {
        m_socket = connectedSocket(port, fromAddress);
        if (m_socket < 0) {
            ADD_FAILURE() << "cannot connect to port " << port;
            return;
        }
        m_context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(m_context, lumo::test::testTlsIdentity().caPath.toStdString().c_str(), nullptr);
        SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
        m_ssl = SSL_new(m_context);
        SSL_set_fd(m_ssl, m_socket);
        SSL_set1_host(m_ssl, "127.0.0.1");
        if (SSL_connect(m_ssl) != 1) {
            ADD_FAILURE() << "TLS handshake failed";
            SSL_free(m_ssl);
            m_ssl = nullptr;
        }
    }
    ~RawHttpsConnection() {
        if (m_ssl) SSL_free(m_ssl);
        if (m_context) SSL_CTX_free(m_context);
        if (m_socket >= 0) ::close(m_socket);
    }
    RawHttpsConnection(const RawHttpsConnection&) = delete;
    RawHttpsConnection& operator=(const RawHttpsConnection&) = delete;

    bool connected() const { return m_ssl != nullptr; }
    // The port this end of the connection has.
    int localPort() const {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size);
        return ntohs(local.sin_port);
    }

    // False once the server has stopped taking bytes.
    bool send(std::string_view bytes) {
        while (m_ssl && !bytes.empty()) {
            const int written = SSL_write(m_ssl, bytes.data(), int(bytes.size()));
            if (written <= 0) return false;
            bytes.remove_prefix(std::size_t(written));
        }
        return m_ssl != nullptr;
    }

    // The next answer: its head and as much body as its Content-Length says.
    RawResponse receive() {
        RawResponse out;
        std::size_t headEnd;
        while ((headEnd = m_pending.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return out;
        out.head = m_pending.substr(0, headEnd + 4);
        m_pending.erase(0, headEnd + 4);
        const std::string lower = QString::fromStdString(out.head).toLower().toStdString();
        std::size_t length = 0;
        if (const std::size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 17));
        while (m_pending.size() < length)
            if (!fill()) return out;
        out.body = m_pending.substr(0, length);
        m_pending.erase(0, length);
        out.status = std::stoi(out.head.substr(9, 3));
        return out;
    }

    // True when the server ends the connection without sending anything more.
    bool closedByServer() {
        while (m_pending.empty())
            if (!fill()) return !m_timedOut;
        return false;
    }

private:
    bool fill() {
        if (!m_ssl) return false;
        char buffer[16384];
        const int read = SSL_read(m_ssl, buffer, sizeof buffer);
        if (read <= 0) {
            m_timedOut = SSL_get_error(m_ssl, read) == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK);
            ERR_clear_error();
            return false;
        }
        m_pending.append(buffer, std::size_t(read));
        return true;
    }

    int m_socket = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    std::string m_pending;
    bool m_timedOut = false;
};

}  // namespace lumo::server::testing
