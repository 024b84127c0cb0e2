#pragma once
// Sentence alignment of an existing source text with its translation, so the
// pairs can go into the translation memory. Similarity comes from length
// ratio, shared numbers, shared Latin words and matching final punctuation; a
// dynamic-programming search allows 1-1 pairs, 2-1 and 1-2 merges and skipped
// sentences. Weak pairs are rejected and their sentences listed as unmatched.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lumo {

struct AlignmentParameters {
    double minScore = 0.45;      // lowest accepted pair similarity
    double skipPenalty = 0.35;   // cost of leaving one sentence unpaired
    double mergePenalty = 0.2;   // cost of a 2-1 or 1-2 merge
    int maxMerge = 2;            // below 2 the search offers no merges
    qint64 maxCells = 4000000;   // largest n × m searched exhaustively
};

struct AlignmentPair {
    int sourceIndex = 0;  // first source sentence of the pair
    int targetIndex = 0;  // first target sentence of the pair
    QString source;       // the pair's source sentences joined with one space
    QString target;
    double score = 0;
    int sourceCount = 1;  // 1 or 2
    int targetCount = 1;  // 1 or 2
};

struct AlignmentResult {
    std::vector<AlignmentPair> pairs;  // accepted, in source order
    QStringList unmatchedSource;
    QStringList unmatchedTarget;
    double averageScore = 0;  // of the accepted pairs; 0 without any

    int averagePercent() const;
};

// Called with rows done and rows in total while the search runs, on the
// thread that runs align(); the engine itself holds no state between calls.
using AlignmentProgress = std::function<void(qint64 done, qint64 total)>;

class AlignmentEngine {
public:
    explicit AlignmentEngine(AlignmentParameters parameters = {}) : m_parameters(parameters) {}

    // align() of splitSentences() of each text.
    AlignmentResult alignTexts(const QString& source, const QString& target,
                               const AlignmentProgress& progress = {}) const;
    // Up to maxCells cells the search is exhaustive; above, sentence k is
    // paired with sentence k.
    AlignmentResult align(const QStringList& source, const QStringList& target,
                          const AlignmentProgress& progress = {}) const;

private:
    AlignmentParameters m_parameters;
};

// The similarity the aligner scores a pair with, from 0 to 1.
double sentenceSimilarity(const QString& a, const QString& b);

}  // namespace lumo
