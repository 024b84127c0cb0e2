#include "sync/session_store.h"

#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/json_text.h"
#include "domain/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace lumo {

namespace {

using Json = nlohmann::ordered_json;

QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

QString textOr(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? text(*it) : QString();
}

std::optional<SyncSession> fromJson(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto access = object.find("access");
    const auto refresh = object.find("refresh");
    const auto account = object.find("account");
    if (access == object.end() || !access->is_string() || refresh == object.end() || !refresh->is_string() ||
        account == object.end() || !account->is_object())
        return std::nullopt;
    SyncSession s;
    s.accessToken = text(*access);
    s.refreshToken = text(*refresh);
    const auto expires = object.find("expires_in");
    if (expires != object.end() && expires->is_number_integer()) s.expiresIn = expires->get<qint64>();
    s.account.id = textOr(*account, "id");
    s.account.email = textOr(*account, "email");
    const auto verified = account->find("email_verified");
    s.account.emailVerified = verified != account->end() && verified->is_boolean() && verified->get<bool>();
    return s;
}

Json toJson(const SyncSession& s) {
    Json account;
    account["id"] = s.account.id.toStdString();
    account["email"] = s.account.email.toStdString();
    account["email_verified"] = s.account.emailVerified;
    Json out;
    out["access"] = s.accessToken.toStdString();
    out["refresh"] = s.refreshToken.toStdString();
    out["expires_in"] = s.expiresIn;
    out["account"] = std::move(account);
    return out;
}

std::optional<SyncSession> parse(const QByteArray& utf8) {
    const Json value = parseJsonText<Json>(std::string_view(utf8.constData(), size_t(utf8.size())));
    return value.is_discarded() ? std::nullopt : fromJson(value);
}

}  // namespace

JsonSessionStore::JsonSessionStore(QString path, std::unique_ptr<TokenCipher> cipher)
    : m_path(std::move(path)), m_cipher(std::move(cipher)) {}

std::optional<SyncSession> JsonSessionStore::load() {
    if (!QFileInfo::exists(m_path)) return std::nullopt;
    QString content;
    try {
        content = QString::fromUtf8(readWholeFile(m_path)).trimmed();
    } catch (const LumoError&) {
        return std::nullopt;
    }
    if (content.isEmpty()) return std::nullopt;
    if (isProtectedText(content)) {
        const std::optional<QByteArray> plain = unprotectText(*m_cipher, content);
        return plain ? parse(*plain) : std::nullopt;
    }
    // The unprotected form of early builds: seal it now. A failed rewrite is
    // not the reader's concern; the session is still good.
    const std::optional<SyncSession> session = parse(content.toUtf8());
    if (session) {
        try {
            save(*session);
        } catch (const LumoError&) {
        }
    }
    return session;
}

void JsonSessionStore::save(const SyncSession& session) {
    const std::string json = toJson(session).dump(-1, ' ', false, Json::error_handler_t::replace);
    writeSecretFile(m_path, protectText(*m_cipher, QByteArray::fromStdString(json)));
}

void JsonSessionStore::clear() {
    if (QFileInfo::exists(m_path) && !QFile::remove(m_path))
        throw IoError(messages::fileNotDeleted(QDir::toNativeSeparators(m_path)));
}

std::unique_ptr<JsonSessionStore> createSessionStore(const QString& dataFolder) {
    return std::make_unique<JsonSessionStore>(QDir(dataFolder).filePath(QStringLiteral("account.json")),
                                              createTokenCipher(dataFolder));
}

}  // namespace lumo
