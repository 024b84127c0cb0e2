// The project store over real SQLite files: what each kind of creation
// writes, opening with the stored rows laid over the rebuilt document,
// autosave and counts, sync bookkeeping, migrations of older databases, and
// failures that leave nothing half-made.

#include "domain/errors.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "project_test_support.h"
#include "db/sqlite_support.h"
#include "projects/sqlite_project_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <thread>

using namespace lumo;
using namespace lumo::test;

namespace {

// The first column of every row of a query, as text ("<null>" for NULL).
QStringList query(const QString& dbPath, const std::string& sql) {
    // Each call opens its own read-write connection, so the rows seen are those the store has
    // committed to the file, not any state the store holds in memory.
    SQLite::Database db(QFile::encodeName(dbPath).toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement st(db, sql);
    QStringList out;
    while (st.executeStep())
        out << (st.getColumn(0).isNull() ? QStringLiteral("<null>") : QString::fromUtf8(st.getColumn(0).getText()));
    return out;
}

// Runs raw SQL on a separate connection; the tests use it to alter or age a database before the
// store reads it again.
void execute(const QString& dbPath, const std::string& sql) {
    SQLite::Database db(QFile::encodeName(dbPath).toStdString(), SQLite::OPEN_READWRITE);
    db.exec(sql);
}

// Applies placeholder text to a segment as the editor does.
void edit(Segment& s, const QString& text) {
    // The segment's own placeholder codec turns [[n]] markers back into that segment's inline
    // tags. A failed ASSERT here returns only from this helper, but gtest still marks the test as
    // failed.
    const InlineDecodeResult result = placeholderCodec(s).decode(text);
    ASSERT_TRUE(result.ok()) << result.error->toStdString();
    s.replaceTarget(*result.runs);
}

// Each test gets a fresh temporary root. The store is built from dir.path(), so dir must stay
// declared before store, because members are initialised in declaration order.
class ProjectStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SqliteProjectStore store{dir.path()};

    // Paths are resolved through store.projectDirectory, so they follow whatever layout the store
    // uses for a project id.
    QString projectFile(const QString& id, const QString& name) const {
        return QDir(store.projectDirectory(id)).filePath(name);
    }
    QString dbOf(const QString& id) const { return projectFile(id, "project.db"); }
    QString appDb() const { return dir.filePath("app.db"); }
    // Lists the folders under "projects" in the store root; tests use it to prove that failed or
    // dropped creations leave no folder behind.
    QStringList projectFolders() const {
        return QDir(dir.filePath("projects")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // The sample is created with a slash-separated source path, so fileName and sourcePath can
    // both be checked against it.
    ProjectSession createSample(const QString& name = "Guide") {
        return store.create(sampleDocument(), name, sampleBytes(), QStringLiteral("/home/mina/docs/sample.xlf"),
                            "xliff");
    }
};

}  // namespace

TEST_F(ProjectStoreTest, CreateWritesTheSourceTheDatabaseAndTheRow) {
    const ProjectSession session = createSample();
    const ProjectSummary& s = session.summary;
    // Project ids must parse as random (version 4) UUIDs.
    EXPECT_TRUE(QUuid::fromString(s.id).version() == QUuid::Random) << s.id.toStdString();
    EXPECT_EQ(s.name, "Guide");
    EXPECT_EQ(s.fileName, "sample.xlf");
    EXPECT_EQ(s.sourcePath, "/home/mina/docs/sample.xlf");
    EXPECT_EQ(s.sourceLang, "en-US");
    EXPECT_EQ(s.targetLang, "fa-IR");
    // The sample has six segments, and only ordinal 4 already carries a translation.
    EXPECT_EQ(s.segmentCount, 6);
    EXPECT_EQ(s.translatedCount, 1);
    EXPECT_EQ(s.sourceFormat, "xliff");
    EXPECT_TRUE(s.closedCleanly);
    EXPECT_TRUE(s.createdAt.isValid());
    // On creation the created and last-opened stamps hold the same value.
    EXPECT_EQ(s.createdAt, s.lastOpenedAt);
    EXPECT_EQ(session.cursor, 0);
    EXPECT_EQ(session.sourceBytes, sampleBytes());
    EXPECT_EQ(session.document->segments().size(), 6u);

    // The imported bytes are copied unchanged into the project folder as source.xlf.
    EXPECT_EQ(readWholeFile(projectFile(s.id, "source.xlf")), sampleBytes());
    const QString db = dbOf(s.id);
    EXPECT_EQ(query(db, "PRAGMA journal_mode"), QStringList{"wal"});
    EXPECT_EQ(query(db, "PRAGMA user_version"), QStringList{"1"});
    // One files row per file of the document with its unit count: f1 has four units, including u3
    // with two segments, and f2 has one.
    EXPECT_EQ(query(db,
                    "SELECT id || '|' || name || '|' || source_lang || '|' || target_lang || '|' || encoding || "
                    "'|' || has_bom || '|' || unit_count FROM files ORDER BY id"),
              (QStringList{"f1|guide.docx|en-US|fa-IR|utf8|0|4", "f2|extra.txt|en-US|fa-IR|utf8|0|1"}));
    // quote(mid) prints NULL for units without a mid, and '1' and '2' for the two segments of u3.
    // Every row starts at revision 0, not dirty and unsynced, and only ordinal 4 has target text.
    EXPECT_EQ(
        query(db,
              "SELECT quote(mid) || '|' || ordinal || '|' || state || '|' || revision || '|' || dirty || "
              "'|' || synced_revision || '|' || target_text FROM segments ORDER BY ordinal"),
        (QStringList{"NULL|0|initial|0|0|0|", "NULL|1|initial|0|0|0|", "'1'|2|initial|0|0|0|", "'2'|3|initial|0|0|0|",
                     QString::fromUtf8("NULL|4|translated|0|0|0|انجام شد"), "NULL|5|initial|0|0|0|"}));
    // A segment row id joins file id, unit id and mid with char(1) separators; for example, the
    // second segment of u3 in f1 is stored under f1, u3 and 2 joined that way.
    EXPECT_EQ(query(db, "SELECT count(*) FROM segments WHERE id = 'f1' || char(1) || 'u3' || char(1) || '2'"),
              QStringList{"1"});
    // The cursor ordinal is kept as text in the meta table.
    EXPECT_EQ(query(db, "SELECT value FROM meta WHERE key = 'cursor_ordinal'"), QStringList{"0"});
    // The new app row is closed cleanly, carries its format, and has no remote link, with remote
    // revision 0.
    EXPECT_EQ(query(appDb(),
                    "SELECT closed_cleanly || '|' || source_format || '|' || quote(remote_id) || '|' || "
                    "remote_revision FROM projects"),
              QStringList{"1|xliff|NULL|0"});

    ASSERT_EQ(store.recent().size(), 1u);
    EXPECT_EQ(store.recent()[0].name, "Guide");
    EXPECT_EQ(store.recent()[0].createdAt, s.createdAt);
}

// A backslash path gives its last component, a bare name stays itself, and no path gives an empty
// fileName while the stored sourcePath stays absent.
TEST_F(ProjectStoreTest, FileNameIsTheLastComponentOfEitherKindOfPath) {
    const struct {
        std::optional<QString> path;
        const char* fileName;
    } cases[] = {{"C:\\Users\\mina\\guide.xlf", "guide.xlf"}, {"plain.xlf", "plain.xlf"}, {std::nullopt, ""}};
    for (const auto& c : cases) {
        const ProjectSession p = store.create(sampleDocument(), "n", sampleBytes(), c.path, "xliff");
        EXPECT_EQ(p.summary.fileName, c.fileName);
        EXPECT_EQ(store.find(p.summary.id)->sourcePath, c.path);
    }
}

TEST_F(ProjectStoreTest, OpenLaysTheSavedRowsOverTheRebuiltDocument) {
    ProjectSession session = createSample();
    const QString id = session.summary.id;
    std::vector<Segment>& segments = session.document->segments();
    // [[1]]…[[/1]] and [[2]] decode to the segment's paired g tag and its self-closing x tag; the
    // check at the next describe shows both coming back with their attributes.
    edit(segments[1], QString::fromUtf8("روی [[1]]ذخیره[[/1]] کلیک کنید[[2]]."));
    edit(segments[3], QString::fromUtf8("دوم."));
    // Same target, new state: segment 3 becomes reviewed, and it also gets a note and a lock.
    segments[3].replaceTarget(segments[3].target(), SegmentState::reviewed);
    segments[3].setNote(QStringLiteral("ask the client"));
    segments[3].setLocked(true);
    edit(segments[4], "");  // clearing a translated target
    // Only the segments this session changed are written: ordinals 1, 3 and 4.
    store.saveSegments(id, session.document->changedSegments());
    store.saveCursor(id, 3);

    const ProjectSession opened = store.open(id);
    session.document->markSaved();
    // The reopened document must match the edited one in ids, state, lock, note and every run.
    EXPECT_EQ(describe(*opened.document), describe(*session.document));
    EXPECT_EQ(describe(opened.document->segments()[1].target()),
              QString::fromUtf8("«روی »g{id=1,ctype=bold}(«ذخیره»)« کلیک کنید»x{id=2}()/«.»"));
    // Rows that differ from the source file count as changed, so saving the
    // file writes them; the others do not.
    std::vector<int> changed;
    for (const Segment* s : opened.document->changedSegments()) changed.push_back(s->ordinal());
    EXPECT_EQ(changed, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(opened.cursor, 3);
    EXPECT_EQ(opened.sourceBytes, sampleBytes());
    EXPECT_EQ(opened.summary.segmentCount, 6);
    // The count works out as 1 at creation, −1 for cleared ordinal 4, +1 for ordinal 1 and +1 for
    // reviewed ordinal 3, giving 2.
    EXPECT_EQ(opened.summary.translatedCount, 2) << "the reviewed one counts, the cleared one no longer";

    // Open until closed: the summary shows the state before opening.
    EXPECT_TRUE(opened.summary.closedCleanly);
    // The stored row says not closed cleanly while a session is open, so a second open reports
    // false until markClosed sets it back.
    EXPECT_FALSE(store.find(id)->closedCleanly);
    EXPECT_FALSE(store.open(id).summary.closedCleanly);
    store.markClosed(id);
    EXPECT_TRUE(store.find(id)->closedCleanly);
}

TEST_F(ProjectStoreTest, StoredRowsAreMatchedByIdAndReadAsWritten) {
    const QString id = createSample().summary.id;
    const QString db = dbOf(id);
    // A state key in another letter case, or unknown, is no state: initial.
    execute(db, "UPDATE segments SET state = 'Translated', note = 'n1' WHERE unit_id = 'u1' AND file_id = 'f1'");
    // A locked value of 2 is not read as locked, as the expected u2 line shows.
    execute(db, "UPDATE segments SET state = 'bogus', locked = 2 WHERE unit_id = 'u2'");
    // An unreadable target_runs value gives an empty target, while the row's approved state and
    // lock still apply.
    execute(db, "UPDATE segments SET state = 'approved', locked = 1, target_runs = 'oops' WHERE mid = '1'");
    // A segment without a row keeps what the reader gave it; a stray row is ignored.
    execute(db, "DELETE FROM segments WHERE unit_id = 'u4'");
    // With its id changed, f2's row no longer matches any segment, so f2/u1 keeps the reader's
    // initial state.
    execute(db, "UPDATE segments SET id = 'gone' WHERE file_id = 'f2'");
    // A non-numeric cursor falls back to 0.
    execute(db, "UPDATE meta SET value = 'seven' WHERE key = 'cursor_ordinal'");

    const ProjectSession opened = store.open(id);
    EXPECT_EQ(
        describe(*opened.document),
        (QStringList{"f1/u1 #0 initial note=n1 target=", "f1/u2 #1 initial note=<none> target=",
                     "f1/u3/1 #2 approved locked note=<none> target=",
                     "f1/u3/2 #3 initial note=<none> target=",
                     QString::fromUtf8("f1/u4 #4 translated note=checked target=«انجام شد»"),
                     "f2/u1 #5 initial note=<none> target="}));
    EXPECT_EQ(opened.cursor, 0);
}

TEST_F(ProjectStoreTest, AutosaveRefreshesCountsAndFeedsSyncBookkeeping) {
    ProjectSession session = createSample();
    const QString id = session.summary.id;
    // The combined stamps are captured before saving, to prove that a save moves them.
    const QStringList stampsBefore = query(appDb(), "SELECT last_opened_at || updated_at FROM projects");
    std::vector<Segment>& segments = session.document->segments();
    edit(segments[5], "فایل دوم");
    edit(segments[0], "پرونده را باز کنید.");
    // Editing ordinal 0 twice before one save raises its revision twice.
    edit(segments[0], "فایل را باز کنید.");
    store.saveSegments(id, session.document->changedSegments());

    const ProjectSummary after = *store.find(id);
    EXPECT_EQ(after.segmentCount, 6);
    // The count is ordinal 4 from the source plus the newly translated ordinals 0 and 5, giving 3.
    EXPECT_EQ(after.translatedCount, 3);
    EXPECT_NE(query(appDb(), "SELECT last_opened_at || updated_at FROM projects"), stampsBefore);
    // A save sets last_opened_at and updated_at to one shared value.
    EXPECT_EQ(query(appDb(), "SELECT last_opened_at = updated_at FROM projects"), QStringList{"1"});
    // Rows are in ordinal order: f1's u1 (ordinal 0, edited twice) has revision 2, and f2's u1
    // (ordinal 5, edited once) has revision 1; both are dirty.
    EXPECT_EQ(query(dbOf(id),
                    "SELECT unit_id || ':' || revision || ':' || dirty FROM segments WHERE dirty = 1 "
                    "ORDER BY ordinal"),
              (QStringList{"u1:2:1", "u1:1:1"}));

    // u1 is in both files: each segment syncs under a key of its own, and
    // marking one synced leaves the other pending.
    const QString firstU1 = QStringLiteral("u1\u001ff1\u001f"), secondU1 = QStringLiteral("u1\u001ff2\u001f");
    // Pending entries carry each dirty segment's latest text and state key, with base revision 0
    // since none has been set.
    const std::vector<PendingChange> pending = store.pendingSync(id);
    EXPECT_EQ(pending, (std::vector<PendingChange>{{firstU1, QString::fromUtf8("فایل را باز کنید."), "translated", 0},
                                                   {secondU1, QString::fromUtf8("فایل دوم"), "translated", 0}}));
    // Synced revision 12 is stored for the first key only, so the second stays pending.
    store.markSynced(id, {{firstU1, 12}});
    EXPECT_EQ(store.pendingSync(id).size(), 1u);
    EXPECT_EQ(store.pendingSync(id)[0].unitId, secondU1);
    store.markSynced(id, {{secondU1, 13}});
    EXPECT_TRUE(store.pendingSync(id).empty());
    EXPECT_EQ(query(dbOf(id), "SELECT synced_revision FROM segments WHERE unit_id = 'u1' ORDER BY ordinal"),
              (QStringList{"12", "13"}));

    // With a plain unit id, u4 becomes pending with base revision 30, while the unknown unit id
    // changes nothing.
    store.setBaseRevisions(id, {{"u4", 30}, {"no-such-unit", 1}});
    EXPECT_EQ(store.pendingSync(id),
              (std::vector<PendingChange>{{"u4", QString::fromUtf8("انجام شد"), "translated", 30}}));
    // An empty list marks nothing, so u4 stays pending.
    store.markSynced(id, {});
    EXPECT_EQ(store.pendingSync(id).size(), 1u);

    EXPECT_EQ(store.remoteInfo(id), RemoteInfo{});
    store.linkRemote(id, "srv-9");
    store.setRemoteRevision(id, 41);
    EXPECT_EQ(store.remoteInfo(id), (RemoteInfo{"srv-9", 41}));
    // Linking another remote resets the remote revision to 0.
    store.linkRemote(id, "srv-10");
    EXPECT_EQ(store.remoteInfo(id), (RemoteInfo{"srv-10", 0}));
    // An unknown project id gives the empty RemoteInfo instead of throwing.
    EXPECT_EQ(store.remoteInfo("unknown"), RemoteInfo{});
}

TEST_F(ProjectStoreTest, WritesToAProjectWhoseFolderIsGoneDoNothing) {
    ProjectSession session = createSample();
    const QString id = session.summary.id;
    // With the folder gone, the following writes must neither throw nor recreate it.
    ASSERT_TRUE(QDir(store.projectDirectory(id)).removeRecursively());
    edit(session.document->segments()[0], "x");
    store.saveSegments(id, session.document->changedSegments());
    store.saveCursor(id, 2);
    store.markSynced(id, {{"u1", 1}});
    EXPECT_TRUE(store.pendingSync(id).empty());
    EXPECT_FALSE(QFileInfo::exists(store.projectDirectory(id)));
    // Opening then fails with a StateError that names the missing source.
    EXPECT_EQ(messageOf<StateError>([&] { store.open(id); }), messages::projectSourceMissing(id));
}

TEST_F(ProjectStoreTest, PendingProjectOpensEmptyUntilItsSourceIsAttached) {
    const ProjectSession empty = store.createEmpty("Later", "en", "fa");
    const QString id = empty.summary.id;
    // A project without a source is marked with the format "pending" and has no source file.
    EXPECT_EQ(empty.summary.sourceFormat, "pending");
    EXPECT_EQ(empty.summary.fileName, "");
    EXPECT_EQ(empty.summary.sourcePath, std::nullopt);
    EXPECT_TRUE(empty.sourceBytes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(projectFile(id, "source.xlf")));
    // The project database still gets one placeholder files row that carries the chosen languages.
    EXPECT_EQ(query(dbOf(id), "SELECT id || '|' || name || '|' || source_lang || '|' || target_lang FROM files"),
              QStringList{"file_0|pending.xlf|en|fa"});

    // Opening a pending project writes nothing and hands out independent documents.
    const QStringList rowBefore = query(appDb(), "SELECT last_opened_at || closed_cleanly FROM projects");
    // Each open builds its own document, and opening a pending project leaves the app row's stamps
    // and flag as they were.
    ProjectSession a = store.open(id), b = store.open(id);
    EXPECT_NE(a.document.get(), b.document.get());
    EXPECT_TRUE(a.document->segments().empty());
    EXPECT_EQ(a.document->files().at(0).sourceLanguage, "en");
    EXPECT_EQ(a.document->files().at(0).targetLanguage, QStringLiteral("fa"));
    EXPECT_EQ(query(appDb(), "SELECT last_opened_at || closed_cleanly FROM projects"), rowBefore);
    execute(appDb(), "UPDATE projects SET target_lang = NULL");
    // Clearing target_lang in the app row still yields "fa", so the document's language does not
    // come from that column.
    EXPECT_EQ(store.open(id).document->files().at(0).targetLanguage, QStringLiteral("fa"));
    // The column is restored so that the later summary comparisons still match.
    execute(appDb(), "UPDATE projects SET target_lang = 'fa'");

    const ProjectSession attached = store.attachSource(sampleDocument(), "sample.xlf", id, sampleBytes(), "xliff");
    EXPECT_EQ(attached.summary.sourceFormat, "xliff");
    EXPECT_EQ(attached.summary.fileName, "sample.xlf");
    EXPECT_EQ(attached.summary.sourcePath, "sample.xlf");
    // The attached summary keeps "en" from creation rather than the sample's own source language,
    // and it keeps the original createdAt.
    EXPECT_EQ(attached.summary.sourceLang, "en");
    EXPECT_EQ(attached.summary.segmentCount, 6);
    EXPECT_EQ(attached.summary.translatedCount, 1);
    EXPECT_EQ(attached.summary.createdAt, empty.summary.createdAt);
    EXPECT_EQ(*store.find(id), attached.summary);
    EXPECT_EQ(store.open(id).document->segments().size(), 6u);

    // A project that already has a source refuses a second one, and an unknown id is reported as
    // not found.
    EXPECT_EQ(messageOf<StateError>([&] { store.attachSource(sampleDocument(), "x.xlf", id, "x", "xliff"); }),
              messages::projectHasSource(id));
    EXPECT_EQ(messageOf<StateError>([&] { store.attachSource(sampleDocument(), "x.xlf", "nope", "x", "xliff"); }),
              messages::projectNotFound("nope"));
}

namespace {
// Two trans-units with the same id: their segments share a row id.
std::unique_ptr<XliffDocument> duplicateRefDocument() {
    // Both units are read as separate segments, but they map to one row id, which makes storing
    // them fail.
    return XliffCodec::import(R"(<xliff version="1.2"><file id="f" source-language="en"><body>
        <trans-unit id="same"><source>One</source></trans-unit>
        <trans-unit id="same"><source>Two</source></trans-unit></body></file></xliff>)",
                              "dup.xlf");
}
}  // namespace

TEST_F(ProjectStoreTest, FailedCreationLeavesNoFolderAndNoRow) {
    // The reader accepts this document, so the failure that follows comes from the store.
    ASSERT_EQ(duplicateRefDocument()->segments().size(), 2u);
    EXPECT_THROW(store.create(duplicateRefDocument(), "Dup", "bytes", QStringLiteral("dup.xlf"), "xliff"), IoError);
    EXPECT_TRUE(projectFolders().isEmpty());
    EXPECT_TRUE(store.all().empty());
}

TEST_F(ProjectStoreTest, APreparedProjectIsListedOnlyWhenRecordedAndLeavesNothingOtherwise) {
    // Prepared on another thread while the store lists projects on this one.
    const auto document = sampleDocument();
    std::optional<PreparedProject> prepared;
    // Preparing runs on a worker thread while this thread lists projects; all() must stay empty
    // either way.
    std::thread worker([&] { prepared.emplace(store.prepare(*document, sampleBytes())); });
    EXPECT_TRUE(store.all().empty());
    worker.join();
    ASSERT_TRUE(prepared.has_value());
    // Preparing writes the folder but no app row.
    EXPECT_EQ(projectFolders(), QStringList({prepared->id()}));
    EXPECT_TRUE(store.all().empty());  // written, not yet listed

    std::optional<PreparedProject> dropped(store.prepare(*document, sampleBytes()));
    EXPECT_EQ(projectFolders().size(), 2);
    // Dropping a PreparedProject that was never recorded deletes the folder it wrote.
    dropped.reset();  // never recorded: its folder goes with it
    EXPECT_EQ(projectFolders(), QStringList({prepared->id()}));

    const QString id = prepared->id();
    // Recording moves the prepared project in, keeps its id and adds the app row.
    const ProjectSession session = store.record(std::move(*prepared), sampleDocument(), "Guide", sampleBytes(),
                                                QStringLiteral("sample.xlf"), "xliff");
    prepared.reset();  // the moved-from husk owns nothing
    EXPECT_EQ(session.summary.id, id);
    EXPECT_EQ(projectFolders(), QStringList({id}));
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.open(id).document->segments().size(), document->segments().size());
}

TEST_F(ProjectStoreTest, FailedAttachLeavesTheProjectPendingAsItWas) {
    const QString id = store.createEmpty("Later", "en", "fa").summary.id;
    const ProjectSummary before = *store.find(id);
    // The failed attach leaves the summary, the missing source file and the empty segments table
    // as they were.
    EXPECT_THROW(store.attachSource(duplicateRefDocument(), "dup.xlf", id, "bytes", "xliff"), IoError);
    EXPECT_EQ(*store.find(id), before);
    EXPECT_FALSE(QFileInfo::exists(projectFile(id, "source.xlf")));
    EXPECT_EQ(query(dbOf(id), "SELECT count(*) FROM segments"), QStringList{"0"});
    // It can still be given its source.
    EXPECT_EQ(store.attachSource(sampleDocument(), "s.xlf", id, sampleBytes(), "xliff").summary.segmentCount, 6);
}

TEST_F(ProjectStoreTest, OpenFailsClearlyForUnknownOrBrokenProjects) {
    EXPECT_EQ(messageOf<StateError>([&] { store.open("nope"); }), messages::projectNotFound("nope"));
    const QString id = createSample().summary.id;
    // After the database file is overwritten with 4096 bytes of 'x', it is no longer a database,
    // and opening raises IoError.
    writeFileFlushed(dbOf(id), QByteArray(4096, 'x'));
    EXPECT_THROW(store.open(id), IoError);
    // The stored rows are read before the source is rebuilt (they say which
    // optional units it had), so a broken source is met with a sound database.
    const QString other = createSample().summary.id;
    // The database is sound here, so the error comes from rebuilding the source.
    writeFileFlushed(projectFile(other, "source.xlf"), "<not-xliff/>");
    EXPECT_THROW(store.open(other), XliffUnsupportedException);
}

TEST_F(ProjectStoreTest, RecentListsTwentyMostRecentlyOpenedFirst) {
    // Stamps are kept to the millisecond: each step waits for the next one, so
    // that two steps never share a stamp and their order is the one asked about.
    const auto nextMillisecond = [] {
        // Busy-waits until the millisecond-precision stamp text changes.
        const QString now = db::currentTimestampText();
        while (db::currentTimestampText() == now) {
        }
    };
    QStringList ids;
    // Twenty-two projects are created, each stamped in its own millisecond.
    for (int i = 0; i < 22; ++i) {
        nextMillisecond();
        ids << store.createEmpty(QStringLiteral("p%1").arg(i), "en", "fa").summary.id;
    }
    nextMillisecond();
    // markClosed gives ids[2] the newest stamp, so it leads, followed by ids[21], the newest
    // creation. recent() stops at 20 of the 22, while all() returns every project.
    store.markClosed(ids[2]);
    const std::vector<ProjectSummary> recent = store.recent();
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent[0].id, ids[2]);
    EXPECT_EQ(recent[1].id, ids[21]);
    EXPECT_EQ(store.all().size(), 22u);
}

