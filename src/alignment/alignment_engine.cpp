#include "alignment/alignment_engine.h"

#include "alignment/sentence_segmenter.h"
#include "domain/text_normalization.h"
#include "domain/white_space.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace lumo {

namespace {

enum class Ending : quint8 { empty, question, exclaim, ellipsis, period, none };

Ending _endingClass(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].isSpace() || text[end - 1].unicode() == 0xFEFF)) --end;
    if (end == 0) return Ending::empty;
    switch (text[end - 1].unicode()) {
        case u'?': case u'\u061F': return Ending::question;
        case u'!': case u'\u06D4': return Ending::exclaim;
        case u'\u2026': return Ending::ellipsis;
        case u'.': return Ending::period;
        default: return Ending::none;
    }
}

// What the similarity needs of one text, computed once: the normalised length,
// the digit runs and Latin words as sorted ids, and the ending class.
struct Features {
    qsizetype length = 0;
    std::vector<int> numbers;
    std::vector<int> latin;
    Ending ending = Ending::empty;
};

bool isLatinLetter(QChar c) { return c >= u'a' && c <= u'z'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isLatinWordChar(QChar c) {
    return isLatinLetter(c) || isDigit(c) || c == u'.' || c == u'_' || c == u'-';
}

// Gives each distinct token one small id, so token sets compare as integers.
class TokenIds {
public:
    int idOf(const QString& token) {
        const auto it = m_ids.constFind(token);
        return it != m_ids.cend() ? *it : *m_ids.insert(token, int(m_ids.size()));
    }
    Features featuresOf(const QString& text);

private:
    QHash<QString, int> m_ids;
};

void sortUnique(std::vector<int>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

Features TokenIds::featuresOf(const QString& text) {
    Features f;
    f.ending = _endingClass(text);
    const QString norm = normalizeForMatch(text);
    f.length = norm.size();
    for (qsizetype i = 0; i < norm.size();) {
        if (isDigit(norm[i])) {
            qsizetype end = i + 1;
            while (end < norm.size() && isDigit(norm[end])) ++end;
            f.numbers.push_back(idOf(norm.mid(i, end - i)));
            i = end;
        } else {
            ++i;
        }
    }
    for (qsizetype i = 0; i < norm.size();) {
        if (!isLatinLetter(norm[i])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < norm.size() && isLatinWordChar(norm[end])) ++end;
        if (end - i >= 3) {
            f.latin.push_back(idOf(norm.mid(i, end - i)));
            i = end;
        } else {
            ++i;
        }
    }
    sortUnique(f.numbers);
    sortUnique(f.latin);
    return f;
}

double _dice(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.empty() && b.empty()) return 0.5;
    if (a.empty() || b.empty()) return 0;
    size_t shared = 0;
    for (auto x = a.begin(), y = b.begin(); x != a.end() && y != b.end();) {
        if (*x < *y) ++x;
        else if (*y < *x) ++y;
        else { ++shared; ++x; ++y; }
    }
    return 2.0 * double(shared) / double(a.size() + b.size());
}

double _similarity(const Features& a, const Features& b) {
    if (a.length == 0 || b.length == 0) return 0;
    const double ratio = double(std::min(a.length, b.length)) / double(std::max(a.length, b.length));
    return 0.5 * ratio + 0.25 * _dice(a.numbers, b.numbers) + 0.15 * _dice(a.latin, b.latin) +
           0.1 * (a.ending == b.ending ? 1.0 : 0.0);
}

// One side's sentences with the features of each sentence and of each
// sentence joined with the next, all computed once before the search.
struct Side {
    const QStringList& sentences;
    std::vector<Features> single;
    std::vector<Features> joined;  // joined[k]: sentence k + " " + sentence k + 1

    Side(const QStringList& list, TokenIds& ids, bool withJoined) : sentences(list) {
        single.reserve(list.size());
        for (const QString& s : list) single.push_back(ids.featuresOf(s));
        if (!withJoined) return;
        for (qsizetype k = 0; k + 1 < list.size(); ++k) joined.push_back(ids.featuresOf(joinedText(k, 2)));
    }
    QString joinedText(qsizetype start, int count) const {
        return count == 1 ? sentences[start] : sentences[start] + u' ' + sentences[start + 1];
    }
    const Features& features(qsizetype start, int count) const {
        return count == 1 ? single[size_t(start)] : joined[size_t(start)];
    }
};

struct Link {
    int sourceIndex, targetIndex, sourceCount, targetCount;
};

enum Move : quint8 { kNone = 0, kOneOne, kTwoOne, kOneTwo, kSkipSource, kSkipTarget };

std::vector<Link> _dynamic(const Side& src, const Side& tgt, const AlignmentParameters& p,
                           const AlignmentProgress& progress) {
    const qsizetype n = src.sentences.size();
    const qsizetype m = tgt.sentences.size();
    const qsizetype width = m + 1;
    std::vector<double> best(size_t((n + 1) * width), -std::numeric_limits<double>::infinity());
    std::vector<quint8> moves(best.size(), kNone);
    best[0] = 0;
    const bool merges = p.maxMerge >= 2;
    // Keeps the first of equal offers: the visiting and offering order decides ties.
    const auto _relax = [&](qsizetype i, qsizetype j, double offer, Move move) {
        const size_t cell = size_t(i * width + j);
        if (offer > best[cell]) {
            best[cell] = offer;
            moves[cell] = move;
        }
    };
    for (qsizetype i = 0; i <= n; ++i) {
        if (progress && (i % 64 == 0 || i == n)) progress(i, n);
        for (qsizetype j = 0; j <= m; ++j) {
            const double v = best[size_t(i * width + j)];
            if (v == -std::numeric_limits<double>::infinity()) continue;
            if (i < n && j < m) _relax(i + 1, j + 1, v + _similarity(src.single[i], tgt.single[j]), kOneOne);
            if (merges && i + 1 < n && j < m)
                _relax(i + 2, j + 1, v + _similarity(src.joined[i], tgt.single[j]) - p.mergePenalty, kTwoOne);
            if (merges && i < n && j + 1 < m)
                _relax(i + 1, j + 2, v + _similarity(src.single[i], tgt.joined[j]) - p.mergePenalty, kOneTwo);
            if (i < n) _relax(i + 1, j, v - p.skipPenalty, kSkipSource);
            if (j < m) _relax(i, j + 1, v - p.skipPenalty, kSkipTarget);
        }
    }
    std::vector<Link> links;
    for (qsizetype i = n, j = m; i > 0 || j > 0;) {
        switch (moves[size_t(i * width + j)]) {
            case kOneOne: links.push_back({int(i - 1), int(j - 1), 1, 1}); i -= 1; j -= 1; break;
            case kTwoOne: links.push_back({int(i - 2), int(j - 1), 2, 1}); i -= 2; j -= 1; break;
            case kOneTwo: links.push_back({int(i - 1), int(j - 2), 1, 2}); i -= 1; j -= 2; break;
            case kSkipSource: i -= 1; break;
            case kSkipTarget: j -= 1; break;
            default: i = j = 0; break;
        }
    }
    std::reverse(links.begin(), links.end());
    return links;
}

std::vector<Link> _sequential(qsizetype n, qsizetype m) {
    std::vector<Link> links;
    for (qsizetype k = 0; k < std::min(n, m); ++k) links.push_back({int(k), int(k), 1, 1});
    return links;
}

AlignmentPair _pair(const Side& src, const Side& tgt, const Link& link) {
    return {link.sourceIndex,
            link.targetIndex,
            src.joinedText(link.sourceIndex, link.sourceCount),
            tgt.joinedText(link.targetIndex, link.targetCount),
            _similarity(src.features(link.sourceIndex, link.sourceCount),
                        tgt.features(link.targetIndex, link.targetCount)),
            link.sourceCount,
            link.targetCount};
}

// Appends the sentences no accepted pair used, each text at most once in the list.
void appendUnused(const QStringList& sentences, const std::vector<bool>& used, QStringList& list) {
    QSet<QString> listed(list.begin(), list.end());
    for (qsizetype k = 0; k < sentences.size(); ++k) {
        if (used[size_t(k)] || listed.contains(sentences[k])) continue;
        listed.insert(sentences[k]);
        list << sentences[k];
    }
}

}  // namespace

