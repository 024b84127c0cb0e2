#pragma once
// The user's preferences: editor font size, display switches, theme, OCR
// language, sync server, AI service and per-format import options. A plain
// value; copy it and change the fields you need.

#include <QString>
#include <map>
#include <span>
#include <nlohmann/json.hpp>

namespace lumo {

// A local OpenAI-compatible chat-completions server.
QString defaultAiBaseUrl();
QString defaultAiModel();

// An import or merge option of one format, with its default.
struct FilterOptionDefault {
    const char* format;  // "docx", "pdf", "pptx", "xlsx"
    const char* option;
    bool value;
};
// Every option a format has, grouped by format in the order the settings show them.
std::span<const FilterOptionDefault> filterOptionDefaults();

struct AppSettings {
    using Json = nlohmann::ordered_json;

    double editorFontSize = 13;
    bool showTags = true;
    bool showTmPanel = true;
    // A segment confirmed as translated, reviewed or approved is written to the memory.
    bool memoryOnConfirm = true;
    QString themeMode = QStringLiteral("system");  // "system", "light" or "dark"
    QString ocrLanguage = QStringLiteral("eng");
    // Empty until the translator names a server: no sync without one.
    QString serverUrl;
    // A PEM file of certificate authorities the sync service trusts besides
    // the system's (as VELMORA_CA_CERTS does); empty for none.
    QString syncCaFile;
    QString aiBaseUrl = defaultAiBaseUrl();
    QString aiModel = defaultAiModel();
    QString aiProxy;  // host:port, empty for none
    // Format key ("docx", "pdf", "xlsx") to a JSON object of the options the
    // user changed; options not held here have their defaults (filterOption).
    std::map<QString, Json> filterSettings;

    // An import option's value: the stored one when it is a boolean, else the
    // default of its format (false for options nobody defined).
    bool filterOption(const QString& format, const QString& option) const;
    void setFilterOption(const QString& format, const QString& option, bool value);

    // The settings object: twelve keys in a fixed order, the font size as a real.
    Json toJson() const;
    // Reads an object written by toJson. Absent or null keys take their
    // defaults; a present value of the wrong JSON type raises FormatError.
    // A stored loopback address, or the server earlier builds named by
    // default (nobody answers there), reads as no server.
    static AppSettings fromJson(const Json& object);

    bool operator==(const AppSettings&) const = default;
};

}  // namespace lumo
