#include "memory/translation_memory.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "memory/gated_device.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using namespace lumo;

namespace {

class TranslationMemoryTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("data/velmora/tm.db")); }
    SqliteTranslationMemory& tm() {
        if (!m_tm) m_tm = std::make_unique<SqliteTranslationMemory>(path());
        return *m_tm;
    }
    SQLite::Database raw() const {
        return SQLite::Database(path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }
    TmEntry add(const QString& source, const QString& target = QStringLiteral("ترجمه")) {
        return tm().add(source, "en", target, "fa");
    }
    // Every candidate a lookup scores shows with threshold 0 and a large limit.
    QStringList found(const QString& query, double threshold = 0.0) {
        QStringList sources;
        for (const TmMatch& m : tm().search(query, "en", "fa", 1000, threshold)) sources << m.entry.sourceText;
        return sources;
    }
    static TmEntry pair(const QString& source, const QString& target) {
        TmEntry e;
        e.sourceLang = "en";
        e.targetLang = "fa";
        e.sourceText = source;
        e.targetText = target;
        return e;
    }

    // The lookup's best matches of the texts, with the index read from the
    // database and from a snapshot of it, are each the first of a search.
    void expectFirstOfOneSearch(TmLookup& lookup, const std::vector<QString>& texts, const QString& targetLang,
                                double threshold) {
        const std::shared_ptr<const TmIndexSnapshot> snapshot = lookup.indexSnapshot("en", targetLang);
        for (const TmIndexSnapshot* index : {static_cast<const TmIndexSnapshot*>(nullptr), snapshot.get()}) {
            SCOPED_TRACE(index ? "index from a snapshot" : "index from the database");
            const std::vector<std::optional<TmMatch>> best = lookup.bestMatches(texts, "en", targetLang, threshold, index);
            ASSERT_EQ(best.size(), texts.size());
            for (size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(texts[i].toStdString());
                const std::vector<TmMatch> one = tm().search(texts[i], "en", targetLang, 1, threshold);
                ASSERT_EQ(best[i].has_value(), !one.empty());
                if (!one.empty()) {
                    EXPECT_EQ(best[i]->entry, one[0].entry);
                    EXPECT_EQ(best[i]->score, one[0].score);
                }
            }
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SqliteTranslationMemory> m_tm;
};

}  // namespace

TEST_F(TranslationMemoryTest, NewMemoryIsEmptyWithItsTablesAndIndexes) {
    EXPECT_EQ(tm().count(), 0);
    tm().addMany({});
    EXPECT_EQ(tm().count(), 0);
    auto db = raw();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 1);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
    for (const char* table : {"tm_entries", "tm_tokens"}) EXPECT_TRUE(db.tableExists(table)) << table;
    for (const char* index : {"idx_tm_norm", "idx_tm_token"})
        EXPECT_EQ(db.execAndGet(std::string("SELECT COUNT(*) FROM sqlite_master WHERE name = '") + index + "'").getInt(), 1);
}

TEST_F(TranslationMemoryTest, SameNormalisedSourceUpdatesOneEntry) {
    const TmEntry first = tm().add("Open the File.", "en", "باز کن", "fa", QStringLiteral("p1"));
    tm().markUsed(first.id);
    const TmEntry second = tm().add("open the file", "en", "بازش کن", "fa");
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.createdAt, first.createdAt);
    EXPECT_EQ(second.useCount, 1);
    EXPECT_FALSE(second.projectId.has_value());
    EXPECT_EQ(tm().count(), 1);
    const auto matches = tm().search("OPEN THE FILE", "en", "fa");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].entry, second);
    EXPECT_EQ(matches[0].entry.sourceText, "open the file");
    EXPECT_EQ(matches[0].entry.targetText, QStringLiteral("بازش کن"));
    EXPECT_EQ(matches[0].score, 1.0);
}

TEST_F(TranslationMemoryTest, LanguagePairsAreComparedExactly) {
    tm().add("Save", "en", "ذخیره", "fa");
    tm().add("Save", "en", "Speichern", "de");
    tm().add("Save", "EN", "ذخیره", "fa");
    EXPECT_EQ(tm().count(), 3);
    ASSERT_EQ(tm().search("save", "en", "de").size(), 1u);
    EXPECT_EQ(tm().search("save", "en", "de")[0].entry.targetText, "Speichern");
    EXPECT_TRUE(tm().search("save", "en", "FA").empty());
}

