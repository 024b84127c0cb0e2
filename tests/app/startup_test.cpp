/*
 * Checks the startup helpers: how command-line arguments pick a file to open and a project id, how
 * the data folder follows VELMORA_DATA_DIR, and what createVelmoraApp builds inside a data folder.
 * The app test also follows the ThemeController singleton, which points at the app's controller
 * while the app lives and is null once it is gone, and how a stored theme string, or a settings
 * file that is not JSON, maps to a ThemeMode.
 */
#include "app/startup.h"
#include "domain/file_io.h"
#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;

TEST(StartupTest, CommandLineNamesAFileAndOrAProject) {
    QTemporaryDir dir;
    const QString file = dir.filePath("doc.xlf");
    QFile(file).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath("missing.xlf");
    struct Case {
        QStringList args;
        std::optional<QString> path;
        std::optional<QString> project;
    };
    // A blank --project value is skipped in favour of a later one, and the value is trimmed (" p "
    // gives "p"). A path that is missing or is a folder gives no path, while an existing file
    // comes back absolute. An empty --project= gives no project.
    const std::vector<Case> cases = {
        {{}, std::nullopt, std::nullopt},
        {{"--project=abc"}, std::nullopt, "abc"},
        {{"--project=   ", "--project=x"}, std::nullopt, "x"},
        {{missing, "--project=p"}, std::nullopt, "p"},
        {{file, "--project= p "}, QFileInfo(file).absoluteFilePath(), "p"},
        {{dir.path()}, std::nullopt, std::nullopt},  // a folder is not a file to open
        {{"--project="}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveInitialPath(c.args), c.path) << c.args.join(' ').toStdString();
        EXPECT_EQ(resolveInitialProjectId(c.args), c.project) << c.args.join(' ').toStdString();
    }
}

TEST(StartupTest, DataFolderFollowsTheEnvironment) {
    QTemporaryDir dir;
    // The variable is set for this process only, so defaultDataFolder reads it directly and
    // returns it made absolute.
    qputenv("VELMORA_DATA_DIR", dir.path().toUtf8());
    EXPECT_EQ(defaultDataFolder(), QDir(dir.path()).absolutePath());
    // An empty value counts as unset, so the folder falls back to a default one ending in
    // /velmora.
    qputenv("VELMORA_DATA_DIR", "");
    EXPECT_TRUE(defaultDataFolder().endsWith("/velmora"));
    qunsetenv("VELMORA_DATA_DIR");
}

TEST(StartupTest, AppHoldsTheDataFoldersStoresAndTheStoredTheme) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("velmora");
    {
        // Creating the app makes both databases in the given folder even when the folder did not
        // exist before.
        const VelmoraApp app = createVelmoraApp({"--project=p1"}, folder);
        EXPECT_EQ(app.initialProjectId, "p1");
        EXPECT_FALSE(app.initialPath);
        EXPECT_EQ(app.memory->count(), 0);
        EXPECT_TRUE(QFile::exists(folder + "/tm.db"));
        EXPECT_TRUE(QFile::exists(folder + "/terms.db"));
        ASSERT_EQ(ThemeController::instance(), app.theme.get());
        EXPECT_EQ(app.theme->mode(), ThemeMode::system);

        // Counts changed signals: the toggle emits one and the select of the mode already current
        // emits none, so told ends at 1. The toggle also persists the mode, which SettingsStore
        // reads back as "dark".
        int told = 0;
        QObject::connect(app.theme.get(), &ThemeController::changed, [&] { ++told; });
        app.theme->toggle(false);  // light shown: dark
        app.theme->select(ThemeMode::dark);  // already current: nothing happens
        EXPECT_EQ(told, 1);
        EXPECT_EQ(SettingsStore(folder).load().themeMode, "dark");
    }
    // Once the app goes out of scope the controller is unregistered and instance() returns null.
    EXPECT_EQ(ThemeController::instance(), nullptr);

    struct Case {
        QString stored;
        ThemeMode mode;
    };
    // Stored mode strings are matched case by case: "Dark" is not "dark" and falls back to system.
    for (const Case& c : {Case{"light", ThemeMode::light}, Case{"Dark", ThemeMode::system}, Case{"dark", ThemeMode::dark}}) {
        AppSettings settings;
        settings.themeMode = c.stored;
        SettingsStore(folder).save(settings);
        EXPECT_EQ(ThemeController::load(folder)->mode(), c.mode) << c.stored.toStdString();
    }
    // A settings file that is not JSON also loads as the system mode.
    writeFileFlushed(folder + "/settings.json", "{ not json");
    EXPECT_EQ(ThemeController::load(folder)->mode(), ThemeMode::system);
}
