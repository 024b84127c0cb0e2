#pragma once
// A loopback SMTP relay for the mail tests, on a thread of its own (the
// sender blocks while it talks): EHLO, STARTTLS with the test authority's
// server pair, AUTH PLAIN and LOGIN, MAIL FROM, RCPT TO, DATA, QUIT. It
// takes one connection at a time and writes down what each one said, before
// answering, so the test reads it as soon as the sender returns.

#include "server_harness.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace lumo::server::testing {

struct SmtpPeerSettings {
    bool implicitTls = false;     // TLS from the first byte, as on smtps://
    bool offerStartTls = true;    // STARTTLS in the EHLO answer
    bool refuseStartTls = false;  // STARTTLS answered with 454
    std::string authMechanisms = "PLAIN LOGIN";  // in the EHLO answer, with or without TLS; "": no AUTH
    std::string user = "relay-user", password = "relay-secret";  // the credentials it takes
};

// What one connection said.
struct SmtpSession {
    std::vector<std::string> plainVerbs;  // commands (their first word) before TLS
    std::string authMechanism;            // "" when the client did not authenticate
    std::string user, password;           // as the client gave them
    bool authenticated = false;
    std::string mailFrom;
    std::vector<std::string> recipients;
    std::string message;  // the DATA, dot-unstuffed, lines ending in CRLF
};