TEST_F(TranslationMemoryTest, SourcesWithoutWordsShareOneEntryAndAreNeverLookedUp) {
    add("...");
    add("!?", "دوم");
    EXPECT_EQ(tm().count(), 1);
    EXPECT_EQ(raw().execAndGet("SELECT source_norm FROM tm_entries").getString(), "");
    EXPECT_TRUE(tm().search("...", "en", "fa").empty());
}

TEST_F(TranslationMemoryTest, ExactMatchComesWithItsFuzzyNeighbours) {
    add("Delete the selected file");
    add("Delete the selected files");
    add("Rename the selected file");
    add("Print");
    const auto matches = tm().search("delete the selected file!", "en", "fa");
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].entry.sourceText, "Delete the selected file");
    EXPECT_EQ(matches[0].score, 1.0);
    EXPECT_LT(matches[1].score, 1.0);
    EXPECT_GE(matches[2].score, 0.5);
}

TEST_F(TranslationMemoryTest, QueryWithoutKnownWordsFallsBackToTheRecentEntries) {
    std::vector<TmEntry> batch;
    for (int i = 0; i < 250; ++i) batch.push_back(pair(QStringLiteral("entry number %1").arg(i), "x"));
    tm().addMany(batch);
    // A lookup applying an old entry makes it recent.
    tm().markUsed(tm().search("entry number 3", "en", "fa")[0].entry.id);
    const QStringList recent = found("zzz qqq");
    EXPECT_EQ(recent.size(), 200);
    EXPECT_TRUE(recent.contains("entry number 3"));
    // Scored and filtered like any candidates.
    EXPECT_TRUE(found("zzz qqq", 0.5).isEmpty());
}

TEST_F(TranslationMemoryTest, OnlyTheFirstSixtyWordsOfAnEntryAreIndexed) {
    QStringList words;
    for (int i = 0; i < 60; ++i) words << QStringLiteral("w%1").arg(i);
    add(words.join(u' ') + QStringLiteral(" late"));
    add("late arrival");
    // "late" is the long entry's 61st word: only the short entry is a candidate.
    EXPECT_EQ(found("late"), QStringList{"late arrival"});
    EXPECT_EQ(found("w59").size(), 1);
}

// The mend: thousands of entries share the query's common words (and those
// words sort before its rare ones, so an index walked in word order meets them
// first); the best match must still be among the candidates.
TEST_F(TranslationMemoryTest, BestMatchSurvivesCommonWords) {
    std::vector<TmEntry> batch;
    for (int i = 0; i < 3000; ++i)
        batch.push_back(pair(QStringLiteral("the item %1 is added to the list of the day").arg(i), "x"));
    batch.push_back(pair("The zebra walks to the zoo.", "y"));
    for (int i = 0; i < 3000; ++i) batch.push_back(pair(QStringLiteral("go to the page %1 of the book").arg(i), "x"));
    batch.push_back(pair("the day", "z"));
    batch.push_back(pair("the days", "z"));
    tm().addMany(batch);
    const auto matches = tm().search("the zebra walked to the zoo", "en", "fa");
    ASSERT_FALSE(matches.empty());
    EXPECT_EQ(matches[0].entry.sourceText, "The zebra walks to the zoo.");
    // A short query of common words finds the short entries stored last.
    const auto shortQuery = tm().search("the day!", "en", "fa", 2);
    ASSERT_EQ(shortQuery.size(), 2u);
    EXPECT_EQ(shortQuery[0].entry.sourceText, "the day");
    EXPECT_EQ(shortQuery[1].entry.sourceText, "the days");
}

