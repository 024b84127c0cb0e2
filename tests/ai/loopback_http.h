#pragma once
// Real servers on 127.0.0.1 for the network tests: an HTTP(S) server that
// records every request and answers with what the test's handler says, a
// server that accepts connections and answers with fixed raw bytes (or
// nothing), a port that refuses, and a test certificate authority made with
// the openssl program.

#include "ai/event_loop_environment.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace lumo::test {

struct SeenRequest {
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (names compare without case); null when absent.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return {};
    }
    bool hasHeader(const QByteArray& name) const {
        for (const auto& entry : headers)
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
};

struct CannedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
};

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
struct TlsIdentity {
    QString caPath;  // PEM of the authority, for VELMORA_CA_CERTS
    QSslCertificate serverCertificate;
    QSslKey serverKey;
};

// Made once per test program in a folder that lives as long as the program.
inline const TlsIdentity& testTlsIdentity() {
    static const TlsIdentity identity = [] {
        static QTemporaryDir dir;
        const auto openssl = [&](const QStringList& args) {
            QProcess process;
            process.setWorkingDirectory(dir.path());
            process.start("openssl", args);
            process.waitForFinished(60000);
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        };
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        openssl(QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "3650", "-subj", "/CN=Lumo Test CA",
                            "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign,cRLSign"});
        openssl(QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
        QFile ext(dir.filePath("server.ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                 "server.pem", "-days", "3650", "-extfile", "server.ext"});
        const auto read = [&](const char* name) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        return TlsIdentity{dir.filePath("ca.pem"), QSslCertificate(read("server.pem")),
                           QSslKey(read("server.key"), QSsl::Ec)};
    }();
    return identity;
}

// Answers every request with its handler's reply, over TLS when asked.
class LoopbackHttpServer final : public QAbstractHttpServer {
public:
    using Handler = std::function<CannedReply(const SeenRequest&)>;

    explicit LoopbackHttpServer(Handler handler, bool tls = false) : m_handler(std::move(handler)), m_tls(tls) {
        if (tls) sslSetup(testTlsIdentity().serverCertificate, testTlsIdentity().serverKey);
        m_port = listen(QHostAddress::LocalHost, 0);
        EXPECT_NE(m_port, 0);
    }
    QString baseUrl() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_port);
    }
    quint16 port() const { return m_port; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    QList<SeenRequest> requests;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        SeenRequest seen;
        seen.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
        seen.url = request.url();
        seen.headers = request.headers();
        seen.body = request.body();
        requests.append(seen);
        const CannedReply reply = m_handler(seen);
        makeResponder(request, socket).write(reply.body, reply.contentType,
                                             QHttpServerResponder::StatusCode(reply.status));
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    Handler m_handler;
    bool m_tls;
    quint16 m_port = 0;
};

// Accepts connections, writes `answer` once a request has arrived (nothing
// when empty) and keeps the connection open: a server that never finishes.
class StallingServer {
public:
    explicit StallingServer(QByteArray answer = {}) : m_answer(std::move(answer)) {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (!m_answer.isEmpty() && !socket->property("answered").toBool()) {
                        socket->write(m_answer);
                        socket->setProperty("answered", true);
                    }
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QByteArray m_answer;
    QTcpServer m_server;
};

// A loopback address on which nothing listens.
inline QString refusingUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace lumo::test