TEST_F(ProjectStoreTest, DeleteRemovesTheRowAndTheFolder) {
    const QString keep = createSample("keep").summary.id;
    const QString gone = createSample("gone").summary.id;
    store.deleteProject(gone);
    EXPECT_FALSE(store.find(gone));
    EXPECT_EQ(projectFolders(), QStringList{keep});
    // Deleting an id that is already gone does not throw.
    store.deleteProject(gone);  // twice is fine
}

TEST_F(ProjectStoreTest, IdsThatAreNoProjectIdNeverBecomePaths) {
    QTemporaryDir outside;
    writeFileFlushed(outside.filePath("victim.txt"), "safe");
    const QString relative = QDir(dir.filePath("projects")).relativeFilePath(outside.path());
    // These ids cover a relative path out of the root, a parent step, an empty id, a separator and
    // a drive prefix. projectDirectory rejects each one, deleteProject ignores it, and open
    // throws.
    for (const QString& id : {relative, QStringLiteral("../app.db"), QStringLiteral(".."), QString(),
                              QStringLiteral("a/b"), QStringLiteral("C:x")}) {
        EXPECT_THROW(store.projectDirectory(id), StateError) << id.toStdString();
        store.deleteProject(id);
        EXPECT_THROW(store.open(id), StateError);
    }
    // No rejected id touched the outside file or app.db.
    EXPECT_EQ(readWholeFile(outside.filePath("victim.txt")), "safe");
    EXPECT_TRUE(QFileInfo::exists(appDb()));
}

