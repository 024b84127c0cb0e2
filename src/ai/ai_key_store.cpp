/*
 * Keeps the AI key in one file, protected with a TokenCipher. TokenStore reads the key back
 * through the cipher and a strict UTF-8 decoder, and writes or deletes the file. The free
 * functions build a fresh cipher for the data folder on each call and wrap a store around it.
 * Loading turns every LumoError into an empty key, while saving lets the error propagate.
 */
#include "ai/ai_key_store.h"

#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace lumo {

namespace {

// Strict UTF-8: malformed bytes are a damaged secret, not text to repair.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

TokenStore::TokenStore(const QString& folder, const TokenCipher& cipher)
    : m_path(QDir(folder).filePath(QStringLiteral("ai_key.txt"))), m_cipher(cipher) {}

QString TokenStore::read() const {
    if (!QFileInfo::exists(m_path)) return {};
    QString text;
    try {
        // A read error counts as a missing file rather than being raised.
        text = QString::fromUtf8(readWholeFile(m_path)).trimmed();
    } catch (const LumoError&) {
        return {};
    }
    if (text.isEmpty()) return {};
    if (isProtectedText(text)) {
        // nullopt when the cipher cannot open the text; that reads as no key, and so does opened
        // text that is not strict UTF-8.
        const std::optional<QByteArray> plain = unprotectText(m_cipher, text);
        if (!plain) return {};
        return decodeUtf8(*plain).value_or(QString());
    }
    // A clear-text key from an early build: protect it now. Should that fail,
    // the key is still the user's and is returned; the next read tries again.
    try {
        write(text);
    } catch (const LumoError&) {
    }
    return text;
}

void TokenStore::write(const QString& key) const {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        // A blank key with no file present changes nothing.
        if (QFileInfo::exists(m_path) && !QFile::remove(m_path))
            throw IoError(messages::fileNotDeleted(QDir::toNativeSeparators(m_path)));
        return;
    }
    writeSecretFile(m_path, protectText(m_cipher, trimmed.toUtf8()));
}

QString loadAiKey(const QString& dataFolder) {
    try {
        // A failure to create the cipher also yields "".
        const auto cipher = createTokenCipher(dataFolder);
        return TokenStore(dataFolder, *cipher).read();
    } catch (const LumoError&) {
        return {};
    }
}

void saveAiKey(const QString& dataFolder, const QString& key) {
    const auto cipher = createTokenCipher(dataFolder);
    TokenStore(dataFolder, *cipher).write(key);
}

QString aiKeyStatus(const QString& dataFolder) {
    return loadAiKey(dataFolder).isEmpty() ? messages::aiKeyNotSet() : messages::aiKeySet();
}

QString effectiveAiKey(const QString& storedKey) {
    const QString trimmed = storedKey.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    return qEnvironmentVariable("VELMORA_AI_KEY");
}

}  // namespace lumo
