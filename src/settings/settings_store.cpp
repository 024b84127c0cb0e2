/*
 * Keeps the settings in settings.json in the data folder. load turns every failure it catches into
 * the defaults, and save writes the whole object through writeFileAtomically.
 */
#include "settings/settings_store.h"

#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/json_text.h"

#include <QDir>
#include <QFileInfo>

namespace lumo {

SettingsStore::SettingsStore(const QString& dataFolder)
    : m_path(QDir(dataFolder).filePath(QStringLiteral("settings.json"))) {}

AppSettings SettingsStore::load() const {
    // A missing file gives the defaults without attempting a read.
    if (!QFileInfo::exists(m_path)) return {};
    try {
        const QByteArray bytes = readWholeFile(m_path);
        const auto json = parseJsonText<AppSettings::Json>(std::string_view(bytes.constData(), size_t(bytes.size())));
        // A discarded parse result reads as defaults; fromJson may still raise FormatError, which
        // the catch below absorbs.
        return json.is_discarded() ? AppSettings() : AppSettings::fromJson(json);
    } catch (const LumoError&) {
        return {};
    }
}

void SettingsStore::save(const AppSettings& settings) const {
    // Invalid UTF-8 in a string is replaced instead of making dump throw.
    const std::string text = settings.toJson().dump(2, ' ', false, AppSettings::Json::error_handler_t::replace);
    writeFileAtomically(m_path, QByteArray::fromStdString(text + '\n'));
}

}  // namespace lumo
