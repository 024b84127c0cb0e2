// The rules and the fix chain over the published translations of the shared
// corpus: nothing crashes, fixes are stable, placeholders survive.

#include "../bench/corpus_pairs.h"
#include "domain/inline_codec.h"
#include "quality/persian_fixes.h"
#include "quality/qa_engine.h"
#include "domain/white_space.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

// The function-local static reads pairs.tsv once and shares it across both tests. An empty list
// makes each test skip.
const std::vector<corpus::CorpusPair>& corpusPairs() {
    static const auto pairs = corpus::readCorpusPairs(corpus::corpusDir(LUMO_CORPUS_DIR) + QStringLiteral("/pairs.tsv"));
    return pairs;
}

// Each pair becomes a translated segment whose ordinal and unit id equal its index, so
// report.results[k] lines up with segments[k].
std::vector<Segment> corpusSegments() {
    std::vector<Segment> segments;
    int ordinal = 0;
    for (const auto& p : corpusPairs()) {
        segments.emplace_back(SegmentRef{QStringLiteral("f"), QString::number(ordinal), std::nullopt}, ordinal,
                              RunList{makeText(p.source)}, RunList{makeText(p.target)}, SegmentState::translated);
        ++ordinal;
    }
    return segments;
}

// Collects the [[n]] and [[/n]] markers in order. Comparing the two lists catches placeholders
// that were lost, added or reordered.
QStringList placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\[\\[/?\\d+\\]\\]"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found << it.next().captured();
    return found;
}

}  // namespace

TEST(QaCorpusTest, FixesAreStableAndOnlyWhereAFixableRuleFires) {
    if (corpusPairs().empty()) GTEST_SKIP() << "corpus not found";
    const std::vector<Segment> segments = corpusSegments();
    const QaReport report = QaEngine().checkAll(segments);
    ASSERT_EQ(report.results.size(), segments.size());
    EXPECT_GT(report.issueCount(), 0);
    int silentChanges = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const QaSegmentResult& result = report.results[k];
        const QString target = segments[k].targetText();
        const QString source = segments[k].sourceText();
        // For every segment, the chain's output must be a fixed point. Every issue that carries a
        // fix must carry this same whole corrected target. Any change that no issue offers counts
        // as silent, unless the target is only white space.
        const FixResult fixed = applyTargetFixes(target, source);
        // A corrected text needs no further correction.
        EXPECT_FALSE(applyTargetFixes(fixed.text, source).changed) << target.toStdString();
        std::optional<QString> offered;
        for (const QaIssue& issue : result.issues) {
            if (!issue.fix) continue;
            EXPECT_EQ(*issue.fix, fixed.text);
            offered = issue.fix;
        }
        if (fixed.changed && !offered && hasNonWhiteSpace(target)) {
            ++silentChanges;
            ADD_FAILURE() << target.toStdString() << " => " << fixed.text.toStdString();
        }
    }
    EXPECT_EQ(silentChanges, 0);
}

TEST(QaCorpusTest, FixChainNeverAltersPlaceholders) {
    if (corpusPairs().empty()) GTEST_SKIP() << "corpus not found";
    int changed = 0;
    for (const auto& p : corpusPairs()) {
        // The target wrapped in a tag pair, with a self-closing tag at its
        // middle blank, as the editor shows a tagged target.
        QString text = QStringLiteral("[[1]]") + p.target + QStringLiteral("[[/1]]");
        // The search for a blank starts at the midpoint. If none is found, indexOf returns -1, and
        // blank > 0 then skips inserting the self-closing tag.
        const qsizetype blank = text.indexOf(u' ', text.size() / 2);
        if (blank > 0) text.insert(blank, QStringLiteral(" [[2]]"));
        const FixResult fixed = applyTargetFixes(text, p.source);
        EXPECT_EQ(placeholders(fixed.text), placeholders(text)) << text.toStdString();
        changed += fixed.changed ? 1 : 0;
    }
    // At least one corpus target must really change, so the placeholder comparison above does not
    // pass trivially.
    EXPECT_GT(changed, 0);
}
