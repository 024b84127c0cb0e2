/*
 * Adapts HttpClient to AiTransport: postJson sends the body as a POST payload, maps network and
 * time-out failures to AiException, and hands back status and body for any HTTP status.
 * createAiTransport fixes the options: 60-second steps, the caller's proxy and the extra
 * authorities from the environment.
 */
#include "ai/ai_transport.h"

#include "domain/messages.h"

namespace lumo {

IoSyncAiTransport::IoSyncAiTransport(HttpOptions options) : m_client(std::move(options)) {}

QCoro::Task<AiHttpResponse> IoSyncAiTransport::postJson(QString url, HttpHeaders headers, QByteArray body) {
    const QByteArray method("POST");
    const std::optional<QByteArray> payload(std::move(body));
    HttpReply reply;
    try {
        reply = co_await m_client.send(method, url, headers, payload);
    } catch (const HttpNetworkError& e) {
        throw AiException(messages::networkUnavailable(e.message()));
    } catch (const HttpTimeoutError&) {
        throw AiException(messages::aiTimedOut());
    }
    co_return AiHttpResponse{reply.status, reply.body};
}

std::unique_ptr<AiTransport> createAiTransport(const QString& proxy) {
    return std::make_unique<IoSyncAiTransport>(
        HttpOptions{IoSyncAiTransport::kStepLimit, proxy, caCertificatesFromEnvironment()});
}

}  // namespace lumo
