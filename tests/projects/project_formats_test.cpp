// Every source format through a project: imported by its filter, stored as
// imported, and rebuilt by the same reader on opening so the saved targets
// land on the same segments. A package without a recorded format gets it
// from its source.

#include "domain/inline_codec.h"
#include "filters/document_import.h"
#include "filters/xml_part.h"
#include "filters/zip_package.h"
#include "project_test_support.h"
#include "projects/project_import.h"
#include "projects/project_package.h"
#include "projects/sqlite_project_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::test;

namespace {

QByteArray filterFixture(const char* name) { return readWholeFile(QStringLiteral(LUMO_TEST_DATA "/filters/") + name); }

// Gives every segment a target naming its position and saves them all.
void translateAll(SqliteProjectStore& store, ProjectSession& session) {
    for (Segment& s : session.document->segments()) s.replaceTarget({makeText(QStringLiteral("T%1").arg(s.ordinal()))});
    store.saveSegments(session.summary.id, session.document->changedSegments());
    session.document->markSaved();
}

RunPtr g(const QString& id, const QString& text) {
    return makeInline(QStringLiteral("g"), {{QStringLiteral("id"), id}}, {makeText(text)});
}

// The runs of a paragraph of a merged DOCX: "b" or "i" before each run's text when it is bold or italic.
QStringList formattedRuns(const QByteArray& docx, size_t paragraph) {
    const QString part = QStringLiteral("word/document.xml");
    const auto xml = parseXmlPart(ZipPackage(docx).read(part), part);
    QStringList runs;
    for (const pugi::xml_node& r : elementsNamed(elementsNamed(*xml, "p").at(paragraph), "r")) {
        const pugi::xml_node properties = childNamed(r, "rPr");
        runs << QString(childNamed(properties, "b") ? "b " : "") + (childNamed(properties, "i") ? "i " : "") +
                    textOf(childNamed(r, "t"));
    }
    return runs;
}

Segment& segmentOf(XliffDocument& document, const QString& unitId) {
    for (Segment& s : document.segments())
        if (s.ref().unitId == unitId) return s;
    throw std::runtime_error("no such unit");
}

}  // namespace

// Projects made before tagging by formatting recorded no rule: they are
// rebuilt with every run tagged, as their stored targets are, and those
// targets merge with the formatting on the words their tags hold. New
// projects record the rule and come back with their fewer tags.
TEST(ProjectFormatsTest, AProjectStoredUnderTheEveryRunRuleKeepsItsTagsAndMerges) {
    QTemporaryDir dir;
    SqliteProjectStore store(dir.path());
    ProjectSession made = createProjectFromFile(store, filterFixture("report.docx"), "report.docx", "report.docx");
    const QString id = made.summary.id;
    EXPECT_EQ(sourceDisplay(segmentOf(*made.document, "p2")),
              QStringLiteral("Please read the [[1]]important[[/1]] notes [[2]]carefully[[/2]]."));
    EXPECT_EQ(sourceDisplay(segmentOf(*store.open(id).document, "p2")), sourceDisplay(segmentOf(*made.document, "p2")))
        << "a new project reopens with the rule it was made by";

    {  // The database as a build before the rule left it.
        SQLite::Database db(QFile::encodeName(QDir(store.projectDirectory(id)).filePath("project.db")).toStdString(),
                            SQLite::OPEN_READWRITE);
        EXPECT_EQ(db.exec("DELETE FROM meta WHERE key = 'inline_tags'"), 1);
    }
    ProjectSession old = store.open(id);
    Segment& p2 = segmentOf(*old.document, "p2");
    EXPECT_EQ(sourceDisplay(p2),
              QStringLiteral("[[1]]Please read the [[/1]][[2]]important[[/2]][[3]] notes [[/3]][[4]]carefully[[/4]][[5]].[[/5]]"));
    p2.replaceTarget({g("r0", "لطفاً "), g("r1", "یادداشت‌های مهم"), g("r2", " را "), g("r3", "با دقت"), g("r4", " بخوانید.")});
    store.saveSegments(id, old.document->changedSegments());

    ProjectSession reopened = store.open(id);
    const Segment& stored = segmentOf(*reopened.document, "p2");
    EXPECT_EQ(editorText(stored),
              QStringLiteral("[[1]]لطفاً [[/1]][[2]]یادداشت‌های مهم[[/2]][[3]] را [[/3]][[4]]با دقت[[/4]][[5]] بخوانید.[[/5]]"));
    EXPECT_TRUE(placeholderCodec(stored).decode(editorText(stored)).ok());
    const MergedDocument merged = mergeTranslation(DocumentFormat::docx, reopened.sourceBytes, *reopened.document, "report.docx");
    EXPECT_EQ(formattedRuns(merged.bytes, 2),
              (QStringList{"لطفاً ", "b یادداشت‌های مهم", " را ", "i با دقت", " بخوانید."}));
    EXPECT_TRUE(merged.notes.isEmpty());
}