// The batch lookup of pre-translation answers each text as a search with
// limit 1 does, reading the index from the database or from a snapshot of it:
// exact entries, twins scoring 1.0 beside an exact entry and used more, fuzzy
// matches and ties between them, misses, one-letter words, other language
// pairs, texts that normalise to nothing, repeats.
TEST_F(TranslationMemoryTest, BestMatchesAreTheFirstOfOneSearchPerText) {
    for (const char* source : {"Save your work", "Delete the selected file", "Delete the selected files",
                               "Rename the selected file", "go go", "ab ab", "ab ab ab", "a b c", "a b c a b",
                               "red blue green one", "red blue green two"})
        add(source);
    const TmEntry twin = add("go go go");  // the trigrams and words of "go go"
    tm().markUsed(twin.id);
    tm().markUsed(add("red blue green six").id);
    tm().add("Save your work", "en", QStringLiteral("Speichern"), "de");

    const std::vector<QString> texts = {"Save your work",   "save your WORK!",  "Delete the selected file",
                                        "delete the selected filez", "go go", "go go go", "ab ab", "a b c",
                                        "red blue green",   "red blue green six", "nothing like it", "...", "",
                                        "Save your work"};
    const std::unique_ptr<TmLookup> lookup = tm().openLookup();
    for (const auto& [targetLang, threshold] : {std::pair{"fa", 0.85}, std::pair{"fa", 0.5}, std::pair{"de", 0.85}}) {
        SCOPED_TRACE(std::string(targetLang) + " " + std::to_string(threshold));
        expectFirstOfOneSearch(*lookup, texts, targetLang, threshold);
    }
    // The twin ranks before the exact entry when there is room for both; a
    // search for one match gives the exact entry alone.
    EXPECT_EQ(tm().search("go go", "en", "fa", 2, 0.85)[0].entry.id, twin.id);
    EXPECT_EQ(tm().search("go go", "en", "fa", 1, 0.85)[0].entry.sourceText, "go go");
}

// Words shared by thousands of entries are read only around the query's
// length, bucket by bucket outwards, when the query has many of them: a
// snapshot of the index walks them alike, for short and long queries, near
// and far from the stored lengths. A snapshot answers only for its own
// language pair.
TEST_F(TranslationMemoryTest, SnapshotLookupsReadCommonWordsAsTheDatabaseDoes) {
    const QString common = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
                           "sigma tau";  // 19 words: more postings each than a lookup reads of one
    std::vector<TmEntry> batch;
    for (int i = 0; i < 4000; ++i)
        batch.push_back(pair(common + QStringLiteral(" %1 ").arg(i) + QString(i % 50, u'z'), "x"));
    batch.push_back(pair("The zebra walks to the zoo.", "z"));
    batch.push_back(pair("alpha beta", "z"));
    tm().addMany(batch);
    tm().add("alpha beta", "en", "Alpha", "de");
    const std::vector<QString> texts = {common,
                                        common + " 17 zzzzzzzzzzzzzzzzz",
                                        common + " 3999 " + QString(45, u'z'),
                                        "tau sigma rho pi omicron xi nu mu lambda kappa iota theta eta zeta 12",
                                        common + " upsilon phi chi psi omega " + QString(120, u'q'),
                                        "alpha beta gamma",
                                        "the zebra walked to the zoo"};
    const std::unique_ptr<TmLookup> lookup = tm().openLookup();
    for (const double threshold : {0.3, 0.85}) {
        SCOPED_TRACE(threshold);
        expectFirstOfOneSearch(*lookup, texts, "fa", threshold);
    }
    const auto german = lookup->indexSnapshot("en", "de");
    EXPECT_THROW(lookup->bestMatches(texts, "en", "fa", 0.85, german.get()), StateError);
}

TEST_F(TranslationMemoryTest, FailedBatchLeavesNothingBehind) {
    add("kept");
    raw().exec("CREATE TRIGGER refuse BEFORE INSERT ON tm_entries WHEN NEW.source_text = 'boom' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::vector<TmEntry> batch{pair("first new", "a"), pair("kept", "changed"), pair("boom", "b")};
    // The same batch written directly and by a TMX import, whose writes run
    // on a thread of their own.
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"addMany", [&] { tm().addMany(batch); }},
        {"importTmx", [&] { tm().importTmx(buildTmx(batch, QStringLiteral("en"), std::nullopt)); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "the batch should have failed";
        } catch (const IoError& e) {
            EXPECT_EQ(e.message(), messages::databaseFailed("tm.db", "refused"));
        }
        EXPECT_EQ(tm().count(), 1);
        EXPECT_EQ(found("first new", 0.5), QStringList{});
        EXPECT_EQ(tm().search("kept", "en", "fa")[0].entry.targetText, QStringLiteral("ترجمه"));
    }
    // The store works on after the failures.
    add("first new");
    EXPECT_EQ(found("first new", 0.5), QStringList{"first new"});
    EXPECT_EQ(tm().importTmx(buildTmx({pair("second new", "c")}, QStringLiteral("en"), std::nullopt)).imported, 1);
    EXPECT_EQ(found("second new", 0.5), QStringList{"second new"});
}

