#include "terminology/terminology_store.h"
#include "domain/messages.h"

#include "domain/errors.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

class TerminologyStoreTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("nested/folder/terms.db")); }
    SqliteTerminologyStore& store() {
        if (!m_store) m_store = std::make_unique<SqliteTerminologyStore>(path());
        return *m_store;
    }
    static TermInput input(const QString& source, const QString& target, std::optional<QString> project = {}) {
        return {source, target, QStringLiteral("en"), QStringLiteral("fa"), std::nullopt, false, false, project};
    }
    // A raw connection beside the store, as another program would have.
    SQLite::Database raw() const {
        return SQLite::Database(path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SqliteTerminologyStore> m_store;
};

QStringList sources(const std::vector<Term>& terms) {
    QStringList out;
    for (const Term& t : terms) out << t.sourceTerm + (t.projectId ? u'@' + *t.projectId : QString());
    return out;
}

}  // namespace

TEST_F(TerminologyStoreTest, FreshDatabaseIsEmptyAtVersionTwo) {
    EXPECT_EQ(store().count(), 0);
    EXPECT_EQ(raw().execAndGet("PRAGMA user_version").getInt(), 2);
    EXPECT_EQ(raw().execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(TerminologyStoreTest, SameNormalisedSourceUpdatesTheTermInPlace) {
    TermInput first = input("Save File", QStringLiteral("ذخیره\u200cی پرونده"));
    first.definition = QStringLiteral("menu command");
    const Term a = store().add(first);
    TermInput second = input("save file!", QStringLiteral("ذخیره"));
    second.forbidden = true;
    second.caseSensitive = true;
    const Term b = store().add(second);
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.createdAt, a.createdAt);
    const auto terms = store().list("en", "fa");
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0], b);
    EXPECT_EQ(terms[0].sourceTerm, "save file!");
    EXPECT_EQ(terms[0].targetTerm, QStringLiteral("ذخیره"));
    EXPECT_FALSE(terms[0].definition.has_value());  // an absent definition clears the old one
    EXPECT_TRUE(terms[0].forbidden);
    EXPECT_TRUE(terms[0].caseSensitive);
}

TEST_F(TerminologyStoreTest, ListsAndCountsByPairAndProject) {
    store().add(input("file", "a"));
    store().add(input("file", "b", QStringLiteral("p1")));
    store().add(input("Zone", "c", QStringLiteral("p2")));
    store().add(input("apple", "d", QStringLiteral("p1")));
    store().add({"file", "e", "en", "de", std::nullopt, false, false, std::nullopt});
    store().add({"file", "f", "EN", "fa", std::nullopt, false, false, std::nullopt});
    EXPECT_EQ(sources(store().list("en", "fa", QStringLiteral("p1"))), (QStringList{"apple@p1", "file", "file@p1"}));
    // Byte order: upper-case Latin letters sort before lower-case ones.
    EXPECT_EQ(sources(store().list("en", "fa")), (QStringList{"Zone@p2", "apple@p1", "file", "file@p1"}));
    EXPECT_EQ(store().count(), 6);
    EXPECT_EQ(store().count(QStringLiteral("p1")), 5);  // global terms of every pair plus p1's
    store().deleteTerm(store().list("en", "de")[0].id);
    store().deleteTerm(QStringLiteral("no-such-id"));
    EXPECT_EQ(store().count(), 5);
}

TEST_F(TerminologyStoreTest, DefinitionsAndProjectIdsReadBackAsStored) {
    TermInput in = input("a", "b");
    in.definition = QString();
    store().add(in);
    store().add(input("c", "d"));
    auto db = raw();
    db.exec("INSERT INTO terms (id, source_lang, target_lang, source_term, target_term, source_norm, project_id, "
            "created_at, updated_at) VALUES ('x', 'en', 'fa', 'e', 'f', 'e', '', '2024-01-02T03:04:05.678901Z', "
            "'2024-01-02T03:04:05.678Z')");
    const auto terms = store().list("en", "fa");
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0].definition, QString());
    EXPECT_FALSE(terms[1].definition.has_value());
    EXPECT_FALSE(terms[2].projectId.has_value());
    EXPECT_EQ(terms[2].createdAt.toString(Qt::ISODateWithMs), "2024-01-02T03:04:05.678Z");
}