int AlignmentResult::averagePercent() const { return int(std::lround(averageScore * 100)); }

double sentenceSimilarity(const QString& a, const QString& b) {
    TokenIds ids;
    const Features fa = ids.featuresOf(a);
    return _similarity(fa, ids.featuresOf(b));
}

AlignmentResult AlignmentEngine::alignTexts(const QString& source, const QString& target,
                                            const AlignmentProgress& progress) const {
    return align(splitSentences(source), splitSentences(target), progress);
}

AlignmentResult AlignmentEngine::align(const QStringList& source, const QStringList& target,
                                       const AlignmentProgress& progress) const {
    AlignmentResult result;
    if (source.isEmpty() || target.isEmpty()) {
        result.unmatchedSource = source;
        result.unmatchedTarget = target;
        return result;
    }
    const qsizetype n = source.size();
    const qsizetype m = target.size();
    const bool exhaustive = qint64(n) * qint64(m) <= m_parameters.maxCells;
    TokenIds ids;
    const Side src(source, ids, exhaustive);
    const Side tgt(target, ids, exhaustive);
    const std::vector<Link> links = exhaustive ? _dynamic(src, tgt, m_parameters, progress) : _sequential(n, m);

    std::vector<bool> sourceUsed(size_t(n), false);
    std::vector<bool> targetUsed(size_t(m), false);
    double sum = 0;
    for (const Link& link : links) {
        AlignmentPair pair = _pair(src, tgt, link);
        if (pair.score >= m_parameters.minScore) {
            for (int k = 0; k < pair.sourceCount; ++k) sourceUsed[size_t(pair.sourceIndex + k)] = true;
            for (int k = 0; k < pair.targetCount; ++k) targetUsed[size_t(pair.targetIndex + k)] = true;
            sum += pair.score;
            result.pairs.push_back(std::move(pair));
        } else {
            for (int k = 0; k < pair.sourceCount; ++k) result.unmatchedSource << source[pair.sourceIndex + k];
            for (int k = 0; k < pair.targetCount; ++k) result.unmatchedTarget << target[pair.targetIndex + k];
        }
    }
    appendUnused(source, sourceUsed, result.unmatchedSource);
    appendUnused(target, targetUsed, result.unmatchedTarget);
    result.averageScore = result.pairs.empty() ? 0 : sum / double(result.pairs.size());
    return result;
}

}  // namespace lumo