TEST_F(ProjectStoreTest, OlderDatabasesGainTheNewColumns) {
    QTemporaryDir old;
    const QString app = old.filePath("app.db");
    {
        // Builds the projects table with only its first twelve columns and no format or remote
        // columns.
        SQLite::Database db(QFile::encodeName(app).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, file_name TEXT NOT NULL, "
            "source_path TEXT, source_lang TEXT NOT NULL, target_lang TEXT, segment_count INTEGER NOT NULL "
            "DEFAULT 0, translated_count INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT "
            "NOT NULL, last_opened_at TEXT NOT NULL, closed_cleanly INTEGER NOT NULL DEFAULT 1)");
        // The row has a valid millisecond created_at, an unparseable updated_at and a microsecond
        // last_opened_at.
        db.exec(
            "INSERT INTO projects VALUES ('old-1', 'Old', 'a.xlf', NULL, 'en', NULL, 3, 1, "
            "'2024-01-02T03:04:05.006Z', 'not a time', '2024-01-02T03:04:05.006007Z', 0)");
    }
    // Constructing the store over this root upgrades the existing app.db.
    SqliteProjectStore upgraded(old.path());
    const ProjectSummary s = *upgraded.find("old-1");
    // A row from before the format column reads as "xliff".
    EXPECT_EQ(s.sourceFormat, "xliff");
    EXPECT_FALSE(s.closedCleanly);
    EXPECT_EQ(s.targetLang, std::nullopt);
    EXPECT_EQ(s.createdAt, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
    // An unparseable stamp gives an invalid QDateTime instead of an error.
    EXPECT_FALSE(s.updatedAt.isValid());
    EXPECT_EQ(upgraded.remoteInfo("old-1"), RemoteInfo{});
    // mid(12) skips the twelve original columns; the new ones are appended in this order.
    EXPECT_EQ(query(app, "SELECT name FROM pragma_table_info('projects')").mid(12),
              (QStringList{"source_format", "remote_id", "remote_revision"}));

    // A project database from before sync: the columns come back, all 0.
    const QString id = createSample().summary.id;
    execute(dbOf(id), "ALTER TABLE segments DROP COLUMN dirty");
    execute(dbOf(id), "ALTER TABLE segments DROP COLUMN synced_revision");
    // Opening restores both dropped columns, filled with 0, so nothing is pending.
    EXPECT_EQ(store.open(id).document->segments().size(), 6u);
    EXPECT_EQ(query(dbOf(id), "SELECT DISTINCT synced_revision || dirty FROM segments"), QStringList{"00"});
    EXPECT_TRUE(store.pendingSync(id).empty());
}
