#include "net/http_client.h"
#include "domain/messages.h"

#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace lumo {

namespace {

struct ReplyDeleter {
    // deleteLater: the reply may still be inside its own finished signal.
    void operator()(QNetworkReply* reply) const {
        reply->abort();
        reply->deleteLater();
    }
};

QNetworkProxy proxyFrom(QString text) {
    text = text.trimmed();
    for (const QLatin1StringView scheme : {QLatin1StringView("http://"), QLatin1StringView("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text.remove(0, scheme.size());
            break;
        }
    }
    if (text.isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    // The text is not repeated: it may hold the proxy's password.
    if (!url.isValid() || url.host().isEmpty()) throw FormatError(messages::proxyInvalid());
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(8080)), url.userName(), url.password());
}

bool isTransportFailure(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

QString decodeStrictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw FormatError(messages::responseNotUtf8());
    return text;
}

}  // namespace

QList<QSslCertificate> readPemCertificates(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QSslCertificate::fromDevice(&file, QSsl::Pem);
}

QList<QSslCertificate> caCertificatesFromEnvironment() {
    const QString path = qEnvironmentVariable("VELMORA_CA_CERTS");
    if (path.isEmpty()) return {};
    const QList<QSslCertificate> certificates = readPemCertificates(path);
    if (certificates.isEmpty()) throw IoError(messages::caCertificatesUnreadable(path));
    return certificates;
}

HttpClient::HttpClient(HttpOptions options)
    : m_stepLimit(options.stepLimit), m_extraCaCertificates(std::move(options.extraCaCertificates)) {
    m_manager.setProxy(proxyFrom(options.proxy));
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<HttpReply> HttpClient::send(QByteArray method, QString url, HttpHeaders headers,
                                        std::optional<QByteArray> body) {
    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw FormatError(messages::urlInvalid(url));

    QNetworkRequest request(target);
    for (const auto& [name, value] : headers) {
        if (body && name.compare("content-type", Qt::CaseInsensitive) == 0) continue;
        request.setRawHeader(name, value);
    }
    if (body) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
    if (!m_extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraCaCertificates);
        request.setSslConfiguration(tls);
    }

    const std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        m_manager.sendCustomRequest(request, method, body.value_or(QByteArray())));
    // One limit per step: connecting and sending, waiting for the answer's
    // head, reading the body.
    QTimer step;
    step.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&step, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &step, [&step] { step.start(); });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &step, [&step] { step.start(); });
    step.start(m_stepLimit);

    co_await qCoro(reply.get()).waitForFinished();
    step.stop();
    if (timedOut) throw HttpTimeoutError(messages::requestTimedOut());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error status is an answer; a failed connection, TLS, proxy or
    // transfer (also one cut off after the head) is not.
    if (!status.isValid() || isTransportFailure(reply->error())) throw HttpNetworkError(reply->errorString());
    co_return HttpReply{status.toInt(), decodeStrictUtf8(reply->readAll())};
}

}  // namespace lumo
