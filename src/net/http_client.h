#pragma once
// One HTTP exchange over Qt Network, shared by the AI and sync transports:
// each step (connecting and sending, waiting for the answer, reading the
// body) has its own time limit; redirects are not followed, so a bearer token
// never travels to a host it was not meant for.

#include "domain/errors.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace lumo {

// Request headers in the order they are set.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpReply {
    int status = 0;
    QString body;  // the whole body, decoded as UTF-8
};

// No answer could be had: refused or dropped connection, unknown host, TLS
// failure, proxy failure. message() is the network layer's own text.
LUMO_DECLARE_ERROR(HttpNetworkError, LumoError)
// A step of the exchange took longer than its limit.
LUMO_DECLARE_ERROR(HttpTimeoutError, LumoError)

struct HttpOptions {
    std::chrono::milliseconds stepLimit{30000};
    // An HTTP proxy as "host:port" (a leading "http://" or "https://" and a
    // "user:password@" part are accepted); empty for a direct connection.
    QString proxy;
    // Trusted on top of the system's certificate authorities.
    QList<QSslCertificate> extraCaCertificates;
};

// The certificates of a PEM file; none when it cannot be read or holds none.
QList<QSslCertificate> readPemCertificates(const QString& path);

// The certificate authorities of the PEM file named by VELMORA_CA_CERTS;
// none when the variable is unset or empty. Raises IoError when it names a
// file from which no certificate can be read.
QList<QSslCertificate> caCertificatesFromEnvironment();

class HttpClient {
public:
    // Raises FormatError for a proxy text without a host. Lives on, and must
    // be used from, the thread that creates it.
    explicit HttpClient(HttpOptions options);

    // Sends the request; a body goes as "application/json; charset=utf-8"
    // (replacing a Content-Type of the headers). Any status is returned.
    // Raises HttpNetworkError, HttpTimeoutError, and FormatError when the body
    // is not valid UTF-8. The reply is dropped on every way out.
    QCoro::Task<HttpReply> send(QByteArray method, QString url, HttpHeaders headers,
                                std::optional<QByteArray> body);

private:
    std::chrono::milliseconds m_stepLimit;
    QList<QSslCertificate> m_extraCaCertificates;
    QNetworkAccessManager m_manager;
};

}  // namespace lumo