class SmtpPeer {
public:
    explicit SmtpPeer(SmtpPeerSettings settings = {}) : m_settings(std::move(settings)) {
        std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test program
        const TlsFiles tls = writeTlsFiles(m_dir.path());
        m_tls = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_chain_file(m_tls, tls.certificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_tls, tls.key.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("the SMTP peer cannot load the test pair");
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the SMTP peer cannot listen");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~SmtpPeer() {
        ::shutdown(m_listener, SHUT_RDWR);  // wakes accept()
        m_thread.join();
        ::close(m_listener);
        SSL_CTX_free(m_tls);
    }

    std::string url() const {
        return (m_settings.implicitTls ? "smtps://127.0.0.1:" : "smtp://127.0.0.1:") + std::to_string(m_port);
    }
    std::vector<SmtpSession> sessions() {
        std::lock_guard lock(m_mutex);
        return m_sessions;
    }

private:
    // One client's connection: lines in and out, in plain text or TLS.
    class Line {
    public:
        explicit Line(int socket) : m_socket(socket) {}
        ~Line() {
            if (m_ssl) {
                SSL_shutdown(m_ssl);
                SSL_free(m_ssl);
            }
            ::close(m_socket);
        }
        bool startTls(SSL_CTX* context) {
            m_ssl = SSL_new(context);
            SSL_set_fd(m_ssl, m_socket);
            return SSL_accept(m_ssl) == 1;
        }
        bool tls() const { return m_ssl != nullptr; }
        void write(const std::string& text) {
            const std::string line = text + "\r\n";
            if (m_ssl) SSL_write(m_ssl, line.data(), int(line.size()));
            else ::send(m_socket, line.data(), line.size(), MSG_NOSIGNAL);
        }
        // The next line without its CRLF; none when the client is gone.
        std::optional<std::string> read() {
            for (;;) {
                if (const std::size_t end = m_buffer.find("\r\n"); end != std::string::npos) {
                    std::string line = m_buffer.substr(0, end);
                    m_buffer.erase(0, end + 2);
                    return line;
                }
                char chunk[4096];
                const long n = m_ssl ? SSL_read(m_ssl, chunk, sizeof chunk) : ::recv(m_socket, chunk, sizeof chunk, 0);
                if (n <= 0) return std::nullopt;
                m_buffer.append(chunk, std::size_t(n));
            }
        }

    private:
        int m_socket;
        SSL* m_ssl = nullptr;
        std::string m_buffer;
    };

    void acceptLoop() {
        for (;;) {
            const int socket = ::accept(m_listener, nullptr, nullptr);
            if (socket < 0) return;
            timeval limit{30, 0};  // a client that stops talking does not hold the test forever
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            Line line(socket);
            {
                std::lock_guard lock(m_mutex);
                m_sessions.emplace_back();
            }
            converse(line);
        }
    }

    // Changes this connection's record under the lock.
    template <typename F>
    void note(F&& change) {
        std::lock_guard lock(m_mutex);
        change(m_sessions.back());
    }

    static std::string decoded(const std::string& base64) {
        return QByteArray::fromBase64(QByteArray::fromStdString(base64)).toStdString();
    }

    void converse(Line& line) {
        if (m_settings.implicitTls && !line.startTls(m_tls)) return;
        line.write("220 peer.test ESMTP");
        while (const std::optional<std::string> command = line.read()) {
            const std::string verb = QString::fromStdString(command->substr(0, command->find(' '))).toUpper().toStdString();
            const std::string argument = command->size() > verb.size() ? command->substr(verb.size() + 1) : "";
            if (!line.tls()) note([&](SmtpSession& s) { s.plainVerbs.push_back(verb); });
            if (verb == "EHLO") {
                line.write("250-peer.test");
                if (m_settings.offerStartTls && !line.tls()) line.write("250-STARTTLS");
                if (!m_settings.authMechanisms.empty()) line.write("250-AUTH " + m_settings.authMechanisms);
                line.write("250 8BITMIME");
            } else if (verb == "STARTTLS") {
                if (m_settings.refuseStartTls) {
                    line.write("454 4.7.0 TLS not available");
                    continue;
                }
                line.write("220 2.0.0 go ahead");
                if (!line.startTls(m_tls)) return;
            } else if (verb == "AUTH") {
                authenticate(line, argument);
            } else if (verb == "MAIL") {
                note([&](SmtpSession& s) { s.mailFrom = argument; });
                line.write("250 2.1.0 ok");
            } else if (verb == "RCPT") {
                note([&](SmtpSession& s) { s.recipients.push_back(argument); });
                line.write("250 2.1.5 ok");
            } else if (verb == "DATA") {
                line.write("354 end with <CRLF>.<CRLF>");
                std::string message;
                for (std::optional<std::string> text = line.read(); text && *text != "."; text = line.read())
                    message += (text->rfind("..", 0) == 0 ? text->substr(1) : *text) + "\r\n";
                note([&](SmtpSession& s) { s.message = message; });
                line.write("250 2.0.0 queued");
            } else if (verb == "QUIT") {
                line.write("221 2.0.0 bye");
                return;
            } else if (verb == "RSET" || verb == "NOOP") {
                line.write("250 2.0.0 ok");
            } else {
                line.write("502 5.5.2 unknown command");
            }
        }
    }

    // AUTH PLAIN [initial] or AUTH LOGIN [user], asking for what is missing.
    void authenticate(Line& line, const std::string& argument) {
        const std::size_t space = argument.find(' ');
        const std::string mechanism = argument.substr(0, space);
        std::string initial = space == std::string::npos ? "" : argument.substr(space + 1);
        const auto ask = [&](const std::string& prompt) {
            line.write("334 " + prompt);
            return line.read().value_or("");
        };
        std::string user, password;
        if (mechanism == "PLAIN") {
            const std::string fields = decoded(initial.empty() ? ask("") : initial);  // authzid \0 user \0 password
            const std::size_t first = fields.find('\0'), second = fields.find('\0', first + 1);
            if (second != std::string::npos) {
                user = fields.substr(first + 1, second - first - 1);
                password = fields.substr(second + 1);
            }
        } else if (mechanism == "LOGIN") {
            user = decoded(initial.empty() ? ask("VXNlcm5hbWU6") : initial);
            password = decoded(ask("UGFzc3dvcmQ6"));
        } else {
            line.write("504 5.5.4 unknown mechanism");
            return;
        }
        const bool accepted = user == m_settings.user && password == m_settings.password;
        note([&](SmtpSession& s) {
            s.authMechanism = mechanism;
            s.user = user;
            s.password = password;
            s.authenticated = accepted;
        });
        line.write(accepted ? "235 2.7.0 authenticated" : "535 5.7.8 authentication credentials invalid");
    }

    SmtpPeerSettings m_settings;
    QTemporaryDir m_dir;
    SSL_CTX* m_tls = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<SmtpSession> m_sessions;
    std::thread m_thread;
};

}  // namespace lumo::server::testing
