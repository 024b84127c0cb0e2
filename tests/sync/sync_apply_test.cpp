// Laying a sync report over the document and storing it as the editor's sync
// command does.

#include "async/await_task.h"
#include "domain/file_io.h"
#include "sync/sync_apply.h"
#include "sync_peer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

namespace {

std::unique_ptr<XliffDocument> book() {
    return XliffCodec::import(readWholeFile(LUMO_TEST_DATA "/sync/book.xlf"), "book.xlf");
}

const Segment& unit(const XliffDocument& document, const QString& unitId) {
    for (const Segment& s : document.segments())
        if (s.ref().unitId == unitId) return s;
    throw std::runtime_error("no such unit");
}

TEST(ApplySyncReport, AppliesPlainUnitsAndTurnsTheRestIntoConflicts) {
    auto document = book();
    SyncReport report;
    report.conflicts = {{"u1", false, std::nullopt, 4, QString("سرور"), QString("revision conflict")},
                        {"gone", false, std::nullopt, 2, std::nullopt, QString("revision conflict")}};
    report.remote = {{"u4", "بدون تگ", "translated", 5, false},  // would lose the tag
                     {"u3", "پنجره را ببندید.", "reviewed", 6, false},
                     {"u2", "ذخیره", "no-such-state", 7, false},
                     {"u1", "", "initial", 8, true},  // deleted: passed over
                     {"gone", "x", "translated", 9, false}};
    const AppliedSync applied = applySyncReport(*document, report);
    EXPECT_TRUE(unit(*document, "u3").target().empty());  // nothing changes until the edits are written
    writeEdits(document->segments(), applied.edits);

    ASSERT_EQ(applied.conflicts.size(), 2);
    EXPECT_EQ(applied.conflicts[0].unitId, "u1");
    EXPECT_EQ(applied.conflicts[0].sourceText, "Open the file.");
    EXPECT_EQ(applied.conflicts[0].serverTarget, "سرور");
    EXPECT_EQ(applied.conflicts[0].serverRevision, 4);
    EXPECT_EQ(applied.conflicts[1].unitId, "u4");
    EXPECT_EQ(applied.conflicts[1].serverTarget, "بدون تگ");
    EXPECT_EQ(applied.conflicts[1].serverRevision, 5);
    EXPECT_EQ(applied.conflictingUnits, 3);  // u1, gone, u4

    ASSERT_EQ(applied.appliedCount(), 2u);
    EXPECT_EQ(applied.edits[0].ref.unitId, "u3");
    EXPECT_EQ(unit(*document, "u3").targetText(), "پنجره را ببندید.");
    EXPECT_EQ(unit(*document, "u3").state(), SegmentState::reviewed);
    EXPECT_EQ(unit(*document, "u2").state(), SegmentState::initial);
    EXPECT_TRUE(unit(*document, "u4").target().empty());
    EXPECT_TRUE(unit(*document, "u1").target().empty());
    EXPECT_EQ(applied.revisions, (RevisionMap{{"u3", 6}, {"u2", 7}}));
}

TEST(ApplySyncReport, AStoredPulledChangeIsNotPushedBackAsALocalEdit) {
    qputenv("VELMORA_CA_CERTS", testTlsIdentity().caPath.toUtf8());
    QTemporaryDir dir;
    SyncPeer peer;
    peer.addAccount("a@example.com", "passphrase1");
    const auto store = createProjectStore(dir.path());
    const QByteArray bytes = readWholeFile(LUMO_TEST_DATA "/sync/book.xlf");
    const QString id = store->create(book(), "Book", bytes, QString("book.xlf"), "xliff").summary.id;
    const auto service = createSyncService(*store, dir.path(), peer.baseUrl());
    awaitTask(service->signIn("a@example.com", "passphrase1"));
    const auto run = [&] {
        ProjectSession session = store->open(id);
        const SyncReport report = awaitTask(service->sync(id, "Book", "en", "fa"));
        const AppliedSync applied = applySyncReport(*session.document, report);
        writeEdits(session.document->segments(), applied.edits);
        storeAppliedSync(*store, id, *session.document, applied, report);
        return applied;
    };
    run();  // links p-1
    peer.commit("p-1", "u3", "پنجره را ببندید.");
    EXPECT_EQ(run().appliedCount(), 1u);
    EXPECT_EQ(store->remoteInfo(id).remoteRevision, 1);
    EXPECT_TRUE(store->pendingSync(id).empty());
    EXPECT_EQ(store->find(id)->translatedCount, 1);

    const AppliedSync again = run();
    EXPECT_TRUE(again.edits.empty());
    EXPECT_TRUE(again.conflicts.isEmpty());
    EXPECT_EQ(peer.calls().filter("/sync/push").size(), 0);
    EXPECT_EQ(unit(*store->open(id).document, "u3").targetText(), "پنجره را ببندید.");
    qunsetenv("VELMORA_CA_CERTS");
}

}  // namespace
