#pragma once
// The chat-completions side of AI suggestions: the settings of one provider,
// the request, the transport seam and the OpenAI-style provider.

#include "net/http_client.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lumo {

struct AiSettings {
    QString baseUrl;  // the API root, e.g. ending in "/v1"
    QString model;
    QString apiKey;   // may be empty; never part of any text this program makes
    double temperature = 0.2;
    int maxTokens = 1024;

    // The trimmed base URL and the trimmed model are both set.
    bool isConfigured() const;
    // "AiSettings(<base URL>, <model>, ***)", or "(none)" in place of the
    // stars when there is no key.
    QString toString() const;
};

struct AiRequest {
    QString systemPrompt;
    QString userPrompt;
    // {"model","temperature","max_tokens","messages":[system, user]} as UTF-8.
    QByteArray toJsonBody(const AiSettings& settings) const;
};

struct AiCompletion {
    QString text;   // the answer's content, untrimmed
    QString model;  // the model of the settings
};

struct AiHttpResponse {
    int status = 0;
    QString body;
};

class AiTransport {
public:
    virtual ~AiTransport() = default;
    // POSTs the JSON body. Raises AiException for network failures and time-outs.
    virtual QCoro::Task<AiHttpResponse> postJson(QString url, HttpHeaders headers, QByteArray body) = 0;
};

class AiProvider {
public:
    virtual ~AiProvider() = default;
    virtual bool isConfigured() const = 0;
    // Raises AiException with the user's message for every failure.
    virtual QCoro::Task<AiCompletion> complete(AiRequest request) = 0;
};

class OpenAiCompatibleProvider final : public AiProvider {
public:
    // The transport must outlive the provider.
    OpenAiCompatibleProvider(AiSettings settings, AiTransport& transport);

    bool isConfigured() const override { return m_settings.isConfigured(); }
    QCoro::Task<AiCompletion> complete(AiRequest request) override;

    // The base URL without trailing slashes, then "/chat/completions".
    QString endpoint() const;

private:
    AiSettings m_settings;
    AiTransport& m_transport;
};

// Whitespace runs made single spaces, trimmed, and cut to 160 characters
// followed by "…" when longer.
QString shortenForMessage(const QString& body);

}  // namespace lumo
