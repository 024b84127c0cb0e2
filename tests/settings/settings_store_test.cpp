// settings.json: every default, the exact file form, one bad field discarding
// the whole file, the server address migration, and a failed save that keeps
// the previous file.

#include "settings/settings_store.h"
#include "domain/errors.h"
#include "domain/file_io.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace lumo;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore store{dir.path()};

    void writeRaw(const QByteArray& bytes) { writeFileFlushed(store.path(), bytes); }
};

}  // namespace

TEST_F(SettingsStoreTest, MissingFileGivesEveryDefault) {
    const AppSettings s = store.load();
    EXPECT_EQ(s.editorFontSize, 13);
    EXPECT_TRUE(s.showTags);
    EXPECT_TRUE(s.showTmPanel);
    EXPECT_EQ(s.themeMode, "system");
    EXPECT_EQ(s.ocrLanguage, "eng");
    EXPECT_EQ(s.serverUrl, "");  // no sync until the translator names a server
    EXPECT_EQ(s.syncCaFile, "");
    EXPECT_EQ(s.aiBaseUrl, "http://localhost:11434/v1");
    EXPECT_EQ(s.aiModel, "gpt-oss:120b");
    EXPECT_EQ(s.aiProxy, "");
    EXPECT_TRUE(s.filterSettings.empty());
    EXPECT_FALSE(QFileInfo::exists(store.path()));
}

TEST_F(SettingsStoreTest, SavedFileHasTheTwelveKeysInOrderWithTheSizeAsAReal) {
    AppSettings s;
    s.setFilterOption("pdf", "forceOcr", true);
    store.save(s);
    const std::string expected = R"({
  "editor_font_size": 13.0,
  "show_tags": true,
  "show_tm_panel": true,
  "memory_on_confirm": true,
  "theme_mode": "system",
  "ocr_language": "eng",
  "server_url": "",
  "sync_ca_file": "",
  "ai_base_url": "http://localhost:11434/v1",
  "ai_model": "gpt-oss:120b",
  "ai_proxy": "",
  "filter_settings": {
    "pdf": {
      "forceOcr": true
    }
  }
}
)";
    EXPECT_EQ(readWholeFile(store.path()).toStdString(), expected);
}

TEST_F(SettingsStoreTest, EveryFieldSurvivesSaveAndLoad) {
    AppSettings s;
    s.editorFontSize = 22;
    s.showTags = false;
    s.showTmPanel = false;
    s.memoryOnConfirm = false;
    s.themeMode = "dark";
    s.ocrLanguage = "fas";
    s.serverUrl = "https://sync.example.org";
    s.syncCaFile = "/etc/velmora/company-ca.pem";
    s.aiBaseUrl = "https://ai.example.org/v1";
    s.aiModel = "small-model";
    s.aiProxy = "127.0.0.1:10809";
    s.setFilterOption("docx", "ignoreHeaders", false);
    s.setFilterOption("xlsx", "allSheets", false);
    store.save(s);
    const AppSettings back = store.load();
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.editorFontSize, 22);  // kept even beyond what the slider offers
}

TEST_F(SettingsStoreTest, ImportOptionsFallBackToTheirFormatDefaults) {
    AppSettings s;
    EXPECT_TRUE(s.filterOption("docx", "ignoreHeaders"));
    EXPECT_TRUE(s.filterOption("docx", "ignoreFooters"));
    EXPECT_FALSE(s.filterOption("pdf", "forceOcr"));
    EXPECT_FALSE(s.filterOption("pdf", "extractImages"));
    EXPECT_TRUE(s.filterOption("xlsx", "allSheets"));
    EXPECT_TRUE(s.filterOption("pptx", "translateNotes"));
    for (const char* format : {"docx", "pptx", "xlsx"}) EXPECT_FALSE(s.filterOption(format, "keepDirection")) << format;
    EXPECT_FALSE(s.filterOption("xlsx", "rightToLeftSheets"));
    s.setFilterOption("docx", "ignoreFooters", false);
    EXPECT_FALSE(s.filterOption("docx", "ignoreFooters"));
    EXPECT_TRUE(s.filterOption("docx", "ignoreHeaders"));
    EXPECT_EQ(s.toJson()["filter_settings"].dump(), R"({"docx":{"ignoreFooters":false}})");
}

