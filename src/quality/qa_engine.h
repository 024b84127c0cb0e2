#pragma once
// The QA engine: checks each segment's target against the rules tuned to
// English-to-Persian work and reports findings in rule order. Pure: it reads
// segments and changes nothing. Built per run from the current glossary.

#include "domain/segment.h"
#include "quality/qa_models.h"
#include "terminology/term.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumo {

// One glossary entry as the engine sees it.
struct QaGlossaryRecord {
    bool forbidden = false;
    QString source;
    QString target;
};

// One record per term: its forbidden flag, source term and target term.
std::vector<QaGlossaryRecord> glossaryRecords(const std::vector<Term>& terms);

class QaEngine {
public:
    // allowedLatin: Latin words never reported as English left over (compared
    // ignoring case).
    explicit QaEngine(std::vector<QaGlossaryRecord> glossary = {}, QStringList allowedLatin = {});

    // The result's index is the segment's ordinal.
    QaSegmentResult check(const Segment& segment) const;
    QaReport checkAll(const std::vector<Segment>& segments) const;

private:
    // A glossary record with its texts normalised once, padded with blanks so
    // a whole-word test is one substring search.
    struct PreparedTerm {
        QaGlossaryRecord record;
        QString paddedSource;  // empty when the source normalises to nothing
        QString paddedTarget;  // empty when the target normalises to nothing
    };

    void _checkTerms(const QString& normalizedSource, const QString& normalizedTarget,
                     std::vector<QaIssue>& issues) const;
    bool _isAllowedLatin(const QString& word) const;
    QStringList _englishLeftovers(const QString& target) const;

    std::vector<PreparedTerm> m_terms;
    // Positions in m_terms by the first word of the normalised source: a term
    // can occur in a source only when that word is one of the source's words.
    QHash<QString, std::vector<int>> m_termsByFirstWord;
    QSet<QString> m_allowedLatin;    // lower-cased
    QSet<QString> m_glossaryTargets;  // lower-cased
};

}  // namespace lumo
