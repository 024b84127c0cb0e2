#pragma once
// SyncTransport over Qt Network: no proxy, 30 seconds per step, and the
// system's certificate authorities plus any given (VELMORA_CA_CERTS).

#include "net/http_client.h"
#include "sync/sync_client.h"

namespace lumo {

class IoSyncTransport final : public SyncTransport {
public:
    static constexpr std::chrono::seconds kStepLimit{30};

    explicit IoSyncTransport(std::chrono::milliseconds stepLimit = kStepLimit,
                             QList<QSslCertificate> extraCaCertificates = {});

    // Raise SyncException "network unavailable: <socket message>" and the
    // time-out message; a bad URL or a body that is not UTF-8 passes through
    // as FormatError.
    QCoro::Task<SyncResponse> get(QString url, HttpHeaders headers) override;
    QCoro::Task<SyncResponse> post(QString url, HttpHeaders headers, QByteArray body) override;

private:
    QCoro::Task<SyncResponse> exchange(QByteArray method, QString url, HttpHeaders headers,
                                       std::optional<QByteArray> body);

    HttpClient m_client;
};

}  // namespace lumo
