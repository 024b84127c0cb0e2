#pragma once
// The translation memory: source/target pairs, one per distinct normalised
// source and language pair, in one SQLite database ("tm.db" in the data
// folder), answering lookups with ranked fuzzy matches.
//
// All operations run synchronously. Database failures raise IoError (a busy or
// locked file gets a Persian message); a failed write leaves the database as
// it was before the call. Rows with malformed timestamps or damaged tag
// codes fail the read that meets them with FormatError.
//
// One call at a time: a memory serves one call, on whichever thread, and
// refuses a call that comes while another runs (a TMX import on a worker
// thread, typically) with MemoryBusyError before doing anything. Lookups on
// worker threads go through read-only connections of their own (TmLookup):
// opening one is a call of the memory, but once open an import does not hold
// it up.

#include "memory/exclusive_use.h"
#include "memory/tm_entry.h"
#include "memory/tmx.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}
namespace lumo::db {
class StatementCache;
}

namespace lumo {

class TmCandidateIndex;
class TmIndexSnapshot;
class TmReader;
class TmWriter;
class TmLookup;

class TranslationMemory {
public:
    virtual ~TranslationMemory() = default;

    // Stores one pair (its languages, plain and tagged texts, codes and
    // project; tm_pairs.h makes pairs with tags): a new entry, or for a source
    // that normalises like a stored one of the same language pair, that entry
    // with the pair's texts, tags and project (its id, creation time and use
    // count stay). Returns the stored entry.
    virtual TmEntry add(const TmEntry& pair) = 0;
    // add() of a pair of plain texts.
    TmEntry add(const QString& sourceText, const QString& sourceLang, const QString& targetText,
                const QString& targetLang, const std::optional<QString>& projectId = std::nullopt);
    // add() for every entry in list order, in one transaction: all or nothing.
    virtual void addMany(const std::vector<TmEntry>& entries) = 0;
    // Fuzzy matches of the source text in the language pair, best first, at most
    // limit long; non-exact matches need at least threshold. Empty when the
    // text normalises to nothing.
    virtual std::vector<TmMatch> search(const QString& sourceText, const QString& sourceLang, const QString& targetLang,
                                        int limit = 10, double threshold = 0.5) = 0;
    // Counts one more use of the entry; an unknown id changes nothing.
    virtual void markUsed(const QString& id) = 0;
    // Entries of every language pair.
    virtual qint64 count() = 0;
    // Reads the TMX file as a stream and adds its pairs in one transaction.
    // Malformed XML or a file beyond the limits raises FormatError and the
    // store stays unchanged. The device is read on the calling thread only
    // (the store may write on a thread of its own meanwhile). The memory is
    // the import's until it returns: every other call is refused meanwhile.
    virtual TmxImportResult importTmx(QIODevice& device, const TmxLimits& limits = {}) = 0;
    TmxImportResult importTmx(const QByteArray& bytes);
    // The TMX of the entries of the given languages (all when none is given).
    virtual QByteArray exportTmx(const std::optional<QString>& sourceLang = std::nullopt,
                                 const std::optional<QString>& targetLang = std::nullopt) = 0;
    // A read-only lookup connection to the memory, for a worker thread (see
    // TmLookup). Opening it is a call like any other: refused with
    // MemoryBusyError while an import runs. Raises IoError.
    virtual std::unique_ptr<TmLookup> openLookup() = 0;
};

class SqliteTranslationMemory final : public TranslationMemory {
public:
    // Opens or creates the database at path (creating its folders), creates the
    // memory's tables and indexes when missing, adds the columns of tagged
    // pairs to a database made before them (its entries read as plain pairs),
    // and brings the lookup index up to date when the database was written
    // without it. Raises IoError.
    explicit SqliteTranslationMemory(const QString& path);
    ~SqliteTranslationMemory() override;

    using TranslationMemory::add;
    using TranslationMemory::importTmx;
    TmEntry add(const TmEntry& pair) override;
    void addMany(const std::vector<TmEntry>& entries) override;
    std::vector<TmMatch> search(const QString& sourceText, const QString& sourceLang, const QString& targetLang,
                                int limit = 10, double threshold = 0.5) override;
    void markUsed(const QString& id) override;
    qint64 count() override;
    TmxImportResult importTmx(QIODevice& device, const TmxLimits& limits = {}) override;
    QByteArray exportTmx(const std::optional<QString>& sourceLang = std::nullopt,
                         const std::optional<QString>& targetLang = std::nullopt) override;

    std::unique_ptr<TmLookup> openLookup() override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
    ExclusiveUse m_use;
    // The connection, opened without SQLite's mutex: m_use keeps it to one call.
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<db::StatementCache> m_cache;  // declared after m_db: destroyed before it
    std::unique_ptr<TmCandidateIndex> m_index;
    std::unique_ptr<TmReader> m_reader;
    std::unique_ptr<TmWriter> m_writer;
};

// A read-only connection to a memory's database that answers lookups as the
// memory does, for a thread other than the memory's own user: while an import
// writes, it sees the entries as they were before the import. Open it after
// the memory itself (which creates the tables and brings the lookup index up
// to date). One call at a time, like the memory (MemoryBusyError otherwise):
// each thread opens its own.
class TmLookup {
public:
    explicit TmLookup(const QString& path);  // raises IoError
    ~TmLookup();
    std::vector<TmMatch> search(const QString& sourceText, const QString& sourceLang, const QString& targetLang,
                                int limit = 10, double threshold = 0.5);
    // The best match of each text, one for one: exactly the first of
    // search(text, sourceLang, targetLang, 1, threshold), none where that is
    // empty. Cheaper than one search() per text: the exact entries of all the
    // texts are read together, and a text with one gets no fuzzy lookup. The
    // texts all meet the memory as it was when the call began; with an index
    // snapshot of the language pair (see indexSnapshot()), the index as it
    // was when the snapshot was taken, and the lookups read no index from
    // the database. A snapshot of another language pair raises StateError.
    std::vector<std::optional<TmMatch>> bestMatches(const std::vector<QString>& sourceTexts, const QString& sourceLang,
                                                    const QString& targetLang, double threshold,
                                                    const TmIndexSnapshot* index = nullptr);
    // The lookup index of the language pair read into memory, for
    // bestMatches() over many texts: reading it costs about as much as a few
    // hundred lookups from the database (a quarter of a second for 100,000
    // entries), and each lookup from it costs a fraction of one. Immutable,
    // so lookups on several threads may share it. Raises IoError.
    std::shared_ptr<const TmIndexSnapshot> indexSnapshot(const QString& sourceLang, const QString& targetLang);
    qint64 count();

private:
    QString m_path;
    ExclusiveUse m_use;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<db::StatementCache> m_cache;
    std::unique_ptr<TmCandidateIndex> m_index;
    std::unique_ptr<TmReader> m_reader;
};

// The memory on "tm.db" in the given data folder.
std::unique_ptr<TranslationMemory> createTranslationMemory(const QString& dataFolder);

}  // namespace lumo
