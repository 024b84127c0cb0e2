#include "cli_runner.h"
#include "domain/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Writes a fixture file into dir; shared with the glossary verbs' tests.
QString writeCliFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

namespace {

const QByteArray kTmx =
    "<tmx version=\"1.4\"><header srclang=\"en\"/><body>"
    "<tu><tuv xml:lang=\"en\"><seg>Open the file</seg></tuv><tuv xml:lang=\"fa\"><seg>پرونده را باز کن</seg></tuv></tu>"
    "<tu><tuv xml:lang=\"en\"><seg>Save &amp; close</seg></tuv><tuv xml:lang=\"fa\"><seg>ذخیره و بستن</seg></tuv></tu>"
    "<tu><tuv xml:lang=\"en\"><seg>lonely</seg></tuv></tu>"
    "</body></tmx>";

}  // namespace

TEST(TmVerbsTest, ImportCountSearchAndExport) {
    QTemporaryDir dir;
    const QString tmx = writeCliFixture(dir, "in.tmx", kTmx);
    CliResult r = runCli({"tm", "import", tmx, "--json"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outText(), "{\"imported\":2,\"duplicates\":0,\"skipped\":1}\n");
    EXPECT_EQ(runCli({"tm", "count"}, dir.path()).outText(), "2\n");
    EXPECT_TRUE(QFile::exists(dir.filePath("tm.db")));

    r = runCli({"tm", "search", "open the file!", "--source", "en", "--target", "fa", "--json"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = r.outText();
    EXPECT_TRUE(out.startsWith("{\"matches\":[{\"id\":\"")) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("\",\"score\":1.0,\"percent\":100,\"source\":\"Open the file\","
                                            "\"target\":\"پرونده را باز کن\",\"use_count\":0}]}\n")))
        << out.toStdString();

    const QString exported = dir.filePath("out.tmx");
    ASSERT_EQ(runCli({"tm", "export", "--source", "en", "--target", "fa", "-o", exported}, dir.path()).exitCode, 0);
    const QString other = dir.filePath("other.db");
    r = runCli({"tm", "--db", other, "import", exported, "--json"});
    EXPECT_EQ(r.outText(), "{\"imported\":2,\"duplicates\":0,\"skipped\":0}\n");
    r = runCli({"tm", "--db", other, "search", "Save & close", "--source", "en", "--target", "fa"});
    EXPECT_EQ(r.outText(), QStringLiteral("100%\tSave & close\tذخیره و بستن\n"));
}

// A file imported again adds nothing, and says so: its pairs are all duplicates.
TEST(TmVerbsTest, ImportingTheSameFileAgainReportsDuplicates) {
    QTemporaryDir dir;
    const QString tmx = writeCliFixture(dir, "in.tmx", kTmx);
    struct Case {
        QStringList flags;
        QString out;
    } cases[] = {
        {{"--json"}, "{\"imported\":2,\"duplicates\":0,\"skipped\":1}\n"},
        {{"--json"}, "{\"imported\":0,\"duplicates\":2,\"skipped\":1}\n"},
        {{}, "imported 0 new pairs, 2 already in the memory (duplicates), skipped 1 (unreadable or empty)\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = runCli(QStringList{"tm", "import", tmx} + c.flags, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.outText(), c.out);
        EXPECT_EQ(runCli({"tm", "count"}, dir.path()).outText(), "2\n");
    }
}

TEST(TmVerbsTest, SearchBatchPrintsOneTimedLinePerQuery) {
    QTemporaryDir dir;
    ASSERT_EQ(runCli({"tm", "import", writeCliFixture(dir, "in.tmx", kTmx)}, dir.path()).exitCode, 0);
    ASSERT_EQ(runCli({"tm", "add", "--source", "en", "--target", "fa", "Open the files", "پرونده‌ها را باز کن"},
                     dir.path())
                  .exitCode,
              0);
    const QString queries = writeCliFixture(dir, "q.txt", "Open the file\nnothing like it\\tat all\n\n");
    const CliResult r =
        runCli({"tm", "search-batch", queries, "--source", "en", "--target", "fa", "--limit", "1"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("{\"query\":\"Open the file\",\"micros\":")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("\"matches\":[{\"id\":")) << lines[0].toStdString();
    EXPECT_EQ(lines[0].count("\"id\""), 1);
    EXPECT_TRUE(lines[1].startsWith("{\"query\":\"nothing like it\\tat all\",\"micros\":")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("\"matches\":[]}"));
}

TEST(TmVerbsTest, RefusedInputLeavesTheMemoryAsItWas) {
    QTemporaryDir dir;
    ASSERT_EQ(runCli({"tm", "import", writeCliFixture(dir, "in.tmx", kTmx)}, dir.path()).exitCode, 0);
    QByteArray broken = kTmx;
    broken.chop(7);  // "</tmx>" and more: the document never ends
    const CliResult r = runCli({"tm", "import", writeCliFixture(dir, "broken.tmx", "<tmx><body><tu>" + broken)}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    const QString notRead = lumo::messages::tmxNotRead({}, 0, 0);
    EXPECT_TRUE(r.errText().startsWith("error: " + notRead.left(notRead.indexOf(u':') + 2)))
        << r.errText().toStdString();
    EXPECT_EQ(runCli({"tm", "count"}, dir.path()).outText(), "2\n");
    EXPECT_EQ(runCli({"tm", "search", "x"}, dir.path()).exitCode, 1);  // languages missing
}

// Texts typed in placeholder form are stored with their tags: lookups see the
// plain text, the export writes the tags as inline codes.
TEST(TmVerbsTest, AddStoresPlaceholdersAsTagsAndRefusesOnesThatCannotBeTags) {
    QTemporaryDir dir;
    const QStringList pair{"--source", "en", "--target", "fa"};
    CliResult r = runCli(QStringList{"tm", "add"} + pair +
                             QStringList{"Press [[1]]Save[[/1]] now[[2]]", QStringLiteral("[[2]]حالا [[1]]ذخیره[[/1]] را بزن")},
                         dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.errText().toStdString();
    r = runCli(QStringList{"tm", "search", "press save now"} + pair, dir.path());
    EXPECT_EQ(r.outText(), QStringLiteral("100%\tPress Save now\tحالا ذخیره را بزن\n"));
    const QString exported = dir.filePath("out.tmx");
    ASSERT_EQ(runCli({"tm", "export", "-o", exported}, dir.path()).exitCode, 0);
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString tmx = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(tmx.contains("<seg>Press <bpt i=\"1\" x=\"1\"></bpt>Save<ept i=\"1\"></ept> now<ph x=\"2\"></ph></seg>"))
        << tmx.toStdString();
    EXPECT_TRUE(tmx.contains(QStringLiteral("<seg><ph x=\"2\"></ph>حالا <bpt i=\"1\" x=\"1\"></bpt>ذخیره<ept i=\"1\"></ept> "
                                            "را بزن</seg>")));

    const struct {
        const char* source;
        const char* target;
        QString message;
    } refused[] = {
        {"[[1]]Save[[/1]]", "[[1/]]ذخیره", lumo::messages::tagKindDiffers(1)},
        {"[[1]]Save[[/1]]", "[[1]]ذخیره[[/1]] [[3/]]", lumo::messages::tagNotInSegment(3)},
        {"Save[[/1]]", "ذخیره", lumo::messages::closingTagWithoutOpening(1)},
    };
    for (const auto& c : refused) {
        r = runCli(QStringList{"tm", "add"} + pair + QStringList{QString::fromUtf8(c.source), QString::fromUtf8(c.target)},
                   dir.path());
        EXPECT_EQ(r.exitCode, 2) << c.source;
        EXPECT_EQ(r.errText(), "error: " + c.message + "\n") << c.source;
    }
    EXPECT_EQ(runCli({"tm", "count"}, dir.path()).outText(), "1\n");
}
