#include "cli_runner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kMixed = QStringLiteral(LUMO_TEST_DATA "/quality/mixed.xlf");

QJsonObject parse(const CliResult& r) { return QJsonDocument::fromJson(r.out).object(); }

QString readText(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(QaVerbsTest, JsonListsOnlyResultsWithIssuesInContractOrder) {
    const CliResult r = runCli({"qa", kMixed, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray keys = r.out.left(r.out.indexOf("\"results\""));
    EXPECT_EQ(keys, "{\"segments\":4,\"errors\":1,\"warnings\":2,\"infos\":1,\"fixable\":1,");
    const QJsonArray results = parse(r)["results"].toArray();
    ASSERT_EQ(results.size(), 3);
    const QJsonObject tagged = results[0].toObject();
    EXPECT_EQ(tagged["index"].toInt(), 1);
    EXPECT_EQ(tagged["unit_id"].toString(), "u2");
    EXPECT_TRUE(tagged["mid"].isNull());
    const QJsonObject arabic = tagged["issues"].toArray()[0].toObject();
    EXPECT_EQ(arabic["code"].toString(), "arabic-letters");
    EXPECT_EQ(arabic["severity"].toString(), "warning");
    EXPECT_EQ(arabic["fix"].toString(), QStringLiteral("کتاب\u200cها، خوب؟"));
    EXPECT_EQ(results[1].toObject()["issues"].toArray()[0].toObject()["code"].toString(), "empty");
    const QJsonObject numbers = results[2].toObject()["issues"].toArray()[0].toObject();
    EXPECT_EQ(numbers["message"].toString(),
              QStringLiteral("اعداد هم\u200cخوان نیستند؛ در مقصد نیست: 2؛ در مقصد اضافه: 3."));
    EXPECT_TRUE(numbers["fix"].isNull());
}

TEST(QaVerbsTest, FixWritesFixedTargetsAndReportsTheCheckThatFollows) {
    QTemporaryDir dir;
    const QString out = dir.filePath("fixed.xlf");
    const QString report = dir.filePath("mixed-qa.md");
    const CliResult r = runCli({"qa", kMixed, "--fix", "-o", out, "--report", report, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject json = parse(r);
    EXPECT_EQ(json["fixed"].toInt(), 1);
    EXPECT_EQ(json["fixable"].toInt(), 0);
    EXPECT_EQ(json["warnings"].toInt(), 1);  // the numbers finding needs a translator

    const QString written = readText(out);
    EXPECT_TRUE(written.contains(QStringLiteral("<g id=\"1\">کتاب\u200cها</g>، خوب؟</target>")));
    EXPECT_TRUE(written.contains(QStringLiteral("<target state=\"translated\">پرونده را باز کن.</target>")));
    EXPECT_TRUE(written.contains(QStringLiteral("خطا در 3 فایل\n</target>")));

    const QString md = readText(report);
    EXPECT_TRUE(md.startsWith(QStringLiteral("# گزارش کنترل کیفیت\n\n- تاریخ: ")));
    EXPECT_TRUE(md.endsWith(QStringLiteral("## سگمنت 3\n- `empty` (error): سگمنت ترجمه نشده است.\n\n"
                                           "## سگمنت 4\n- `numbers` (warning): اعداد هم\u200cخوان نیستند؛ "
                                           "در مقصد نیست: 2؛ در مقصد اضافه: 3.\n\n")))
        << md.toStdString();
}

TEST(QaVerbsTest, TextOutputAndUsageErrors) {
    const CliResult r = runCli({"qa", kMixed});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.outText().contains(QStringLiteral("3\tu3\terror\tempty\tسگمنت ترجمه نشده است.\n")));
    EXPECT_TRUE(r.outText().endsWith("segments: 4, errors: 1, warnings: 2, infos: 1, fixable: 1\n"));

    EXPECT_EQ(runCli({"qa", kMixed, "--fix"}).exitCode, 1);  // --fix needs -o

    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.xlf"));
    bad.open(QIODevice::WriteOnly);
    bad.write("<xliff version=\"1.2\"><file");
    bad.close();
    const CliResult broken = runCli({"qa", bad.fileName()});
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(broken.errText().startsWith("error: "));
}

TEST(QaVerbsTest, TermsDbAddsTheGlossaryOfTheDocumentsLanguagePair) {
    QTemporaryDir dir;
    const QString db = dir.filePath("terms.db");
    ASSERT_EQ(runCli({"terms", "--db", db, "add", "file", "پرونده", "--source", "en", "--target", "fa"}).exitCode, 0);
    ASSERT_EQ(runCli({"terms", "--db", db, "add", "error", "اشتباه", "--source", "en", "--target", "fa",
                      "--project", "p1"}).exitCode, 0);
    ASSERT_EQ(runCli({"terms", "--db", db, "add", "save", "Speichern", "--source", "en", "--target", "de"}).exitCode,
              0);

    const CliResult all = runCli({"qa", kMixed, "--terms-db", db, "--json"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QJsonArray results = parse(all)["results"].toArray();
    ASSERT_EQ(results.size(), 3);
    // u1 keeps the glossary's word; u4 ("Error in 2 files") misses "اشتباه".
    const QJsonArray u4 = results[2].toObject()["issues"].toArray();
    EXPECT_EQ(u4[0].toObject()["code"].toString(), "glossary");
    EXPECT_EQ(u4[0].toObject()["message"].toString(), QStringLiteral("معادل اصطلاح «error» («اشتباه») در مقصد نیست."));

    const CliResult otherProject = runCli({"qa", kMixed, "--terms-db", db, "--project", "p2", "--json"});
    EXPECT_EQ(parse(otherProject)["results"].toArray()[2].toObject()["issues"].toArray().size(), 1);  // numbers only

    EXPECT_EQ(runCli({"qa", kMixed, "--terms-db", dir.filePath("missing.db")}).exitCode, 1);
}
