#include "memory/translation_memory.h"

#include "domain/errors.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <functional>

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
            EXPECT_EQ(e.message(), "tm.db: refused");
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
    add("Close the file");
    EXPECT_EQ(found("the file", 0.5).size(), 2);
}
