/*
 * Adapts the HTTP client to the sync transport interface. get and post both go through exchange,
 * which sends the request and converts network and timeout failures into SyncException. Every
 * reply status, including error ones, comes back as a SyncResponse for the caller to judge.
 */
#include "sync/io_sync_transport.h"

#include "domain/messages.h"

namespace lumo {

IoSyncTransport::IoSyncTransport(std::chrono::milliseconds stepLimit, QList<QSslCertificate> extraCaCertificates)
    : m_client(HttpOptions{stepLimit, {}, std::move(extraCaCertificates)}) {}

QCoro::Task<SyncResponse> IoSyncTransport::exchange(QByteArray method, QString url, HttpHeaders headers,
                                                    std::optional<QByteArray> body) {
    HttpReply reply;
    try {
        // Only network and timeout errors are translated here; any other exception passes through
        // unchanged.
        reply = co_await m_client.send(method, url, headers, body);
    } catch (const HttpNetworkError& e) {
        throw SyncException(messages::networkUnavailable(e.message()));
    } catch (const HttpTimeoutError&) {
        throw SyncException(messages::syncTimedOut());
    }
    co_return SyncResponse{reply.status, reply.body};
}

QCoro::Task<SyncResponse> IoSyncTransport::get(QString url, HttpHeaders headers) {
    const QByteArray method("GET");
    const std::optional<QByteArray> none;
    // exchange takes its arguments by value, so its coroutine frame holds its own copies across
    // the suspension.
    co_return co_await exchange(method, url, headers, none);
}

QCoro::Task<SyncResponse> IoSyncTransport::post(QString url, HttpHeaders headers, QByteArray body) {
    const QByteArray method("POST");
    const std::optional<QByteArray> payload(std::move(body));
    co_return co_await exchange(method, url, headers, payload);
}

}  // namespace lumo
