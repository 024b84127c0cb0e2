#include "app/startup.h"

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
    qputenv("VELMORA_DATA_DIR", dir.path().toUtf8());
    EXPECT_EQ(defaultDataFolder(), QDir(dir.path()).absolutePath());
    qputenv("VELMORA_DATA_DIR", "");
    EXPECT_TRUE(defaultDataFolder().endsWith("/velmora"));
    qunsetenv("VELMORA_DATA_DIR");
}