TEST_F(TranslationMemoryTest, MalformedTimestampFailsTheLookupThatReadsIt) {
    add("Open the file");
    raw().exec("UPDATE tm_entries SET last_used_at = 'yesterday'");
    EXPECT_THROW(tm().search("open the file", "en", "fa"), FormatError);
    tm().markUsed("no-such-id");  // changes nothing, reports nothing
}

// A memory made before the lookup index and before pairs kept their tags.
TEST_F(TranslationMemoryTest, DatabaseWrittenWithoutTheLookupIndexIsIndexedOnOpen) {
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        auto db = raw();
        db.exec("CREATE TABLE tm_entries (id TEXT PRIMARY KEY, source_lang TEXT NOT NULL, target_lang TEXT NOT NULL, "
                "source_text TEXT NOT NULL, target_text TEXT NOT NULL, source_norm TEXT NOT NULL, project_id TEXT, "
                "created_at TEXT NOT NULL, last_used_at TEXT, use_count INTEGER NOT NULL DEFAULT 0, "
                "UNIQUE(source_norm, source_lang, target_lang))");
        db.exec("INSERT INTO tm_entries VALUES ('a', 'en', 'fa', 'Open the file', 'باز', 'open the file', NULL, "
                "'2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 4)");
    }
    const auto matches = tm().search("Open the files", "en", "fa");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].entry.id, "a");
    EXPECT_EQ(matches[0].entry.useCount, 4);
    EXPECT_FALSE(matches[0].entry.hasTags());  // made before tags: a plain pair
    add("Close the file");
    EXPECT_EQ(found("the file", 0.5).size(), 2);

    // The tag columns came with empty defaults, so a program that writes only
    // the file format's columns still can; a pair with tags takes its entry over.
    raw().exec("INSERT INTO tm_entries (id, source_lang, target_lang, source_text, target_text, source_norm, "
               "created_at) VALUES ('b', 'en', 'fa', 'Print', 'چاپ', 'print', '2024-01-01T00:00:00.000Z')");
    EXPECT_FALSE(tm().search("Print", "en", "fa")[0].entry.hasTags());
    TmEntry tagged = pair("Open the file", QStringLiteral("پرونده را باز کن"));
    tagged.taggedSource = "Open the [[1]]file[[/1]]";
    tagged.taggedTarget = QStringLiteral("[[1]]پرونده[[/1]] را باز کن");
    tagged.codes.source = {{1, InlineCode::Element::pair, {{"<b>", false}}, {{"</b>", false}}, ""}};
    tm().add(tagged);
    const TmEntry stored = tm().search("Open the file", "en", "fa")[0].entry;
    EXPECT_EQ(stored.id, "a");
    EXPECT_EQ(stored.taggedTarget, tagged.taggedTarget);
    EXPECT_EQ(stored.codes, tagged.codes);
    // The later pair wins whole: a plain one clears the tags.
    add("Open the file", QStringLiteral("باز کن"));
    EXPECT_FALSE(tm().search("Open the file", "en", "fa")[0].entry.hasTags());
}

