#pragma once
// The translation memory: source/target pairs, one per distinct normalised
// source and language pair, in one SQLite database ("tm.db" in the data
// folder), answering lookups with ranked fuzzy matches.
//
// All operations run synchronously. Database failures raise IoError (a busy or
// locked file gets a Persian message); a failed write leaves the database as
// it was before the call. Rows with malformed timestamps fail the read that
// meets them with FormatError.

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
class TmWriter;

class TranslationMemory {
public:
    virtual ~TranslationMemory() = default;

    // Stores one pair: a new entry, or for a source that normalises like a
    // stored one of the same language pair, that entry with the new source and
    // target texts and project (its id, creation time and use count stay).
    // Returns the stored entry.
    virtual TmEntry add(const QString& sourceText, const QString& sourceLang, const QString& targetText,
                        const QString& targetLang, const std::optional<QString>& projectId = std::nullopt) = 0;
    // add() for every entry in list order (only languages, texts and project
    // are used), in one transaction: all or nothing.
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
    // (the store may write on a thread of its own meanwhile).
    virtual TmxImportResult importTmx(QIODevice& device, const TmxLimits& limits = {}) = 0;
    TmxImportResult importTmx(const QByteArray& bytes);
    // The TMX of the entries of the given languages (all when none is given).
    virtual QByteArray exportTmx(const std::optional<QString>& sourceLang = std::nullopt,
                                 const std::optional<QString>& targetLang = std::nullopt) = 0;
};

class SqliteTranslationMemory final : public TranslationMemory {
public:
    // Opens or creates the database at path (creating its folders), creates the
    // memory's tables and indexes when missing, and brings the lookup index up
    // to date when the database was written without it. Raises IoError.
    explicit SqliteTranslationMemory(const QString& path);
    ~SqliteTranslationMemory() override;

    using TranslationMemory::importTmx;
    TmEntry add(const QString& sourceText, const QString& sourceLang, const QString& targetText,
                const QString& targetLang, const std::optional<QString>& projectId = std::nullopt) override;
    void addMany(const std::vector<TmEntry>& entries) override;
    std::vector<TmMatch> search(const QString& sourceText, const QString& sourceLang, const QString& targetLang,
                                int limit = 10, double threshold = 0.5) override;
    void markUsed(const QString& id) override;
    qint64 count() override;
    TmxImportResult importTmx(QIODevice& device, const TmxLimits& limits = {}) override;
    QByteArray exportTmx(const std::optional<QString>& sourceLang = std::nullopt,
                         const std::optional<QString>& targetLang = std::nullopt) override;

    const QString& path() const { return m_path; }

private:
    std::vector<TmEntry> _candidates(const QString& norm, const QString& sourceLang, const QString& targetLang,
                                     int limit, double threshold);

    QString m_path;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<db::StatementCache> m_cache;  // declared after m_db: destroyed before it
    std::unique_ptr<TmCandidateIndex> m_index;
    std::unique_ptr<TmWriter> m_writer;
};

// The memory on "tm.db" in the given data folder.
std::unique_ptr<TranslationMemory> createTranslationMemory(const QString& dataFolder);

}  // namespace lumo
