#include "domain/file_io.h"
#include "scripted_file_gateway.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using lumo::test::ScriptedFileGateway;

namespace {
const QByteArray kDoc =
    "<xliff version=\"1.2\"><file source-language=\"en\"><body><trans-unit id=\"a\"><source>A</source></trans-unit>"
    "</body></file></xliff>";
}

TEST(FileGatewayTest, XliffSaveAsksOnlyWithoutAPathOrWhenForced) {
    QTemporaryDir dir;
    const QString opened = dir.filePath("in.xlf");
    writeFileFlushed(opened, kDoc);
    ScriptedFileGateway gateway;
    gateway.setCurrentPath(opened);

    auto doc = XliffCodec::import(readWholeFile(opened), QStringLiteral("in.xlf"));
    doc->segments()[0].replaceTarget({makeText(QStringLiteral("الف"))});
    EXPECT_EQ(gateway.save(*doc, doc->changedSegments(), false, "x.xlf"), opened);
    EXPECT_TRUE(gateway.asked.empty());
    EXPECT_TRUE(QFile::exists(opened + ".bak"));

    const QString other = dir.filePath("other.xlf");
    gateway.answers = {QString(), other};
    EXPECT_EQ(gateway.save(*doc, doc->changedSegments(), true, "in.xlf"), std::nullopt);  // cancelled
    EXPECT_EQ(gateway.currentPath(), opened);
    EXPECT_EQ(gateway.save(*doc, doc->changedSegments(), true, "in.xlf"), other);
    EXPECT_EQ(gateway.currentPath(), other);
    EXPECT_EQ(gateway.asked.back().extensions, QStringList({"xliff", "xlf", "sdlxliff"}));
    EXPECT_EQ(gateway.asked.back().label, "XLIFF");
}

TEST(FileGatewayTest, BinarySaveFiltersByTheSuggestedExtensionAndLeavesThePathAlone) {
    QTemporaryDir dir;
    ScriptedFileGateway gateway;
    gateway.answers = {dir.filePath("r.md")};
    EXPECT_EQ(gateway.saveBinary("# report", "report-qa.md"), dir.filePath("r.md"));
    EXPECT_EQ(gateway.asked.back().label, "MD");
    EXPECT_EQ(gateway.asked.back().extensions, QStringList({"md"}));
    EXPECT_EQ(readWholeFile(dir.filePath("r.md")), "# report");
    EXPECT_FALSE(gateway.currentPath().has_value());

    gateway.answers = {dir.filePath("r.md")};
    const auto opened = gateway.openBinary({"md", "txt"}, "Text");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->name, "r.md");
    EXPECT_EQ(opened->bytes, "# report");
    EXPECT_FALSE(gateway.openBinary({"md"}, "Text").has_value());  // no answer: cancelled
}

TEST(FileGatewayTest, AnExportAsksOnceThenWritesWhereItWentUnlessForced) {
    QTemporaryDir dir;
    ScriptedFileGateway gateway;
    const QString first = dir.filePath("report-fa.docx");
    gateway.answers = {QString(), first};
    EXPECT_EQ(gateway.exportBinary("v0", "report.docx", false), std::nullopt);  // cancelled: nothing known yet
    EXPECT_FALSE(gateway.currentPath().has_value());
    EXPECT_EQ(gateway.exportBinary("v1", "report.docx", false), first);
    EXPECT_EQ(gateway.asked.size(), 2u);

    EXPECT_EQ(gateway.exportBinary("v2", "report.docx", false), first);  // no dialog the second time
    EXPECT_EQ(gateway.asked.size(), 2u);
    EXPECT_EQ(readWholeFile(first), "v2");

    const QString other = dir.filePath("copy.docx");
    gateway.answers = {other};
    EXPECT_EQ(gateway.exportBinary("v3", "report.docx", true), other);  // save as asks again
    EXPECT_EQ(gateway.currentPath(), other);
    EXPECT_EQ(readWholeFile(first), "v2");

    // A remembered file of another kind is never overwritten by this export.
    const QString xlsx = dir.filePath("sheet.xlsx");
    gateway.answers = {xlsx};
    EXPECT_EQ(gateway.exportBinary("v4", "sheet.xlsx", false), xlsx);
    EXPECT_EQ(gateway.asked.size(), 4u);
}
