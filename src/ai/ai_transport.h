#pragma once
// AiTransport over Qt Network.

#include "ai/ai_provider.h"

#include <memory>

namespace lumo {

class IoSyncAiTransport final : public AiTransport {
public:
    static constexpr std::chrono::seconds kStepLimit{60};

    // See HttpOptions: each step's limit, the proxy, extra trusted authorities.
    explicit IoSyncAiTransport(HttpOptions options);

    // Raises AiException "network unavailable: <socket message>" and the
    // time-out message; any other failure (a bad URL, a body that is not
    // UTF-8) passes through as it is.
    QCoro::Task<AiHttpResponse> postJson(QString url, HttpHeaders headers, QByteArray body) override;

private:
    HttpClient m_client;
};

// The transport the editor uses: 60-second steps, the given proxy (empty for
// none) and the authorities of VELMORA_CA_CERTS. Raises FormatError for a
// proxy without a host and IoError for an unreadable VELMORA_CA_CERTS file.
std::unique_ptr<AiTransport> createAiTransport(const QString& proxy);

}  // namespace lumo
