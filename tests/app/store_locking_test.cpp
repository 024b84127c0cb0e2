// Every store of the data folder meets a database another program holds
// locked the same way: the write is refused with the one Persian message that
// names the file, and nothing of it is kept once the lock is gone.

#include "domain/errors.h"
#include "domain/inline_codec.h"
#include "memory/translation_memory.h"
#include "projects/project_test_support.h"
#include "projects/sqlite_project_store.h"
#include "terminology/terminology_store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <functional>

using namespace lumo;

namespace {

// One store under test: a name used by SCOPED_TRACE, and a factory that builds the store in a
// given folder.
struct LockCase {
    const char* store;
    // Makes the store in the folder with one row written; returns the
    // database file to lock, the writes to try while it is locked, and a
    // count of the rows written so far.
    struct Opened {
        // The SQLite file that a second connection opens and locks.
        QString databasePath;
        // Every one of these must throw IoError while the lock is held. A write that returns
        // instead is reported as a failure.
        std::vector<std::function<void()>> writes;
        // Called before and after the lock, and compared, so it must read what is actually stored.
        std::function<int()> rows;
    };
    std::function<Opened(const QString& folder)> open;
};

// The three stores: translation memory, glossary and project store. Each lambda keeps its store in
// a shared_ptr captured by the write and count closures, so the store outlives open().
std::vector<LockCase> lockCases() {
    return {
        {"memory",
         [](const QString& folder) {
             auto tm = std::make_shared<SqliteTranslationMemory>(QDir(folder).filePath("tm.db"));
             // Written before the lock, so the database file exists and the count starts at 1.
             tm->add("kept", "en", "نگه", "fa");
             return LockCase::Opened{QDir(folder).filePath("tm.db"),
                                     {[tm] { tm->add("new", "en", "نو", "fa"); },
                                      [tm] {
                                          // A one-unit TMX import: a bulk write that must be
                                          // refused just like the single add.
                                          tm->importTmx(QByteArray("<tmx><body><tu><tuv xml:lang='en'><seg>a</seg></tuv>"
                                                                   "<tuv xml:lang='fa'><seg>b</seg></tuv></tu></body></tmx>"));
                                      }},
                                     [tm] { return tm->count(); }};
         }},
        {"glossary",
         [](const QString& folder) {
             auto terms = std::make_shared<SqliteTerminologyStore>(QDir(folder).filePath("terms.db"));
             terms->add({"kept", "نگه", "en", "fa"});
             // A two-row CSV import after its header line, tried as well as a single add.
             return LockCase::Opened{QDir(folder).filePath("terms.db"),
                                     {[terms] { terms->importCsv("source,target\none,1\ntwo,2\n", "en", "fa"); },
                                      [terms] { terms->add({"new", "نو", "en", "fa"}); }},
                                     [terms] { return int(terms->list("en", "fa").size()); }};
         }},
        {"project",
         [](const QString& folder) {
             // The project store takes the folder itself; each project's database lives in that
             // project's own directory, hence projectDirectory(id) below.
             auto store = std::make_shared<SqliteProjectStore>(folder);
             auto session = std::make_shared<ProjectSession>(
                 store->create(test::sampleDocument(), "Guide", test::sampleBytes(), std::nullopt, "xliff"));
             const QString id = session->summary.id;
             // Counts translated segments by reopening the project from disk, not from the
             // session, whose segment the write changes in memory before the save is refused.
             const auto translatedRows = [store, id] { return store->open(id).document->translatedCount(); };
             return LockCase::Opened{QDir(store->projectDirectory(id)).filePath("project.db"),
                                     {[store, session] {
                                         // Sets the first segment's target from placeholder-coded
                                         // text and saves only that segment.
                                         Segment& first = session->document->segments().front();
                                         first.replaceTarget(*placeholderCodec(first).decode("ترجمه").runs);
                                         store->saveSegments(session->summary.id, {&first});
                                     }},
                                     translatedRows};
         }},
    };
}

TEST(StoreLockingTest, ALockedDatabaseRefusesTheWriteInPersianAndKeepsNothingOfIt) {
    for (const LockCase& c : lockCases()) {
        SCOPED_TRACE(c.store);
        QTemporaryDir folder;
        const LockCase::Opened opened = c.open(folder.path());
        const int before = opened.rows();
        {
            // A second connection on the encoded file name holds an exclusive transaction for the
            // whole loop, so every write meets the lock.
            SQLite::Database other(QFile::encodeName(opened.databasePath).toStdString(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            for (const auto& write : opened.writes) {
                try {
                    write();
                    ADD_FAILURE() << "wrote into a locked database";
                } catch (const IoError& e) {
                    // The expected message names only the file name, not the full path.
                    const QString name = QFileInfo(opened.databasePath).fileName();
                    EXPECT_EQ(e.message(), QStringLiteral("پایگاه داده\u200cی «%1» در دست برنامه\u200cی دیگری قفل "
                                                          "است؛ کمی بعد دوباره تلاش کنید.")
                                               .arg(name));
                }
            }
            // The lock is released before the re-count, so an equal count shows that a refused
            // write committed nothing.
            other.exec("ROLLBACK");
        }
        EXPECT_EQ(opened.rows(), before);
    }
}

}  // namespace
