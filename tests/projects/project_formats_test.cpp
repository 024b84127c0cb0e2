// Every source format through a project: imported by its filter, stored as
// imported, and rebuilt by the same reader on opening so the saved targets
// land on the same segments. A package without a recorded format gets it
// from its source.

#include "filters/document_import.h"
#include "project_test_support.h"
#include "projects/project_import.h"
#include "projects/project_package.h"
#include "projects/sqlite_project_store.h"

#include <gtest/gtest.h>
#include <QDir>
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

}  // namespace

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
}