TEST_F(SettingsStoreTest, OneBadFieldDiscardsTheWholeFile) {
    // Each file sets a valid dark theme next to one fault; none of it may survive.
    const char* cases[] = {
        R"({"theme_mode":"dark","editor_font_size":"13"})",
        R"({"theme_mode":"dark","show_tags":1})",
        R"({"theme_mode":"dark","show_tm_panel":"true"})",
        R"({"theme_mode":"dark","ocr_language":5})",
        R"({"theme_mode":"dark","server_url":["https://a"]})",
        R"({"theme_mode":"dark","sync_ca_file":true})",
        R"({"theme_mode":"dark","ai_model":false})",
        R"({"theme_mode":"dark","filter_settings":[]})",
        R"({"theme_mode":"dark",)",
        R"(["theme_mode","dark"])",
        "{\"theme_mode\":\"dark\",\"ai_proxy\":\"\xff\xfe\"}",
        "",
    };
    for (const char* text : cases) {
        writeRaw(QByteArray(text));
        EXPECT_EQ(store.load(), AppSettings()) << text;
    }
}

TEST_F(SettingsStoreTest, NullsAndForeignFilterEntriesReadAsDefaults) {
    writeRaw(R"({"editor_font_size":null,"show_tags":null,"theme_mode":"light","ai_model":null,
                 "filter_settings":{"pdf":{"forceOcr":true},"docx":true,"xlsx":null},"extra":1})");
    const AppSettings s = store.load();
    EXPECT_EQ(s.editorFontSize, 13);
    EXPECT_TRUE(s.showTags);
    EXPECT_EQ(s.themeMode, "light");
    EXPECT_EQ(s.aiModel, "gpt-oss:120b");
    ASSERT_EQ(s.filterSettings.size(), 1u);
    EXPECT_TRUE(s.filterOption("pdf", "forceOcr"));
}

TEST_F(SettingsStoreTest, AFileNestedTooDeepReadsAsTheDefaults) {
    // Reading a value nested this deep would recurse once per level.
    writeRaw(R"({"theme_mode":"dark","filter_settings":{"pdf":{"odd":)" + QByteArray(200000, '[') +
             QByteArray(200000, ']') + R"(,"forceOcr":true}}})");
    EXPECT_EQ(store.load(), AppSettings());
}

TEST_F(SettingsStoreTest, LoopbackBlankOrFormerDefaultServerAddressesReadAsNoServer) {
    const struct {
        const char* stored;
        QString expected;
    } cases[] = {
        {R"({})", ""},
        {R"({"server_url":"   "})", ""},
        {R"({"server_url":"http://localhost:8080"})", ""},
        {R"({"server_url":"http://127.0.0.1:5000/api"})", ""},
        {R"({"server_url":" https://sync.lumo.app "})", ""},  // the default of earlier builds; no one answers there
        {R"({"server_url":"  https://sync.example.org/  "})", "https://sync.example.org/"},
        {R"({"server_url":"http://sync.example.org"})", "http://sync.example.org"},
        {R"({"server_url":"https://localhost:8443"})", "https://localhost:8443"},
    };
    for (const auto& c : cases) {
        writeRaw(QByteArray(c.stored));
        EXPECT_EQ(store.load().serverUrl, c.expected) << c.stored;
    }
}

TEST_F(SettingsStoreTest, FailedSaveLeavesThePreviousFileIntact) {
    AppSettings first;
    first.themeMode = "dark";
    store.save(first);
    const QByteArray before = readWholeFile(store.path());
    // A folder where the temporary file must go makes the write fail.
    ASSERT_TRUE(QDir().mkpath(store.path() + ".tmp"));
    AppSettings second;
    second.themeMode = "light";
    EXPECT_THROW(store.save(second), IoError);
    EXPECT_EQ(readWholeFile(store.path()), before);
    EXPECT_EQ(store.load().themeMode, "dark");
}

TEST_F(SettingsStoreTest, SaveCreatesTheDataFolder) {
    SettingsStore nested(dir.filePath("a/b/velmora"));
    nested.save(AppSettings());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("a/b/velmora/settings.json")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a/b/velmora/settings.json.tmp")));
}
