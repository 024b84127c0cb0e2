#pragma once
// The glossary store: terms of a language pair, global or owned by a project,
// in one SQLite database ("terms.db" in the data folder). All operations run
// synchronously and raise IoError when the database fails (a busy or locked
// file gets a Persian message); a failed batch leaves the database unchanged.

#include "terminology/term.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace lumo {

// The values a caller gives for one term (callers trim the texts).
struct TermInput {
    QString sourceTerm;
    QString targetTerm;
    QString sourceLang;
    QString targetLang;
    std::optional<QString> definition;  // absent clears a stored definition
    bool forbidden = false;
    bool caseSensitive = false;
    std::optional<QString> projectId;  // absent: a global term
};

struct CsvImportResult {
    int imported = 0;
    int skipped = 0;

    bool operator==(const CsvImportResult&) const = default;
};

class TerminologyStore {
public:
    virtual ~TerminologyStore() = default;

    // Inserts the term, or updates the term with the same normalised source,
    // language pair and project (keeping its id and creation time). Returns
    // the stored term.
    virtual Term add(const TermInput& input) = 0;
    // add() for each input, in order, in one transaction: all or nothing.
    virtual std::vector<Term> addMany(const std::vector<TermInput>& inputs) = 0;
    // Terms of the pair ordered by source term (byte order of UTF-8). With a
    // project id: the global terms plus that project's; without: all projects.
    virtual std::vector<Term> list(const QString& sourceLang, const QString& targetLang,
                                   const std::optional<QString>& projectId = std::nullopt) = 0;
    // Removes the term; an unknown id changes nothing.
    virtual void deleteTerm(const QString& id) = 0;
    // Terms of every pair: all of them, or the global ones plus one project's.
    virtual qint64 count(const std::optional<QString>& projectId = std::nullopt) = 0;

    // Glossary CSV (source, target, definition, forbidden), in UTF-8 or UTF-16
    // as its mark or zero bytes say (domain/text_encoding.h). The whole file is
    // read before anything is written and imported in one transaction; a file
    // with an unclosed quotation mark raises FormatError and imports nothing.
    virtual CsvImportResult importCsv(const QByteArray& bytes, const QString& sourceLang, const QString& targetLang,
                                      const std::optional<QString>& projectId = std::nullopt) = 0;
    // Every term of the pair (all projects, list order) as UTF-8 CSV with a header.
    virtual QByteArray exportCsv(const QString& sourceLang, const QString& targetLang) = 0;
};

class SqliteTerminologyStore final : public TerminologyStore {
public:
    // Opens or creates the database at path (creating its folders), upgrades an
    // older glossary table to the current schema in one transaction, and makes
    // sure the indexes exist. Raises IoError, or FormatError when an old
    // glossary table lacks a column it needs.
    explicit SqliteTerminologyStore(const QString& path);
    ~SqliteTerminologyStore() override;

    Term add(const TermInput& input) override;
    std::vector<Term> addMany(const std::vector<TermInput>& inputs) override;
    std::vector<Term> list(const QString& sourceLang, const QString& targetLang,
                           const std::optional<QString>& projectId = std::nullopt) override;
    void deleteTerm(const QString& id) override;
    qint64 count(const std::optional<QString>& projectId = std::nullopt) override;
    CsvImportResult importCsv(const QByteArray& bytes, const QString& sourceLang, const QString& targetLang,
                              const std::optional<QString>& projectId = std::nullopt) override;
    QByteArray exportCsv(const QString& sourceLang, const QString& targetLang) override;

    const QString& path() const { return m_path; }

private:
    void _migrate();
    Term _upsert(const TermInput& input);

    QString m_path;
    std::unique_ptr<SQLite::Database> m_db;
};

// The store on "terms.db" in the given data folder.
std::unique_ptr<TerminologyStore> createTerminologyStore(const QString& dataFolder);

}  // namespace lumo
