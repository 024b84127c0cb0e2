#include "sync/sync_client.h"

#include "domain/json_text.h"
#include "domain/messages.h"

#include <QRegularExpression>
#include <QUrl>

namespace lumo {

namespace {

constexpr qsizetype kMinSecretLength = 8;

std::string utf8(const QString& text) { return text.toStdString(); }
QString fromJson(const SyncJson& value) { return QString::fromStdString(value.get<std::string>()); }

[[noreturn]] void wrongType(const char* key) { throw FormatError(messages::syncFieldWrongType(QLatin1String(key))); }

// The value under key, or null when absent or null.
const SyncJson* field(const SyncJson& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> optionalText(const SyncJson& object, const char* key) {
    const SyncJson* value = field(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(key);
    return fromJson(*value);
}

QString text(const SyncJson& object, const char* key, const QString& fallback = {}) {
    return optionalText(object, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const SyncJson& object, const char* key) {
    const SyncJson* value = field(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number_integer()) wrongType(key);
    return value->get<qint64>();
}

bool isTrue(const SyncJson& object, const char* key) {
    const SyncJson* value = field(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

// The objects of an array field; none when absent.
std::vector<SyncJson> objects(const SyncJson& object, const char* key) {
    const SyncJson* value = field(object, key);
    if (!value) return {};
    if (!value->is_array()) wrongType(key);
    for (const SyncJson& element : *value)
        if (!element.is_object()) wrongType(key);
    return std::vector<SyncJson>(value->begin(), value->end());
}

AccountInfo accountFrom(const SyncJson& object) {
    return {text(object, "id"), text(object, "email"), isTrue(object, "email_verified")};
}

SyncSession sessionFrom(const SyncJson& object) {
    const auto access = object.find("access");
    const auto refresh = object.find("refresh");
    if (access == object.end() || !access->is_string() || refresh == object.end() || !refresh->is_string())
        throw SyncException(messages::syncSessionIncomplete());
    const SyncJson* account = field(object, "account");
    if (account && !account->is_object()) wrongType("account");
    return {fromJson(*access), fromJson(*refresh), optionalInteger(object, "expires_in").value_or(0),
            account ? accountFrom(*account) : AccountInfo{}};
}

QByteArray body(const SyncJson& object) { return QByteArray::fromStdString(object.dump()); }

// Form encoding of a query component: space as "+", everything but letters,
// digits and "-._~" percent-encoded.
QString formEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ").replace(' ', '+'));
}

}  // namespace

AccountInfo withEmailVerified(const AccountInfo& account) {
    AccountInfo verified = account;
    verified.emailVerified = true;
    return verified;
}

SyncJson SyncChange::toJson() const {
    return {{"unit_id", utf8(unitId)},
            {"target_text", utf8(targetText)},
            {"state", utf8(state)},
            {"base_revision", baseRevision},
            {"deleted", deleted}};
}

QList<ChangeOutcome> PushResult::accepted() const {
    QList<ChangeOutcome> out;
    for (const ChangeOutcome& outcome : outcomes)
        if (outcome.accepted) out << outcome;
    return out;
}

QList<ChangeOutcome> PushResult::conflicts() const {
    QList<ChangeOutcome> out;
    for (const ChangeOutcome& outcome : outcomes)
        if (outcome.isConflict()) out << outcome;
    return out;
}

SyncClient::SyncClient(QString baseUrl, SyncTransport& transport, SessionListener listener,
                       std::optional<SyncSession> session)
    : m_baseUrl(std::move(baseUrl)),
      m_transport(transport),
      m_listener(std::move(listener)),
      m_session(std::move(session)) {}

QString SyncClient::url(const QString& path, const QList<std::pair<QString, QString>>& query) const {
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString out = QString(m_baseUrl).remove(trailingSlashes) + path;
    QStringList pairs;
    for (const auto& [key, value] : query) pairs << formEncoded(key) + u'=' + formEncoded(value);
    if (!pairs.isEmpty()) out += u'?' + pairs.join(u'&');
    return out;
}

QCoro::Task<SyncResponse> SyncClient::_send(Call call, bool authorized) {
    HttpHeaders headers{{"Content-Type", "application/json"}};
    if (authorized && m_session) headers.append({"Authorization", "Bearer " + m_session->accessToken.toUtf8()});
    const QString target = url(call.path, call.query);
    if (call.method == "GET") co_return co_await m_transport.get(target, headers);
    co_return co_await m_transport.post(target, headers, call.body);
}

QCoro::Task<SyncResponse> SyncClient::_authorized(Call call) {
    SyncResponse response = co_await _send(call, true);
    if (response.statusCode != 401) co_return response;
    co_await refresh();
    co_return co_await _send(call, true);
}

SyncStatusError SyncClient::_error(const SyncResponse& response, const Call& call) const {
    QString detail = messages::syncStatusOnly(response.statusCode);
    const SyncJson json = parseJsonText<SyncJson>(response.body.toStdString());
    if (json.is_object()) {
        const auto found = json.find("detail");
        if (found != json.end() && found->is_string()) {
            detail = fromJson(*found);
        } else if (found != json.end() && found->is_array()) {
            QStringList texts;
            for (const SyncJson& item : *found) {
                if (!item.is_object()) continue;
                const auto msg = item.find("msg");
                if (msg != item.end() && msg->is_string()) texts << fromJson(*msg);
            }
            if (!texts.isEmpty()) detail = texts.join(QStringLiteral(" \u00b7 "));
        }
    }
    // A server may quote what it refused; tokens and passphrases stay out.
    // Texts too short to be a real secret are left alone, or every message
    // would be starred through.
    QStringList secrets = call.secrets;
    if (m_session) secrets << m_session->accessToken << m_session->refreshToken;
    for (const QString& secret : secrets)
        if (secret.size() >= kMinSecretLength) detail.replace(secret, QStringLiteral("***"));
    return SyncStatusError(messages::syncRequestRefused(call.path, detail), response.statusCode);
}

SyncJson SyncClient::_payload(const SyncResponse& response, const Call& call) const {
    if (response.statusCode < 200 || response.statusCode > 299) throw _error(response, call);
    if (response.body.isEmpty()) return SyncJson::object();
    std::string error;
    const SyncJson json = parseJsonText<SyncJson>(response.body.toStdString(), &error);
    if (json.is_discarded()) throw FormatError(messages::syncAnswerNotJson(QString::fromStdString(error)));
    if (!json.is_object()) throw SyncException(messages::syncUnexpectedAnswer(call.path));
    return json;
}

void SyncClient::_setSession(std::optional<SyncSession> session) {
    m_session = std::move(session);
    if (m_listener) m_listener(m_session);
}

QCoro::Task<SyncSession> SyncClient::_auth(QString email, QString passphrase) {
    const Call call{"POST", QStringLiteral("/auth/login"), {},
                    body({{"email", utf8(email)}, {"passphrase", utf8(passphrase)}}), {passphrase}};
    const SyncResponse response = co_await _send(call, false);
    const SyncSession session = sessionFrom(_payload(response, call));
    _setSession(session);
    co_return session;
}

QCoro::Task<SyncSession> SyncClient::signIn(QString email, QString passphrase) {
    co_return co_await _auth(email, passphrase);
}

QCoro::Task<RegisterOutcome> SyncClient::registerAccount(QString email, QString passphrase) {
    const Call call{"POST", QStringLiteral("/auth/register"), {},
                    body({{"email", utf8(email)}, {"passphrase", utf8(passphrase)}}), {passphrase}};
    const SyncResponse response = co_await _send(call, false);
    const SyncJson json = _payload(response, call);
    if (isTrue(json, "verification_required")) co_return RegisterOutcome{true, text(json, "email", email)};
    _setSession(sessionFrom(json));
    co_return RegisterOutcome{false, email};
}

QCoro::Task<qint64> SyncClient::requestVerification(QString email) {
    const Call call{"POST", QStringLiteral("/auth/verify/request"), {}, body({{"email", utf8(email)}}), {}};
    const SyncResponse response = co_await _send(call, false);
    co_return optionalInteger(_payload(response, call), "expires_in").value_or(0);
}

QCoro::Task<bool> SyncClient::confirmVerification(QString code, QString email) {
    const Call call{"POST", QStringLiteral("/auth/verify/confirm"), {},
                    body({{"email", utf8(email)}, {"code", utf8(code)}}), {}};
    const SyncResponse response = co_await _send(call, false);
    const bool verified = isTrue(_payload(response, call), "verified");
    if (verified && m_session) {
        SyncSession confirmed = *m_session;
        confirmed.account = withEmailVerified(confirmed.account);
        _setSession(confirmed);
    }
    co_return verified;
}

QCoro::Task<SyncSession> SyncClient::refresh() {
    if (!m_session) throw SyncStatusError(messages::syncNotSignedIn(), 401);
    const Call call{"POST", QStringLiteral("/auth/refresh"), {}, body({{"refresh", utf8(m_session->refreshToken)}}), {}};
    const SyncResponse response = co_await _send(call, false);
    const SyncSession session = sessionFrom(_payload(response, call));
    _setSession(session);
    co_return session;
}

QCoro::Task<SyncJson> SyncClient::createProject(QString name, QString sourceLang, QString targetLang) {
    const Call call{"POST", QStringLiteral("/projects"), {},
                    body({{"name", utf8(name)}, {"source_lang", utf8(sourceLang)}, {"target_lang", utf8(targetLang)}}),
                    {}};
    const SyncResponse response = co_await _authorized(call);
    co_return _payload(response, call);
}

QCoro::Task<PushResult> SyncClient::push(QList<SyncChange> changes, QString remoteProjectId) {
    SyncJson list = SyncJson::array();
    for (const SyncChange& change : changes) list.push_back(change.toJson());
    const Call call{"POST", QStringLiteral("/sync/push"), {},
                    body({{"project_id", utf8(remoteProjectId)}, {"changes", std::move(list)}}), {}};
    const SyncResponse response = co_await _authorized(call);
    const SyncJson json = _payload(response, call);
    PushResult result;
    for (const SyncJson& item : objects(json, "results")) {
        result.outcomes << ChangeOutcome{text(item, "unit_id"),         isTrue(item, "accepted"),
                                         optionalInteger(item, "revision"), optionalInteger(item, "server_revision"),
                                         optionalText(item, "server_text"), optionalText(item, "reason")};
    }
    result.projectRevision = optionalInteger(json, "project_revision").value_or(0);
    co_return result;
}

QCoro::Task<QList<RemoteChange>> SyncClient::pull(QString remoteProjectId, qint64 sinceRevision) {
    QList<RemoteChange> changes;
    for (qint64 since = sinceRevision;;) {
        const Call call{"GET",
                        QStringLiteral("/sync/pull"),
                        {{QStringLiteral("project_id"), remoteProjectId}, {QStringLiteral("since"), QString::number(since)}},
                        {},
                        {}};
        const SyncResponse response = co_await _authorized(call);
        const SyncJson page = _payload(response, call);
        for (const SyncJson& item : objects(page, "changes")) {
            changes << RemoteChange{text(item, "unit_id"), text(item, "target_text"),
                                    text(item, "state", QStringLiteral("initial")),
                                    optionalInteger(item, "revision").value_or(0), isTrue(item, "deleted")};
        }
        if (!isTrue(page, "more")) co_return changes;
        // A page that did not move on would be asked for again and again.
        const qint64 next = optionalInteger(page, "next_since").value_or(since);
        if (next <= since) throw SyncException(messages::syncUnexpectedAnswer(call.path));
        since = next;
    }
}

void SyncClient::signOut() { _setSession(std::nullopt); }

}  // namespace lumo