TEST_F(TerminologyStoreTest, MalformedTimestampFailsTheList) {
    store().add(input("a", "b"));
    raw().exec("UPDATE terms SET updated_at = '2024-13-01T00:00:00.000Z'");
    EXPECT_THROW(store().list("en", "fa"), FormatError);
}

TEST_F(TerminologyStoreTest, OldSchemasAreUpgraded) {
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        m_store.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path() + QLatin1String(suffix));
        {
            QDir().mkpath(QFileInfo(path()).absolutePath());
            auto db = raw();
            db.exec("CREATE TABLE terms (id TEXT PRIMARY KEY, source_lang TEXT NOT NULL, target_lang TEXT NOT NULL, "
                    "source_term TEXT NOT NULL, target_term TEXT NOT NULL, source_norm TEXT NOT NULL, definition TEXT, "
                    "forbidden INTEGER, case_sensitive INTEGER, project_id TEXT, created_at TEXT NOT NULL, "
                    "updated_at TEXT)");
            db.exec("INSERT INTO terms VALUES "
                    "('1', 'en', 'fa', 'Save', 'ذخیره', 'save', NULL, 1, NULL, NULL, '2023-01-01T00:00:00.000Z', "
                    "'2023-01-02T00:00:00.000Z'),"
                    "('2', 'en', 'fa', 'save', 'نگه', 'save', NULL, 0, 0, '', '2023-01-01T00:00:00.000Z', NULL),"
                    "('3', 'en', 'fa', 'Open', 'باز', 'open', 'def', 0, 1, 'p', '2023-01-01T00:00:00.000Z', "
                    "'2023-01-01T00:00:00.000Z'),"
                    "('4', 'en', 'fa', 'Close', 'بستن', 'close', NULL, NULL, NULL, NULL, '2023-01-01T00:00:00.000Z', "
                    "NULL)");
            db.exec("PRAGMA user_version = " + std::to_string(version));
        }
        const auto terms = store().list("en", "fa", QStringLiteral("p"));
        // NULL projects became global; row 2 collided with row 1 and was dropped;
        // row 4 kept its place with default flags and update time.
        ASSERT_EQ(sources(terms), (QStringList{"Close", "Open@p", "Save"}));
        EXPECT_FALSE(terms[0].forbidden);
        EXPECT_TRUE(terms[1].caseSensitive);
        EXPECT_TRUE(terms[2].forbidden);
        EXPECT_EQ(raw().execAndGet("PRAGMA user_version").getInt(), 2);
        EXPECT_FALSE(raw().tableExists("terms_v2"));
    }
}

TEST_F(TerminologyStoreTest, UnusableOldTableIsRefusedAndLeftAsItWas) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    {
        auto db = raw();
        db.exec("CREATE TABLE terms (id TEXT PRIMARY KEY, source_term TEXT, target_term TEXT)");
        db.exec("INSERT INTO terms VALUES ('1', 'a', 'b')");
        db.exec("PRAGMA user_version = 1");
    }
    try {
        store();
        FAIL() << "opened a glossary it could not upgrade";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), messages::glossaryUpgradeColumnMissing("terms.db", "source_lang"));
    }
    auto db = raw();
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 1);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM terms").getInt(), 1);
    EXPECT_FALSE(db.tableExists("terms_v2"));
}

TEST_F(TerminologyStoreTest, CsvImportIsAllOrNothing) {
    const QByteArray csv = "source,target\nfirst,1\n\"second,2\nthird,3\n";
    try {
        store().importCsv(csv, "en", "fa");
        FAIL() << "imported a file with an unclosed quotation mark";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("فایل CSV خراب است: نقل\u200cقولی که در سطر 3 باز شده بسته نشده است؛ "
                                              "چیزی وارد نشد."));
    }
    EXPECT_EQ(store().count(), 0);
}
