/*
 * Runs the align verb on fixed English and Persian text files and checks its JSON and plain-text
 * reports, its handling of blank and malformed input, and its --tm-db import of the aligned pairs.
 * The target fixture carries a byte-order mark and Windows line breaks, so the expectations also
 * cover how input is decoded. Exit code 1 marks a missing argument, a missing file, or languages
 * given without --tm-db or the reverse.
 */
#include "cli_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSource = QStringLiteral(LUMO_TEST_DATA "/alignment/source_en.txt");
// Starts with a byte-order mark and uses Windows line breaks.
const QString kTarget = QStringLiteral(LUMO_TEST_DATA "/alignment/target_fa.txt");
const QString kBlank = QStringLiteral(LUMO_TEST_DATA "/alignment/blank.txt");
const QString kBrokenUtf8 = QStringLiteral(LUMO_TEST_DATA "/alignment/broken_utf8.txt");

}  // namespace

// Keys come out in a fixed order, which the check on the raw bytes relies on. The fourth pair
// merges two source sentences, starting at index 3, into one target, and nothing is left
// unmatched.
TEST(AlignVerbsTest, JsonPairsMergesAndAverage) {
    const CliResult r = runCli({"align", kSource, kTarget, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("{\"pairs\":[{\"source_index\":0,\"target_index\":0,\"source_count\":1,"
                                 "\"target_count\":1,\"score\":"));
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    const QJsonArray pairs = json["pairs"].toArray();
    ASSERT_EQ(pairs.size(), 4);
    EXPECT_EQ(pairs[0].toObject()["target"].toString(), QStringLiteral("نسخهٔ ۲ در سال ۲۰۱۹ منتشر شد."));
    const QJsonObject merged = pairs[3].toObject();
    EXPECT_EQ(merged["source_index"].toInt(), 3);
    EXPECT_EQ(merged["source_count"].toInt(), 2);
    EXPECT_EQ(merged["source"].toString(), "Yes. It is very fast indeed!");
    EXPECT_EQ(json["unmatched_source"].toArray().size(), 0);
    EXPECT_EQ(json["unmatched_target"].toArray().size(), 0);
    EXPECT_EQ(json["average_percent"].toInt(), 72);
    // average_percent is the last key when no import is asked for.
    EXPECT_TRUE(r.out.trimmed().endsWith("\"average_percent\":72}"));
}

TEST(AlignVerbsTest, TextOutputAndEmptyOrBrokenInput) {
    // Against a blank target, all five source sentences are unmatched and the average is 0%.
    const CliResult empty = runCli({"align", kSource, kBlank});
    ASSERT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.outText(), "pairs: 0, unmatched source: 5, unmatched target: 0, average: 0%\n");

    // Malformed UTF-8 is replaced, not refused.
    const CliResult r = runCli({"align", kBrokenUtf8, kBrokenUtf8});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each text line is the score, the source and the target, separated by tabs; the invalid byte
    // becomes U+FFFD on both sides.
    EXPECT_TRUE(r.outText().startsWith(QStringLiteral("0.88\tCaf\uFFFD ok.\tCaf\uFFFD ok.\n")));

    EXPECT_EQ(runCli({"align", kSource}).exitCode, 1);
    EXPECT_EQ(runCli({"align", kSource, kSource + ".missing"}).exitCode, 1);
}

TEST(AlignVerbsTest, TmDbReceivesTheAcceptedPairs) {
    QTemporaryDir dir;
    const QString db = dir.filePath("aligned.db");
    const CliResult r = runCli({"align", kSource, kTarget, "--tm-db", db, "--source", "en", "--target", "fa", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // imported counts the pairs written into the memory, here all four.
    EXPECT_TRUE(r.out.trimmed().endsWith("\"average_percent\":72,\"imported\":4}"));
    const CliResult count = runCli({"tm", "--db", db, "count"});
    EXPECT_EQ(count.outText(), "4\n");
    const CliResult found = runCli({"tm", "--db", db, "search", "Is it fast?", "--source", "en", "--target", "fa", "--json"});
    EXPECT_TRUE(found.outText().contains(QStringLiteral("\"target\":\"آیا سریع است؟\"")));

    EXPECT_EQ(runCli({"align", kSource, kTarget, "--tm-db", db}).exitCode, 1);  // languages are required
    // Languages without --tm-db are rejected as well.
    EXPECT_EQ(runCli({"align", kSource, kTarget, "--source", "en"}).exitCode, 1);
}
