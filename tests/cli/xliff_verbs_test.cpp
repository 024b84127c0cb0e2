#include "cli_runner.h"
#include "domain/messages.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* kDoc =
    "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"><file id=\"f\" source-language=\"en\" target-language=\"fa\"><body>"
    "<trans-unit id=\"u1\"><source>Save</source></trans-unit>"
    "<trans-unit id=\"u2\"><source><g id=\"1\">Open</g> file</source><target state=\"final\"><g id=\"1\">x</g></target></trans-unit>"
    "<trans-unit id=\"u3\"><source>Keep</source><target>نگه دار</target></trans-unit>"
    "</body></file></xliff>\n";

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

}  // namespace

TEST(XliffVerbsTest, InfoReportsCountsAndDiagnosticsAsJson) {
    QTemporaryDir dir;
    const QString in = write(dir, "in.xlf", kDoc);
    const CliResult r = runCli({"xliff", "info", in, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outText().trimmed(),
              "{\"encoding\":\"utf8\",\"has_bom\":false,\"files\":[{\"id\":\"f\",\"source_language\":\"en\","
              "\"target_language\":\"fa\",\"original\":null,\"unit_count\":3}],\"segments\":3,\"translated\":2,"
              "\"progress\":0.6666666666666666,\"states\":{\"initial\":1,\"draft\":0,\"translated\":1,\"reviewed\":0,"
              "\"approved\":1},\"diagnostics\":[]}");
}

TEST(XliffVerbsTest, ApplyWritesGoodRowsAndReportsBadOnes) {
    QTemporaryDir dir;
    const QString in = write(dir, "in.xlf", kDoc);
    const QString changes = write(dir, "changes.tsv",
                                  QStringLiteral("u1\t\tذخیره\\tکن\n"
                                                 "u2\t\t[[1]]باز[[/1]]\n"
                                                 "u9\t\tx\n"
                                                 "u3\t\t[[1]]\n"
                                                 "bad line\n")
                                      .toUtf8());
    const QString out = dir.filePath("out.xlf");
    const CliResult r = runCli({"xliff", "apply", in, changes, out});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errText(), lumo::messages::changeRowFailed(3, lumo::messages::changeRowNoSegment("u9")) + u'\n' +
                               lumo::messages::changeRowFailed(4, lumo::messages::tagNotInSegment(1)) + u'\n' +
                               lumo::messages::changeRowFailed(5, lumo::messages::changeRowFieldCount(1)) + u'\n');
    const CliResult seg = runCli({"xliff", "segments", out});
    ASSERT_EQ(seg.exitCode, 0);
    EXPECT_EQ(seg.outText(), QStringLiteral("1\tu1\t\ttranslated\tSave\tذخیره\\tکن\n"
                                            "2\tu2\t\ttranslated\t[[1]]Open[[/1]] file\t[[1]]باز[[/1]]\n"
                                            "3\tu3\t\ttranslated\tKeep\tنگه دار\n"));
}

TEST(XliffVerbsTest, ExitCodesFollowTheContract) {
    QTemporaryDir dir;
    const QString bad = write(dir, "bad.xlf", "<xliff version=\"2.0\"/>");
    struct Case {
        QStringList args;
        int code;
        QString err;
    };
    const std::vector<Case> cases = {
        {{"xliff", "info", bad}, 2, "error: " + lumo::messages::xliffVersionUnsupported("2.0") + "\n"},
        {{"xliff", "info"}, 1, ""},
        {{"nonsense"}, 1, ""},
        {{"xliff", "roundtrip", write(dir, "e.xlf", "")}, 1, ""},
        {{"xliff", "roundtrip", write(dir, "e.xlf", ""), dir.filePath("o.xlf")},
         2,
         "error: " + lumo::messages::xliffFileEmpty() + "\n"},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString();
        if (!c.err.isEmpty()) {
            EXPECT_EQ(r.errText(), c.err);
        }
    }
}

TEST(XliffVerbsTest, RoundtripKeepsUtf16AndItsMark) {
    QTemporaryDir dir;
    QByteArray utf16("\xFF\xFE");
    const QString text = QString::fromUtf8(kDoc).replace("Keep", QStringLiteral("نگهداری"));
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString in = write(dir, "in.xlf", utf16);
    const QString out = dir.filePath("out.xlf");
    ASSERT_EQ(runCli({"xliff", "roundtrip", in, out}).exitCode, 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), utf16);
}
