// What velmora-cli says when it refuses input or cannot finish: every line it
// prints on stderr is Persian first, whatever subsystem the failure came from;
// a file name, a path or a library's own words may only follow the sentence.

#include "cli_serving_runner.h"
#include "filters/zip_package.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>

namespace {

// The first letter or digit of the text is a letter of the Arabic script;
// punctuation and spaces before it («, …) do not count.
bool startsWithPersianLetter(const QString& text) {
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) return c.isLetter() && c.script() == QChar::Script_Arabic;
    }
    return false;
}

class ErrorMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Every AI call goes through a proxy whose address cannot be read.
        write("data/settings.json",
              QJsonDocument(
                  QJsonObject{{"ai_base_url", "http://127.0.0.1:9/v1"}, {"ai_model", "m"}, {"ai_proxy", "bad host:80"}})
                  .toJson());
        const CliResult created = run({"project", "create", write("doc.xlf", kXliff), "--json"});
        ASSERT_EQ(created.exitCode, 0) << created.errText().toStdString();
        m_projectId = QJsonDocument::fromJson(created.out).object()["id"].toString();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
        return path(name);
    }
    CliResult run(const QStringList& args, const std::map<QString, QString>& environment = {}) {
        return runCliServing(args, path("data"), environment);
    }

    static constexpr const char* kXliff =
        R"(<xliff version="1.2"><file id="f" source-language="en" target-language="fa" original="doc">)"
        R"(<body><trans-unit id="u1"><source>Save</source></trans-unit></body></file></xliff>)";

    QTemporaryDir m_dir;
    QString m_projectId;
};

TEST_F(ErrorMessagesTest, EveryRefusalIsWordedInPersianFirst) {
    using lumo::ZipPackage;
    const QString out = path("out.xlf");
    // A regular file where a folder is needed: nothing can be written below it.
    const QString blocker = write("blocker", "a file, not a folder");
    const QString xliff = path("doc.xlf");
    const struct {
        const char* name;
        QStringList args;
        std::map<QString, QString> environment = {};
    } cases[] = {
        {"a ZIP package that is not one", {"extract", write("broken.docx", "not a zip at all"), "-o", out}},
        {"a DOCX without its document part",
         {"extract", write("empty.docx", ZipPackage::create({{"word/styles.xml", "<w:styles/>"}})), "-o", out}},
        {"a DOCX whose document part is not XML",
         {"extract", write("cut.docx", ZipPackage::create({{"word/document.xml", "<w:document><w:body>"}})), "-o",
          out}},
        {"a PPTX without slides",
         {"extract", write("deck.pptx", ZipPackage::create({{"ppt/presentation.xml", "<p/>"}})), "-o", out}},
        {"an XLSX without worksheets",
         {"extract", write("book.xlsx", ZipPackage::create({{"xl/styles.xml", "<styleSheet/>"}})), "-o", out}},
        {"a malformed TBX",
         {"terms", "import-tbx", write("bad.tbx", "<martif><text><body>"), "--source", "en", "--target", "fa"}},
        {"a malformed TMX", {"tm", "import", write("bad.tmx", "<tmx><body><tu><tuv>")}},
        {"a package whose manifest.json is not an object",
         {"project", "unpack", write("list.lumo", ZipPackage::create({{"manifest.json", "[1, 2]"}}))}},
        {"a missing project", {"project", "show", "no-such-project"}},
        {"an empty server project id", {"project", "link", m_projectId, " "}},
        {"a package that cannot be written", {"project", "pack", m_projectId, "-o", blocker + "/x.lumo"}},
        {"an XLIFF file that cannot be written", {"xliff", "roundtrip", xliff, blocker + "/out.xlf"}},
        {"an empty XLIFF file", {"xliff", "info", write("empty.xlf", "")}},
        {"XLIFF that is not well-formed", {"xliff", "info", write("open.xlf", R"(<xliff version="1.2"><file>)")}},
        {"another root element", {"xliff", "info", write("tmx.xlf", R"(<tmx version="1.4"/>)")}},
        {"another XLIFF version", {"xliff", "info", write("v2.xlf", R"(<xliff version="2.0"/>)")}},
        {"rows of a changes file that do not apply",
         {"xliff", "apply", xliff, write("changes.tsv", "u9\t\tx\nu1\t\t[[1]]\na single field\n"), out}},
        {"an invalid proxy address", {"ai", "suggest", "Hello"}},
        {"extra authorities that cannot be read",
         {"ai", "suggest", "Hello"},
         {{"VELMORA_CA_CERTS", path("missing.pem")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = run(c.args, c.environment);
        EXPECT_EQ(r.exitCode, 2);
        const QStringList lines = r.errText().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (QString line : lines) {
            if (line.startsWith(QStringLiteral("error: "))) line.remove(0, 7);
            EXPECT_TRUE(startsWithPersianLetter(line)) << line.toStdString();
        }
    }
}

}  // namespace
