#include "cli_runner.h"
#include "domain/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Defined in tm_verbs_test.cpp.
QString writeCliFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

namespace {

QStringList pair() { return {"--source", "en", "--target", "fa"}; }

}  // namespace

TEST(TermsVerbsTest, AddFindAndCheck) {
    QTemporaryDir dir;
    ASSERT_EQ(runCli(QStringList{"terms", "add", "file", QStringLiteral("پرونده")} + pair(), dir.path()).exitCode, 0);
    ASSERT_EQ(runCli(QStringList{"terms", "add", "server", QStringLiteral("سرور"), "--forbidden"} + pair(), dir.path())
                  .exitCode,
              0);
    CliResult r = runCli(QStringList{"terms", "find", "Open the FILE, file2 and server", "--json"} + pair(), dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outText(), QStringLiteral("{\"hits\":[{\"start\":9,\"end\":13,\"source\":\"file\",\"target\":\"پرونده\","
                                          "\"forbidden\":false},{\"start\":25,\"end\":31,\"source\":\"server\","
                                          "\"target\":\"سرور\",\"forbidden\":true}]}\n"));
    r = runCli(QStringList{"terms", "check", "Open the file", QStringLiteral("سرور را باز کن"), "--json"} + pair(),
               dir.path());
    EXPECT_EQ(r.outText(), QStringLiteral("{\"issues\":[{\"message\":\"اصطلاح ممنوع «سرور» در مقصد استفاده شده است.\"},"
                                          "{\"message\":\"معادل اصطلاح «file» (پرونده) در مقصد نیست.\"}]}\n"));
}

TEST(TermsVerbsTest, CsvAndTbxRoundTrips) {
    QTemporaryDir dir;
    const QByteArray csv = QStringLiteral("source,target,definition,forbidden\n"
                                          "\"R&D, <lab>\",پژوهش\u200cها,\"say \"\"hi\"\"\",1\n"
                                          "Save,ذخیره,,0\n")
                               .toUtf8();
    CliResult r = runCli(QStringList{"terms", "import-csv", writeCliFixture(dir, "in.csv", csv), "--json"} + pair(), dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outText(), "{\"imported\":2,\"skipped\":0}\n");
    const QString outCsv = dir.filePath("out.csv");
    ASSERT_EQ(runCli(QStringList{"terms", "export-csv", "-o", outCsv} + pair(), dir.path()).exitCode, 0);
    QFile exported(outCsv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(exported.readAll(), csv.trimmed());

    const QString tbx = dir.filePath("out.tbx");
    ASSERT_EQ(runCli(QStringList{"terms", "export-tbx", "-o", tbx} + pair(), dir.path()).exitCode, 0);
    const QString other = dir.filePath("other.db");
    r = runCli(QStringList{"terms", "--db", other, "import-tbx", tbx, "--json"} + pair());
    EXPECT_EQ(r.outText(), "{\"imported\":2,\"skipped\":0}\n");
    const QString again = dir.filePath("again.csv");
    ASSERT_EQ(runCli(QStringList{"terms", "--db", other, "export-csv", "-o", again} + pair()).exitCode, 0);
    QFile reexported(again);
    ASSERT_TRUE(reexported.open(QIODevice::ReadOnly));
    EXPECT_EQ(reexported.readAll(), csv.trimmed());
}

TEST(TermsVerbsTest, BrokenCsvIsRefusedWhole) {
    QTemporaryDir dir;
    const CliResult r =
        runCli(QStringList{"terms", "import-csv", writeCliFixture(dir, "bad.csv", "a,b\n\"c,d\ne,f\n")} + pair(), dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), QStringLiteral("error: فایل CSV خراب است: نقل\u200cقولی که در سطر 2 باز شده بسته نشده است؛ "
                                          "چیزی وارد نشد.\n"));
    EXPECT_EQ(runCli(QStringList{"terms", "list"} + pair(), dir.path()).outText(), "");
}

TEST(TermsVerbsTest, GlossaryFilesOverTheSizeLimitAreRefusedUnread) {
    QTemporaryDir dir;
    for (const char* verb : {"import-csv", "import-tbx"}) {
        // A sparse file: its size counts, not its content.
        const QString path = dir.filePath(QStringLiteral("huge-%1").arg(verb));
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(256) << 20) + 1));
        huge.close();
        const CliResult r = runCli(QStringList{"terms", verb, path} + pair(), dir.path());
        EXPECT_EQ(r.exitCode, 2) << verb;
        EXPECT_EQ(r.errText(), "error: " + lumo::messages::fileTooLarge(path, 256) + "\n") << verb;
    }
}
