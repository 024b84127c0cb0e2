/*
 * Turns AiSettings and an AiRequest into a chat-completions call. complete checks the settings,
 * builds the endpoint, headers and JSON body, posts them through the transport, and reads the
 * first choice's message content from a 2xx reply. Every failure on that path surfaces as
 * AiException. Transport failures are wrapped in the connection-failed message, and other statuses
 * in a shortened, key-masked copy of the reply.
 */
#include "ai/ai_provider.h"

#include "domain/json_text.h"
#include "domain/messages.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace lumo {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) { return text.toStdString(); }

// The first choice's message content (see the provider's contract).
QString answerText(const QString& body) {
    // A discarded value stands for a body that did not parse.
    const Json json = parseJsonText<Json>(body.toStdString());
    if (json.is_discarded()) throw AiException(messages::aiInvalidJson());
    if (!json.is_object()) throw AiException(messages::aiUnknownStructure());
    const auto choices = json.find("choices");
    if (choices == json.end() || !choices->is_array() || choices->empty()) throw AiException(messages::aiNoChoices());
    const Json& first = choices->front();
    if (first.is_object()) {
        const auto message = first.find("message");
        if (message != first.end() && message->is_object()) {
            const auto content = message->find("content");
            if (content != message->end() && content->is_string()) {
                QString text = QString::fromStdString(content->get<std::string>());
                // Content made only of whitespace falls through to the no-text error; any other
                // content is returned with its whitespace.
                if (!text.trimmed().isEmpty()) return text;
            }
        }
    }
    throw AiException(messages::aiNoText());
}

}  // namespace

bool AiSettings::isConfigured() const { return !baseUrl.trimmed().isEmpty() && !model.trimmed().isEmpty(); }

QString AiSettings::toString() const {
    return QStringLiteral("AiSettings(") + baseUrl + QStringLiteral(", ") + model + QStringLiteral(", ") +
           (apiKey.isEmpty() ? QStringLiteral("(none)") : QStringLiteral("***")) + u')';
}

QByteArray AiRequest::toJsonBody(const AiSettings& settings) const {
    const Json body = {
        {"model", utf8(settings.model)},
        {"temperature", settings.temperature},
        {"max_tokens", settings.maxTokens},
        {"messages",
         Json::array({{{"role", "system"}, {"content", utf8(systemPrompt)}},
                      {{"role", "user"}, {"content", utf8(userPrompt)}}})},
    };
    return QByteArray::fromStdString(body.dump());
}

QString shortenForMessage(const QString& body) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QString flat = QString(body).replace(whitespace, QStringLiteral(" ")).trimmed();
    // For example, 200 characters after flattening give the first 160 plus one ellipsis, 161 in
    // all.
    if (flat.size() <= 160) return flat;
    return flat.left(160) + QChar(0x2026);
}

OpenAiCompatibleProvider::OpenAiCompatibleProvider(AiSettings settings, AiTransport& transport)
    : m_settings(std::move(settings)), m_transport(transport) {}

QString OpenAiCompatibleProvider::endpoint() const {
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    return QString(m_settings.baseUrl).remove(trailingSlashes) + QStringLiteral("/chat/completions");
}

QCoro::Task<AiCompletion> OpenAiCompatibleProvider::complete(AiRequest request) {
    // Checked before anything is built or sent, so an unconfigured provider never reaches the
    // transport.
    if (!m_settings.isConfigured()) throw AiException(messages::aiNotConfigured());
    HttpHeaders headers{{"Content-Type", "application/json"}};
    // The authorization header is sent only when a key is set.
    if (!m_settings.apiKey.isEmpty()) headers.append({"authorization", "Bearer " + m_settings.apiKey.toUtf8()});
    const QString url = endpoint();
    const QByteArray body = request.toJsonBody(m_settings);

    AiHttpResponse response;
    try {
        response = co_await m_transport.postJson(url, headers, body);
    } catch (const LumoError& e) {
        throw AiException(messages::aiConnectionFailed(e.message()));
    } catch (const std::exception& e) {
        throw AiException(messages::aiConnectionFailed(QString::fromUtf8(e.what())));
    }
    if (response.status < 200 || response.status > 299) {
        // Some services echo the credentials they refused; the key stays out
        // of every message.
        QString body = response.body;
        // Masked before shortening, so a key that crosses the 160-character cut cannot leave a
        // visible fragment.
        if (!m_settings.apiKey.isEmpty()) body.replace(m_settings.apiKey, QStringLiteral("***"));
        throw AiException(messages::aiUnsuccessful(response.status, shortenForMessage(body)));
    }
    // A 2xx reply whose body lacks usable content still raises from answerText.
    co_return AiCompletion{answerText(response.body), m_settings.model};
}

}  // namespace lumo
