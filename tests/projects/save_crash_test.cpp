// Nothing lost: a process killed (SIGKILL) in the middle of an autosave of
// thousands of segments leaves a project database that opens and holds the
// whole earlier batch and none of the interrupted one.

#include "project_test_support.h"
#include "projects/sqlite_project_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

using namespace lumo;

namespace {

constexpr int kSegments = 5000;

// A run that kills its own process the moment the autosave reads its text,
// so the kill lands inside the batch's transaction at a known place.
class KillingRun final : public ContentRun {
public:
    Kind kind() const override { return Kind::textRun; }
    QString plainText() const override {
        ::raise(SIGKILL);
        return {};
    }
    QString toString() const override { return QStringLiteral("KillingRun"); }
};

QByteArray bigSource() {
    std::vector<XliffSourceItem> items;
    for (int i = 0; i < kSegments; ++i)
        items.push_back({QStringLiteral("u%1").arg(i), {makeText(QStringLiteral("Sentence number %1.").arg(i))}});
    return buildXliffFromSegments(items, "big.xlf").toUtf8();
}

// Gives every segment a long target of the batch, so the transaction spills
// to the write-ahead log long before it commits.
void fillTargets(XliffDocument& document, const QString& batch) {
    const QString padding(400, u'x');
    for (Segment& s : document.segments())
        s.replaceTarget({makeText(batch + QStringLiteral(" %1 ").arg(s.ordinal()) + padding)});
}

std::vector<const Segment*> all(const XliffDocument& document) {
    std::vector<const Segment*> out;
    for (const Segment& s : document.segments()) out.push_back(&s);
    return out;
}

// Runs body in a child process; returns the signal that ended it (0 when it exited).
template <class Body>
int runChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// How many segments of the reopened project carry each batch's targets.
std::map<QString, int> batchesIn(const QString& dataFolder, const QString& id) {
    SqliteProjectStore store(dataFolder);
    std::map<QString, int> counts;
    const ProjectSession session = store.open(id);
    for (const Segment& s : session.document->segments()) ++counts[s.targetText().section(u' ', 0, 0)];
    return counts;
}

class SaveCrashTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString id;

    void SetUp() override {
        SqliteProjectStore store(dir.path());
        ProjectSession session = store.create(XliffCodec::import(bigSource(), "big.xlf"), "Big", bigSource(),
                                              QStringLiteral("big.xlf"), "xliff");
        id = session.summary.id;
        // The first batch is committed before any child runs.
        fillTargets(*session.document, "first");
        store.saveSegments(id, all(*session.document));
    }

    QString walPath() const { return dir.filePath("projects/" + id + "/project.db-wal"); }
};

}  // namespace

TEST_F(SaveCrashTest, KillInTheMiddleOfTheBatchKeepsNoneOfIt) {
    const int signal = runChild([&] {
        SqliteProjectStore store(dir.path());
        ProjectSession session = store.open(id);
        fillTargets(*session.document, "second");
        session.document->segments()[kSegments / 2].setTarget({std::make_shared<KillingRun>()});
        store.saveSegments(id, all(*session.document));
    });
    ASSERT_EQ(signal, SIGKILL);
    // Part of the batch reached the log on disk before the kill, uncommitted.
    EXPECT_GT(QFileInfo(walPath()).size(), 0);

    EXPECT_EQ(batchesIn(dir.path(), id), (std::map<QString, int>{{"first", kSegments}}));
    // The database takes the next autosave as if nothing had happened.
    SqliteProjectStore store(dir.path());
    ProjectSession session = store.open(id);
    fillTargets(*session.document, "third");
    store.saveSegments(id, all(*session.document));
    EXPECT_EQ(batchesIn(dir.path(), id), (std::map<QString, int>{{"third", kSegments}}));
    EXPECT_EQ(store.find(id)->translatedCount, kSegments);
}

TEST_F(SaveCrashTest, KillFromOutsideLeavesAllOfTheBatchOrNone) {
    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            SqliteProjectStore store(dir.path());
            ProjectSession session = store.open(id);
            fillTargets(*session.document, QStringLiteral("round%1").arg(round));
            const char go = 1;
            if (::write(ready[1], &go, 1) != 1) ::_exit(2);
            store.saveSegments(id, all(*session.document));
            ::_exit(0);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::kill(pid, SIGKILL);
        ::close(ready[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const std::map<QString, int> batches = batchesIn(dir.path(), id);
        ASSERT_EQ(batches.size(), 1u) << "round " << round << ": a batch was written in part";
        EXPECT_EQ(batches.begin()->second, kSegments);
    }
}
