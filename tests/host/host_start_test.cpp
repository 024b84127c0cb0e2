// The real program: its command line, the screenshot mode, a data folder that
// cannot be used, and a run under Xvfb closed as a session ending closes it.

#include "domain/file_io.h"
#include "domain/messages.h"
#include "host/host_options.h"
#include "projects/project_store.h"
#include "ui/sample_documents.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lumo {
namespace {

using test::kThreeUnits;

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun velmora(const QStringList& arguments, const QString& dataFolder = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VELMORA_SYSTEM_THEME", "light");
    if (!dataFolder.isEmpty()) env.insert("VELMORA_DATA_DIR", dataFolder);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LUMO_VELMORA_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

struct DataFolder {
    QTemporaryDir dir;
    QString data = dir.filePath("data");
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeFileFlushed(path, bytes);
        return path;
    }
    QString png(const QString& name) const { return dir.filePath(name); }
};

TEST(HostOptionsTest, ArgumentsBecomeOptions) {
    struct Case {
        QStringList arguments;
        std::function<void(const HostOptions&)> check;
    };
    const Case cases[] = {
        {{"velmora"}, [](const HostOptions& o) {
             EXPECT_FALSE(o.file);
             EXPECT_FALSE(o.screenshot);
             EXPECT_EQ(o.size, QSize(1440, 900));
             EXPECT_EQ(o.startArguments(), QStringList({QString()}));
         }},
        {{"velmora", "report.docx", "--project=p1"}, [](const HostOptions& o) {
             EXPECT_EQ(o.file, "report.docx");
             EXPECT_EQ(o.startArguments(), QStringList({"report.docx", "--project=p1"}));
         }},
        {{"velmora", "--project=   ", "--project=x"},
         [](const HostOptions& o) { EXPECT_EQ(o.projectIds, QStringList({"   ", "x"})); }},
        {{"velmora", "--screenshot", "out.png", "--size", "600x800", "--theme", "dark", "--system-theme", "light",
          "--view", "quality", "--select", "3", "--dialog", "wizard:2", "--demo"},
         [](const HostOptions& o) {
             EXPECT_EQ(o.screenshot, "out.png");
             EXPECT_EQ(o.size, QSize(600, 800));
             EXPECT_EQ(o.theme, "dark");
             EXPECT_EQ(o.systemTheme, "light");
             EXPECT_EQ(o.view, "quality");
             EXPECT_EQ(o.select, 3);
             EXPECT_EQ(o.dialog, "wizard:2");
             EXPECT_TRUE(o.demo);
             EXPECT_TRUE(o.error.isEmpty());
         }},
        {{"velmora", "--size", "wide"}, [](const HostOptions& o) { EXPECT_FALSE(o.error.isEmpty()); }},
        {{"velmora", "--theme", "blue"}, [](const HostOptions& o) { EXPECT_FALSE(o.error.isEmpty()); }},
        {{"velmora", "--select", "0"}, [](const HostOptions& o) { EXPECT_FALSE(o.error.isEmpty()); }},
        {{"velmora", "--no-such-option"}, [](const HostOptions& o) { EXPECT_FALSE(o.error.isEmpty()); }},
        {{"velmora", "--help"}, [](const HostOptions& o) { EXPECT_TRUE(o.help); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        c.check(parseHostOptions(c.arguments));
    }
}

TEST(HostStartTest, HelpListsTheOptionsAndExits) {
    const ProgramRun run = velmora({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--screenshot", "--size", "--theme", "--system-theme", "--view", "--select", "--dialog",
                               "--data-dir", "--project", "--demo"})
        EXPECT_TRUE(run.out.contains(QLatin1String(option))) << option;
    EXPECT_EQ(velmora({"--version"}).out.trimmed(), QStringLiteral("velmora ") + QStringLiteral(LUMO_VERSION_TEXT));
}

TEST(HostStartTest, ScreenshotOpensAFileAsANewProjectAndThenThatProject) {
    DataFolder f;
    const ProgramRun first = velmora({"--screenshot", f.png("file.png"), "--size", "1000x700", f.write("three.xlf", kThreeUnits)},
                              f.data);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QImage picture(f.png("file.png"));
    EXPECT_EQ(picture.size(), QSize(1000, 700));
    const auto projects = createProjectStore(f.data)->all();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].segmentCount, 3);

    const ProgramRun again = velmora({"--screenshot", f.png("project.png"), "--project=" + projects[0].id, "--select", "2",
                               "--dialog", "leave-guard"},
                              f.data);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(createProjectStore(f.data)->all().size(), 1u);
}

TEST(HostStartTest, ScreenshotRefusesWhatItCannotShow) {
    DataFolder f;
    struct Case {
        QStringList arguments;
        const char* onStderr;
    };
    const Case cases[] = {
        {{"--screenshot", f.png("a.png"), f.write("broken.xlf", "<xliff")}, "broken.xlf"},
        {{"--screenshot", f.png("b.png"), f.dir.filePath("missing.xlf")}, "missing.xlf"},
        {{"--screenshot", f.png("c.png"), "--demo", "--dialog", "no-such-dialog"}, "no-such-dialog"},
        {{"--screenshot", f.png("d.png"), "--demo", "--select", "999"}, "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = velmora(c.arguments, f.data);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.onStderr))) << run.err.toStdString();
    }
}

// A store that cannot be opened ends the start with the message on stderr and
// exit code 1 (the screenshot mode shows no message box), overwriting nothing.
TEST(HostStartTest, AnUnusableDataFolderEndsWithTheMessageAndExitCodeOne) {
    DataFolder f;
    const QString notAFolder = f.write("plain-file", "I am a file");
    const ProgramRun file = velmora({"--screenshot", f.png("x.png"), "--demo"}, notAFolder);
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_TRUE(file.err.contains(messages::startupFailed(QString()))) << file.err.toStdString();

    QDir().mkpath(f.data);
    const QByteArray damaged(4096, 'x');
    writeFileFlushed(QDir(f.data).filePath("app.db"), damaged);
    const ProgramRun db = velmora({"--screenshot", f.png("y.png"), "--demo"}, f.data);
    EXPECT_EQ(db.exitCode, 1);
    EXPECT_TRUE(db.err.contains(messages::startupFailed(QString()))) << db.err.toStdString();
    EXPECT_EQ(readWholeFile(QDir(f.data).filePath("app.db")), damaged);
    EXPECT_FALSE(QFileInfo::exists(f.png("y.png")));
}

// The real program under Xvfb: a window titled "Lumo" is mapped; a
// translation typed after moving with the keyboard, still pending, is written
// with the cursor on its segment when the session ends the program.
TEST(HostSmokeTest, RunsUnderXvfbAndWritesPendingEditsWhenEnded) {
    for (const char* tool : {"xvfb-run", "xdotool", "xwininfo"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) << tool << " is missing";
    DataFolder f;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("VELMORA_DATA_DIR", f.data);
    env.insert("VELMORA_SYSTEM_THEME", "light");
    process.setProcessEnvironment(env);
    process.start("xvfb-run", {"-a", "-s", "-screen 0 1600x1000x24", QStringLiteral(LUMO_SMOKE_SCRIPT),
                               QStringLiteral(LUMO_VELMORA_PATH), f.write("three.xlf", kThreeUnits), "Close now"});
    ASSERT_TRUE(process.waitForFinished(180000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains("mapped ")) << out.toStdString();
    EXPECT_TRUE(out.contains("exit 0")) << out.toStdString() << err.toStdString();
    const auto store = createProjectStore(f.data);
    const auto projects = store->all();
    ASSERT_EQ(projects.size(), 1u);
    const ProjectSession session = store->open(projects[0].id);
    EXPECT_EQ(session.cursor, 2);
    QStringList targets;
    for (const Segment& segment : session.document->segments()) targets << segment.targetText();
    EXPECT_EQ(targets, (QStringList{"", "", "Close now"}));
    // The window's place and the open project are kept for the next start.
    EXPECT_TRUE(QFileInfo::exists(QDir(f.data).filePath("window.ini")));
}

}  // namespace
}  // namespace lumo
