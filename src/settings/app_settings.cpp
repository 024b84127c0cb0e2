/*
 * Defines the preference defaults, the per-format import option table and the JSON round trip for
 * AppSettings. filterOption looks first in the stored per-format objects and then in the default
 * table. fromJson starts from a default-built value and overrides only keys that are present and
 * not null. It rejects wrong JSON types but drops non-object entries inside filter_settings.
 * Stored sync addresses pass through migratedServerUrl.
 */
#include "settings/app_settings.h"

#include "domain/errors.h"
#include "domain/messages.h"

namespace lumo {

QString defaultAiBaseUrl() { return QStringLiteral("http://localhost:11434/v1"); }
QString defaultAiModel() { return QStringLiteral("gpt-oss:120b"); }

namespace {

using Json = AppSettings::Json;

// The order of this table is the order filterOptionDefaults exposes.
constexpr FilterOptionDefault kOptionDefaults[] = {
    {"docx", "ignoreHeaders", true}, {"docx", "ignoreFooters", true}, {"docx", "keepDirection", false},
    {"pdf", "forceOcr", false},       {"pdf", "extractImages", false}, {"pptx", "translateNotes", true},
    {"pptx", "keepDirection", false}, {"xlsx", "allSheets", true},     {"xlsx", "keepDirection", false},
    {"xlsx", "rightToLeftSheets", false},
};

[[noreturn]] void wrongType(const char* key) {
    throw FormatError(messages::settingsFieldWrongType(QLatin1String(key)));
}

// The value under key when present and not null.
const Json* present(const Json& object, const char* key) {
    const auto it = object.find(key);
    // A JSON null counts the same as a missing key, so it takes the default.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString textField(const Json& object, const char* key, const QString& fallback) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (!value->is_string()) wrongType(key);
    // The string is read as std::string and converted with QString::fromStdString.
    return QString::fromStdString(value->get<std::string>());
}

bool boolField(const Json& object, const char* key, bool fallback) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) wrongType(key);
    return value->get<bool>();
}

// Addresses earlier builds stored without the translator choosing them: the
// local development server, and the default server no one answers at.
QString migratedServerUrl(const QString& stored) {
    // The address is trimmed before the test, so trailing spaces also survive for addresses that
    // are kept.
    const QString url = stored.trimmed();
    if (url.startsWith(QLatin1String("http://127.0.0.1")) || url.startsWith(QLatin1String("http://localhost")) ||
        url == QLatin1String("https://sync.lumo.app"))
        return QString();
    return url;
}

}  // namespace

std::span<const FilterOptionDefault> filterOptionDefaults() { return kOptionDefaults; }

bool AppSettings::filterOption(const QString& format, const QString& option) const {
    const auto it = filterSettings.find(format);
    if (it != filterSettings.end()) {
        const auto value = it->second.find(option.toStdString());
        // A stored value that is not a boolean is ignored, and the default is used instead.
        if (value != it->second.end() && value->is_boolean()) return value->get<bool>();
    }
    // Example: with nothing stored, ("docx", "ignoreHeaders") finds true in the table. An option
    // missing from the table falls through to false.
    for (const FilterOptionDefault& d : kOptionDefaults)
        if (format == QLatin1String(d.format) && option == QLatin1String(d.option)) return d.value;
    return false;
}

void AppSettings::setFilterOption(const QString& format, const QString& option, bool value) {
    // operator[] creates an empty entry for a new format, and that entry is then replaced by an
    // object.
    Json& options = filterSettings[format];
    if (!options.is_object()) options = Json::object();
    options[option.toStdString()] = value;
}

Json AppSettings::toJson() const {
    Json filters = Json::object();
    // Per-format objects are copied as stored, including options not in the default table.
    for (const auto& [format, options] : filterSettings) filters[format.toStdString()] = options;
    // The JSON type is ordered_json, so keys come out in the order they are assigned here.
    Json out;
    out["editor_font_size"] = editorFontSize;
    out["show_tags"] = showTags;
    out["show_tm_panel"] = showTmPanel;
    out["memory_on_confirm"] = memoryOnConfirm;
    out["theme_mode"] = themeMode.toStdString();
    out["ocr_language"] = ocrLanguage.toStdString();
    out["server_url"] = serverUrl.toStdString();
    out["sync_ca_file"] = syncCaFile.toStdString();
    out["ai_base_url"] = aiBaseUrl.toStdString();
    out["ai_model"] = aiModel.toStdString();
    out["ai_proxy"] = aiProxy.toStdString();
    out["filter_settings"] = std::move(filters);
    return out;
}

AppSettings AppSettings::fromJson(const Json& object) {
    if (!object.is_object()) throw FormatError(messages::settingsNotObject());
    AppSettings s;
    if (const Json* filters = present(object, "filter_settings")) {
        if (!filters->is_object()) wrongType("filter_settings");
        for (const auto& [format, options] : filters->items())
            if (options.is_object()) s.filterSettings[QString::fromStdString(format)] = options;
    }
    if (const Json* size = present(object, "editor_font_size")) {
        if (!size->is_number()) wrongType("editor_font_size");
        // Any JSON number is accepted and read as a double, so an integer 14 becomes 14.0.
        s.editorFontSize = size->get<double>();
    }
    s.showTags = boolField(object, "show_tags", true);
    s.showTmPanel = boolField(object, "show_tm_panel", true);
    s.memoryOnConfirm = boolField(object, "memory_on_confirm", true);
    // The fallback is the member's own default, because s was just built with defaults.
    s.themeMode = textField(object, "theme_mode", s.themeMode);
    s.ocrLanguage = textField(object, "ocr_language", s.ocrLanguage);
    // An absent server URL yields an empty string, which stays empty through the migration.
    s.serverUrl = migratedServerUrl(textField(object, "server_url", QString()));
    s.syncCaFile = textField(object, "sync_ca_file", QString()).trimmed();
    s.aiBaseUrl = textField(object, "ai_base_url", s.aiBaseUrl);
    s.aiModel = textField(object, "ai_model", s.aiModel);
    s.aiProxy = textField(object, "ai_proxy", s.aiProxy);
    return s;
}

}  // namespace lumo