TEST(ProjectFormatsTest, EachFormatReopensWithItsSavedTargets) {
    QTemporaryDir dir;
    SqliteProjectStore store(dir.path());
    const struct {
        const char* fileName;
        QByteArray bytes;
        const char* format;
        bool storesOwnBytes;  // a text file is kept as the XLIFF made of it
    } cases[] = {
        {"report.docx", filterFixture("report.docx"), "docx", true},
        {"deck.pptx", filterFixture("deck.pptx"), "pptx", true},
        {"workbook.xlsx", filterFixture("workbook.xlsx"), "xlsx", true},
        {"report.pdf", filterFixture("report.pdf"), "pdf", true},
        {"notes.TXT", "First line.\r\n\r\n  Second line.\n", "xliff", false},
        {"sample.xlf", sampleBytes(), "xliff", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        ProjectSession session = createProjectFromFile(store, c.bytes, c.fileName, QStringLiteral("/in/") + c.fileName);
        EXPECT_EQ(session.summary.sourceFormat, c.format);
        EXPECT_EQ(session.summary.name, QFileInfo(c.fileName).completeBaseName());
        ASSERT_FALSE(session.document->segments().empty());
        translateAll(store, session);

        const ProjectSession opened = store.open(session.summary.id);
        // Every stored translation differs from the source and counts as a change to save.
        EXPECT_EQ(opened.document->changedSegments().size(), session.document->segments().size());
        EXPECT_EQ(describe(*opened.document), describe(*session.document));
        EXPECT_EQ(opened.sourceBytes, session.sourceBytes);
        EXPECT_EQ(opened.sourceBytes == c.bytes, c.storesOwnBytes);
        EXPECT_EQ(store.find(session.summary.id)->translatedCount, int(session.document->segments().size()));
    }
    EXPECT_EQ(store.all().size(), std::size(cases));
}

TEST(ProjectFormatsTest, APackageWithoutARecordedFormatTakesItFromItsSource) {
    QTemporaryDir home, away;
    SqliteProjectStore store(home.path()), other(away.path());
    ProjectSession session = createProjectFromFile(store, filterFixture("report.docx"), "report.docx", "report.docx");
    translateAll(store, session);
    PackageManifest manifest = manifestOf(*store.find(session.summary.id), RemoteInfo{}, QString());
    manifest.sourceFormat.clear();
    const QByteArray package = packProject(store.projectDirectory(session.summary.id), manifest);

    const ProjectSession carried = openLumoPackage(other, package, "report.lumo");
    EXPECT_EQ(carried.summary.sourceFormat, "docx");
    EXPECT_EQ(describe(*carried.document), describe(*session.document));
    EXPECT_EQ(sourceDisplay(carried.document->segments().at(2)), sourceDisplay(session.document->segments().at(2)))
        << "the package's database carries the rule its tags were made by";
}

TEST(ProjectFormatsTest, PendingProjectTakesADocumentOfAnyFormat) {
    QTemporaryDir dir;
    SqliteProjectStore store(dir.path());
    const QString id = store.createEmpty("Later", "en", "fa").summary.id;
    ImportedDocument imported = importDocumentBytes(filterFixture("workbook.xlsx"), "workbook.xlsx");
    const size_t segments = imported.document->segments().size();
    store.attachSource(std::move(imported.document), "workbook.xlsx", id, imported.sourceBytes, formatKey(imported.format));
    const ProjectSession opened = store.open(id);
    EXPECT_EQ(opened.summary.sourceFormat, "xlsx");
    EXPECT_EQ(opened.document->segments().size(), segments);

    // A DOCX attached to a pending project keeps the tags it was imported with.
    const QString docxId = store.createEmpty("Report", "en", "fa").summary.id;
    ImportedDocument report = importDocumentBytes(filterFixture("report.docx"), "report.docx");
    const QString shown = sourceDisplay(report.document->segments().at(2));
    store.attachSource(std::move(report.document), "report.docx", docxId, report.sourceBytes, "docx");
    EXPECT_EQ(sourceDisplay(store.open(docxId).document->segments().at(2)), shown);
}
