// The editor's sync service against the real server (in this process), on
// both engines, for units that are not one segment each: a unit cut into two
// segments with <mrk mtype="seg">, and one unit id in two <file> elements.
// Every segment must reach the server as its own row and come back to the
// right segment on another device; an ordinary unit keeps its unit id on the
// wire.

#include "async/await_task.h"
#include "domain/file_io.h"
#include "projects/project_store.h"
#include "server_harness.h"
#include "sync/sync_apply.h"
#include "sync/sync_service.h"

using namespace lumo;
using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

class SplitUnitsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { qputenv("VELMORA_CA_CERTS", lumo::test::testTlsIdentity().caPath.toUtf8()); }
    void TearDown() override { qunsetenv("VELMORA_CA_CERTS"); }

    struct Device {
        QTemporaryDir folder;
        std::unique_ptr<ProjectStore> store = createProjectStore(folder.path());
        std::unique_ptr<SyncService> service;
        QString projectId;
    };
    void open(Device& device) {
        device.service = createSyncService(*device.store, device.folder.path(),
                                           QStringLiteral("https://127.0.0.1:%1").arg(server.port));
        awaitTask(device.service->signIn("t@example.com", "passphrase1"));
        const QByteArray bytes = readWholeFile(LUMO_TEST_DATA "/sync/split.xlf");
        device.projectId =
            device.store->create(XliffCodec::import(bytes, "split.xlf"), "Split", bytes, QString("split.xlf"), "xliff").summary.id;
    }
    // file/unit/mid -> target of every segment of the stored project.
    std::map<QString, QString> targets(Device& device) {
        std::map<QString, QString> out;
        ProjectSession session = device.store->open(device.projectId);
        for (const Segment& segment : session.document->segments())
            out[QString(segment.ref().fileId + '/' + segment.ref().unitId + '/' + segment.ref().mid.value_or(""))] =
                segment.targetText();
        return out;
    }

    ServerUnderTest server{GetParam()};
};

TEST_P(SplitUnitsTest, EverySegmentSyncsAsItsOwnRowAndComesBackToItsOwnSegment) {
    server.signedIn("t@example.com");
    Device a, b;
    open(a);
    open(b);

    // Device A translates every segment and syncs.
    ProjectSession session = a.store->open(a.projectId);
    std::vector<const Segment*> changed;
    for (Segment& segment : session.document->segments()) {
        segment.replaceTarget({makeText(QString("ترجمه " + segment.ref().fileId + ' ' + segment.ref().unitId + ' ' +
                                                segment.ref().mid.value_or("-")))});
        changed.push_back(&segment);
    }
    a.store->saveSegments(a.projectId, changed);
    const SyncReport pushed = awaitTask(a.service->sync(a.projectId, "Split", "en", "fa"));
    EXPECT_EQ(pushed.pushed, 5);
    EXPECT_TRUE(pushed.conflicts.isEmpty());
    EXPECT_TRUE(a.store->pendingSync(a.projectId).empty());

    // Five rows on the server; the ordinary unit under its plain id.
    std::set<std::string> keys;
    for (const SqlRow& row : server.pool.acquire()->query("SELECT unit_id FROM units")) keys.insert(row.text(0));
    EXPECT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys.count("p1"), 1u);

    // Device B syncs with the same server project and gets each text on its own segment.
    b.store->linkRemote(b.projectId, *a.store->remoteInfo(a.projectId).remoteId);
    const SyncReport pulled = awaitTask(b.service->sync(b.projectId, "Split", "en", "fa"));
    ASSERT_EQ(pulled.remote.size(), 5);
    ProjectSession onB = b.store->open(b.projectId);
    const AppliedSync applied = applySyncReport(*onB.document, pulled);
    EXPECT_TRUE(applied.conflicts.isEmpty());
    writeEdits(onB.document->segments(), applied.edits);
    storeAppliedSync(*b.store, b.projectId, *onB.document, applied, pulled);
    EXPECT_EQ(targets(b), targets(a));
    EXPECT_EQ(targets(b)["f2/d1/"], "ترجمه f2 d1 -");
    EXPECT_EQ(targets(b)["f1/s1/2"], "ترجمه f1 s1 2");
    EXPECT_TRUE(b.store->pendingSync(b.projectId).empty());  // pulled texts are not pushed back
}

INSTANTIATE_TEST_SUITE_P(Engines, SplitUnitsTest, ::testing::ValuesIn(kEngines));

}  // namespace
