#pragma once
// A gold set for the aligner built from the corpus: published sentence pairs
// laid out as two parallel texts whose true links are known, with some
// sentences dropped from one side and some pairs merged into one sentence on
// one side. scoreAlignment() measures an alignment against it.

#include "alignment/alignment_engine.h"
#include "alignment/sentence_segmenter.h"
#include "corpus_pairs.h"

#include <QSet>
#include <algorithm>
#include <random>
#include <tuple>

namespace lumo::corpus {

struct GoldLink {
    int sourceIndex, targetIndex, sourceCount, targetCount;
    bool operator==(const GoldLink&) const = default;
    bool operator<(const GoldLink& o) const {
        return std::tie(sourceIndex, targetIndex, sourceCount, targetCount) <
               std::tie(o.sourceIndex, o.targetIndex, o.sourceCount, o.targetCount);
    }
};

struct GoldSet {
    QString sourceText;
    QString targetText;
    QStringList sourceSentences;  // what splitSentences() gives for sourceText
    QStringList targetSentences;
    std::vector<GoldLink> links;
};

struct GoldOptions {
    int pairCount = 600;       // corpus pairs used
    double dropRate = 0.06;    // share of pairs whose source or target is left out
    double mergeRate = 0.06;   // share of pairs merged with the next one on one side
    unsigned seed = 7;
};

inline bool endsWithTerminator(const QString& s) {
    static const QString terminators = QStringLiteral(".!?\u061F\u2026\u06D4");
    return !s.isEmpty() && terminators.contains(s.back());
}

// The text is one sentence that also ends a sentence when more text follows.
inline bool isStandaloneSentence(const QString& s) {
    return endsWithTerminator(s) && splitSentences(s) == QStringList{s} &&
           splitSentences(s + QStringLiteral(" Next.")).size() == 2;
}

// Pairs whose source and target are each one plain sentence of some length.
inline std::vector<CorpusPair> sentencePairs(const std::vector<CorpusPair>& pairs) {
    std::vector<CorpusPair> out;
    QSet<QString> seen;
    for (const CorpusPair& p : pairs) {
        const QString s = p.source.trimmed();
        const QString t = p.target.trimmed();
        if (s.size() < 20 || t.size() < 10 || s.contains(u'\n') || t.contains(u'\n') || seen.contains(s)) continue;
        if (s.contains(u'<') || !isStandaloneSentence(s) || !isStandaloneSentence(t)) continue;
        seen.insert(s);
        out.push_back({p.origin, s, t});
    }
    return out;
}

// "A." and "B." as one sentence: the first loses its final marks and the two
// are joined with a comma of the side's script.
inline QString mergeSentences(const QString& first, const QString& second, const QString& comma) {
    QString head = first;
    while (!head.isEmpty() && endsWithTerminator(head)) head.chop(1);
    return head + comma + second;
}

// Sentences laid out as paragraphs of one to four sentences.
inline QString layOut(const QStringList& sentences, std::mt19937& random) {
    QString text;
    int left = 0;
    for (const QString& s : sentences) {
        if (left == 0) {
            if (!text.isEmpty()) text += u'\n';
            left = int(random() % 4) + 1;
        } else {
            text += u' ';
        }
        text += s;
        --left;
    }
    return text + u'\n';
}

inline GoldSet buildGoldSet(const std::vector<CorpusPair>& corpus, const GoldOptions& options = {}) {
    std::vector<CorpusPair> pairs = sentencePairs(corpus);
    std::mt19937 random(options.seed);
    std::shuffle(pairs.begin(), pairs.end(), random);
    if (int(pairs.size()) > options.pairCount) pairs.resize(size_t(options.pairCount));
    std::uniform_real_distribution<double> chance(0, 1);

    GoldSet gold;
    for (size_t k = 0; k < pairs.size(); ++k) {
        const double roll = chance(random);
        const int s = int(gold.sourceSentences.size());
        const int t = int(gold.targetSentences.size());
        const bool canMerge = k + 1 < pairs.size();
        if (roll < options.dropRate / 2) {
            gold.sourceSentences << pairs[k].source;
        } else if (roll < options.dropRate) {
            gold.targetSentences << pairs[k].target;
        } else if (canMerge && roll < options.dropRate + options.mergeRate / 2) {
            gold.sourceSentences << pairs[k].source << pairs[k + 1].source;
            gold.targetSentences << mergeSentences(pairs[k].target, pairs[k + 1].target, QStringLiteral("\u060C "));
            gold.links.push_back({s, t, 2, 1});
            ++k;
        } else if (canMerge && roll < options.dropRate + options.mergeRate) {
            gold.sourceSentences << mergeSentences(pairs[k].source, pairs[k + 1].source, QStringLiteral(", "));
            gold.targetSentences << pairs[k].target << pairs[k + 1].target;
            gold.links.push_back({s, t, 1, 2});
            ++k;
        } else {
            gold.sourceSentences << pairs[k].source;
            gold.targetSentences << pairs[k].target;
            gold.links.push_back({s, t, 1, 1});
        }
    }
    gold.sourceText = layOut(gold.sourceSentences, random);
    gold.targetText = layOut(gold.targetSentences, random);
    return gold;
}

struct AlignmentScores {
    int accepted = 0;  // pairs the aligner accepted
    int gold = 0;      // true links
    int correct = 0;   // accepted pairs that are exactly a true link
    double precision() const { return accepted ? double(correct) / accepted : 0; }
    double recall() const { return gold ? double(correct) / gold : 0; }
    double f1() const {
        const double p = precision(), r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0;
    }
};

inline AlignmentScores scoreAlignment(const AlignmentResult& result, const GoldSet& gold) {
    std::vector<GoldLink> truth = gold.links;
    std::sort(truth.begin(), truth.end());
    AlignmentScores scores;
    scores.accepted = int(result.pairs.size());
    scores.gold = int(truth.size());
    for (const AlignmentPair& p : result.pairs) {
        const GoldLink link{p.sourceIndex, p.targetIndex, p.sourceCount, p.targetCount};
        if (std::binary_search(truth.begin(), truth.end(), link)) ++scores.correct;
    }
    return scores;
}

}  // namespace lumo::corpus