namespace {

// n distinct pairs "unit 0" ... "unit n-1".
std::vector<TmEntry> numberedPairs(int n) {
    std::vector<TmEntry> pairs;
    for (int i = 0; i < n; ++i) {
        TmEntry e;
        e.sourceLang = "en";
        e.targetLang = "fa";
        e.sourceText = QStringLiteral("unit %1 of the file").arg(i);
        e.targetText = QStringLiteral("واحد %1").arg(i);
        pairs.push_back(std::move(e));
    }
    return pairs;
}

TEST_F(TranslationMemoryTest, AnImportOwnsTheMemoryUntilItEnds) {
    add("Open the file");
    const std::unique_ptr<TmLookup> lookup = tm().openLookup();  // a worker thread's connection

    const QByteArray tmx = buildTmx(numberedPairs(3), QStringLiteral("en"), std::nullopt);
    QBuffer file;
    file.setData(tmx);
    file.open(QIODevice::ReadOnly);
    lumo::test::ImportGate gate;
    lumo::test::GatedDevice gated(file, gate);
    std::optional<TmxImportResult> imported;
    std::thread importer([&] { imported = tm().importTmx(gated); });
    gate.waitUntilReached();

    // Every other call, from any thread, is refused and does nothing.
    const std::vector<std::pair<const char*, std::function<void()>>> calls{
        {"add", [&] { add("Close the file"); }},
        {"addMany", [&] { tm().addMany({pair("Close the file", "ببند")}); }},
        {"search", [&] { tm().search("Open the file", "en", "fa"); }},
        {"markUsed", [&] { tm().markUsed("no-such-id"); }},
        {"count", [&] { tm().count(); }},
        {"importTmx", [&] { tm().importTmx(tmx); }},
        {"exportTmx", [&] { tm().exportTmx(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "the call should have been refused";
        } catch (const MemoryBusyError& e) {
            EXPECT_EQ(e.message(), messages::memoryBusy());
        }
        std::thread([&] { EXPECT_THROW(call(), MemoryBusyError); }).join();
    }
    // A read-only connection answers meanwhile, from the memory as it was.
    EXPECT_EQ(lookup->count(), 1);
    EXPECT_EQ(lookup->search("Open the files", "en", "fa").size(), 1u);

    gate.open();
    importer.join();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->imported, 3);
    EXPECT_EQ(tm().count(), 4);
    EXPECT_EQ(lookup->count(), 4);
    EXPECT_EQ(lookup->search("unit 2 of the file", "en", "fa", 1)[0].entry.targetText, QStringLiteral("واحد 2"));
    add("Close the file");
    EXPECT_EQ(tm().count(), 5);
}

TEST_F(TranslationMemoryTest, AnImportFailingAfterItsFirstChunkRollsEverythingBack) {
    add("kept");
    // The writing thread takes 12,500 pairs first, then 25,000: a file that
    // breaks after 40,000 pairs is read past the second hand-over, which waits
    // until the writer has taken the first chunk, so that chunk is written
    // inside the transaction when the failure comes. A row refused in the
    // second chunk fails after the first is written.
    QByteArray brokenEnd = buildTmx(numberedPairs(40000), QStringLiteral("en"), std::nullopt);
    brokenEnd.truncate(brokenEnd.lastIndexOf("</body>"));
    brokenEnd += "<tu><tuv xml:lang=\"en\"><seg>cut</tuv></tu></body></tmx>";
    const struct {
        const char* name;
        QByteArray tmx;
        std::function<void()> prepare;
        std::function<void(const LumoError&)> check;
    } cases[] = {
        {"the file breaks after the second chunk", brokenEnd, [] {},
         [](const LumoError& e) {
             EXPECT_NE(dynamic_cast<const FormatError*>(&e), nullptr) << e.toString().toStdString();
         }},
        {"the store refuses a row of the second chunk",
         buildTmx(numberedPairs(14000), QStringLiteral("en"), std::nullopt),
         [&] {
             raw().exec("CREATE TRIGGER refuse BEFORE INSERT ON tm_entries WHEN NEW.source_text = 'unit 13000 of the file' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
         },
         [](const LumoError& e) { EXPECT_EQ(e.message(), messages::databaseFailed("tm.db", "refused")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        try {
            tm().importTmx(c.tmx);
            ADD_FAILURE() << "the import should have failed";
        } catch (const LumoError& e) {
            c.check(e);
        }
        EXPECT_EQ(tm().count(), 1);
        EXPECT_EQ(found("unit 1 of the file", 0.9), QStringList{});
        EXPECT_EQ(tm().openLookup()->count(), 1);
    }
    // Usable afterwards, by the memory and by a lookup connection.
    raw().exec("DROP TRIGGER refuse");
    EXPECT_EQ(tm().importTmx(buildTmx(numberedPairs(2), QStringLiteral("en"), std::nullopt)).imported, 2);
    EXPECT_EQ(found("unit 1 of the file", 0.9), QStringList{"unit 1 of the file"});
    EXPECT_EQ(tm().openLookup()->search("unit 1 of the file", "en", "fa", 1).size(), 1u);
}

}  // namespace
