// project list | create | show | pack | unpack | delete, run as scripts run
// them: exact JSON shapes, a project carried between two data folders, and
// the exit codes of refused input.

#include "cli_runner.h"
#include "domain/messages.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

const QString kSample = QStringLiteral(LUMO_TEST_DATA "/projects/sample.xlf");

QJsonObject jsonObject(const CliResult& r) { return QJsonDocument::fromJson(r.out).object(); }

class ProjectVerbsTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QTemporaryDir away;

    CliResult run(const QStringList& args, const QTemporaryDir& data) { return runCli(args, data.path()); }

    QString createSample(const QStringList& extra = {}) {
        const CliResult r = run(QStringList{"project", "create", kSample, "--json"} + extra, home);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return jsonObject(r)["id"].toString();
    }
};

}  // namespace

TEST_F(ProjectVerbsTest, CreatePrintsTheProjectWithKeysInOrder) {
    const CliResult r = run({"project", "create", kSample, "--json"}, home);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString id = jsonObject(r)["id"].toString();
    EXPECT_EQ(r.outText().trimmed(), "{\"id\":\"" + id +
                                         "\",\"name\":\"sample\",\"file_name\":\"sample.xlf\",\"source_format\":"
                                         "\"xliff\",\"source_lang\":\"en-US\",\"target_lang\":\"fa-IR\","
                                         "\"segment_count\":6,\"translated_count\":1}");
    EXPECT_TRUE(QFile::exists(home.filePath("projects/" + id + "/project.db")));

    const CliResult show = run({"project", "show", id, "--json"}, home);
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_EQ(show.out, r.out);
    const CliResult text = run({"project", "show", id}, home);
    EXPECT_EQ(text.outText(), id + "\tsample\txliff\t1/6\tsample.xlf\n");
}

TEST_F(ProjectVerbsTest, CreateImportsEverySupportedKindOfFile) {
    const struct {
        const char* file;
        const char* format;
    } cases[] = {{"filters/report.docx", "docx"}, {"filters/deck.pptx", "pptx"}, {"filters/report.pdf", "pdf"}};
    for (const auto& c : cases) {
        const CliResult r = run({"project", "create", QStringLiteral(LUMO_TEST_DATA "/") + c.file, "--json"}, home);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(jsonObject(r)["source_format"].toString(), c.format);
        EXPECT_GT(jsonObject(r)["segment_count"].toInt(), 0);
    }
}

TEST_F(ProjectVerbsTest, ListShowsEveryProjectAndDeleteRemovesOne) {
    const QString first = createSample({"--name", "Manual"});
    const QString second = createSample();
    const CliResult list = run({"project", "list", "--json"}, home);
    ASSERT_EQ(list.exitCode, 0);
    const QJsonArray projects = QJsonDocument::fromJson(list.out).array();
    ASSERT_EQ(projects.size(), 2);
    QStringList names;
    for (const auto& p : projects) names << p.toObject()["name"].toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Manual", "sample"}));

    EXPECT_EQ(run({"project", "delete", first}, home).exitCode, 0);
    EXPECT_FALSE(QDir(home.filePath("projects/" + first)).exists());
    const CliResult after = run({"project", "list"}, home);
    EXPECT_TRUE(after.outText().startsWith(second + "\tsample\t"));
    EXPECT_EQ(after.outText().count('\n'), 1);
    EXPECT_EQ(run({"project", "list", "--json"}, away).outText().trimmed(), "[]");
}

TEST_F(ProjectVerbsTest, PackAndUnpackCarryAProjectToAnotherDataFolder) {
    const QString id = createSample({"--name", "Guide"});
    const QString package = home.filePath("guide.lumo");
    const CliResult packed = run({"project", "pack", id, "-o", package}, home);
    ASSERT_EQ(packed.exitCode, 0) << packed.err.toStdString();
    ASSERT_TRUE(QFile::exists(package));

    const CliResult unpacked = run({"project", "unpack", package, "--json"}, away);
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
    const QJsonObject p = jsonObject(unpacked);
    EXPECT_NE(p["id"].toString(), id);
    EXPECT_EQ(p["name"].toString(), "Guide");
    EXPECT_EQ(p["file_name"].toString(), "sample.xlf");
    EXPECT_EQ(p["source_lang"].toString(), "en-US");
    EXPECT_EQ(p["target_lang"].toString(), "fa-IR");
    EXPECT_EQ(p["segment_count"].toInt(), 6);
    EXPECT_EQ(p["translated_count"].toInt(), 1);
    EXPECT_EQ(QDir(away.filePath("projects")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{p["id"].toString()});
}

TEST_F(ProjectVerbsTest, RefusedInputEndsWithExitCodeTwoAndOneLine) {
    QFile junk(home.filePath("junk.lumo"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a package");
    junk.close();
    const struct {
        QStringList args;
        QString error;
    } cases[] = {
        {{"project", "show", "nope"}, "error: " + lumo::messages::projectNotFound("nope") + "\n"},
        {{"project", "delete", "nope"}, "error: " + lumo::messages::projectNotFound("nope") + "\n"},
        {{"project", "pack", "../../etc", "-o", home.filePath("x.lumo")},
         "error: " + lumo::messages::projectNotFound("../../etc") + "\n"},
        {{"project", "unpack", junk.fileName()}, "error: " + lumo::messages::notALumoPackage() + "\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = run(c.args, home);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.errText(), c.error);
        EXPECT_TRUE(r.out.isEmpty());
    }
    const CliResult broken = run({"project", "create", junk.fileName()}, home);
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(broken.errText().startsWith("error: "));
    EXPECT_EQ(QDir(home.filePath("projects")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList())
        << "a failed import leaves no project folder";
    EXPECT_EQ(run({"project"}, home).exitCode, 1);
    EXPECT_EQ(run({"project", "create"}, home).exitCode, 1);
}

// Applying a confirmed text fills the segment's repetitions while the
// project's switch is on, and only then.
TEST_F(ProjectVerbsTest, RepetitionsSwitchDecidesWhetherApplyFillsRepeatedSegments) {
    const QString xliff = home.filePath("repeated.xlf");
    QFile file(xliff);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
               "target-language=\"fa\" original=\"app\"><body>"
               "<trans-unit id=\"u1\"><source>Close</source></trans-unit>"
               "<trans-unit id=\"u2\"><source>Close</source></trans-unit>"
               "</body></file></xliff>\n");
    file.close();
    const CliResult created = run({"project", "create", xliff, "--json"}, home);
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    const QString id = jsonObject(created)["id"].toString();
    const auto applyAndCount = [&](const QString& text) {
        QFile changes(home.filePath("changes.tsv"));
        EXPECT_TRUE(changes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        changes.write(("u1\t\t" + text + "\n").toUtf8());
        changes.close();
        const CliResult applied = run({"project", "apply", id, changes.fileName()}, home);
        EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
        const CliResult found = run({"project", "find", id, text, "--in", "target", "--exact", "--json"}, home);
        EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
        return found.outText().count('\n');
    };

    EXPECT_EQ(run({"project", "repetitions", id}, home).outText(), "on\n");
    EXPECT_EQ(applyAndCount(QStringLiteral("بستن")), 2);
    EXPECT_EQ(run({"project", "repetitions", id, "off"}, home).outText(), "off\n");
    EXPECT_EQ(run({"project", "repetitions", id}, home).outText(), "off\n");
    EXPECT_EQ(applyAndCount(QStringLiteral("ببندید")), 1);
    EXPECT_EQ(run({"project", "repetitions", id, "sometimes"}, home).exitCode, 1);
}
