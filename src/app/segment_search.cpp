#include "app/segment_search.h"

#include "domain/inline_codec.h"
#include "domain/text_normalization.h"

namespace lumo {

namespace {

bool stateMatches(StateFilter filter, SegmentState state) {
    switch (filter) {
        case StateFilter::any: return true;
        case StateFilter::notConfirmed: return !countsAsTranslated(state);
        case StateFilter::initial: return state == SegmentState::initial;
        case StateFilter::draft: return state == SegmentState::draft;
        case StateFilter::translated: return state == SegmentState::translated;
        case StateFilter::reviewed: return state == SegmentState::reviewed;
        case StateFilter::approved: return state == SegmentState::approved;
    }
    return true;
}

bool bandMatches(MatchBandFilter band, std::optional<int> percent) {
    switch (band) {
        case MatchBandFilter::any: return true;
        case MatchBandFilter::exact: return percent && *percent >= 100;
        case MatchBandFilter::from95: return percent && *percent >= 95 && *percent < 100;
        case MatchBandFilter::from85: return percent && *percent >= 85 && *percent < 95;
        case MatchBandFilter::unfilled: return !percent;
    }
    return true;
}

// The QA findings by segment position.
QHash<size_t, const QaSegmentResult*> findingsByPosition(const QaReport* report) {
    QHash<size_t, const QaSegmentResult*> out;
    if (!report) return out;
    for (const QaSegmentResult& result : report->results)
        if (result.hasIssues()) out.insert(size_t(result.index), &result);
    return out;
}

bool qaMatches(const SegmentFilter& filter, const QaSegmentResult* findings) {
    if (filter.qa == QaFilter::any) return true;
    if (!findings) return false;
    return std::any_of(findings->issues.begin(), findings->issues.end(), [&](const QaIssue& issue) {
        switch (filter.qa) {
            case QaFilter::errors: return issue.severity == QaSeverity::error;
            case QaFilter::warnings: return issue.severity == QaSeverity::warning;
            case QaFilter::rule: return issue.code == filter.qaRule;
            case QaFilter::any: return true;
        }
        return true;
    });
}

bool flagged(const std::vector<bool>* flags, size_t index) {
    return flags && index < flags->size() && (*flags)[index];
}

}  // namespace

QString searchedText(const Segment& segment, SearchField side) {
    return side == SearchField::source ? sourceDisplay(segment) : editorText(segment);
}

std::vector<SegmentHit> findInSegments(const std::vector<Segment>& segments, const TextFinder& finder,
                                       SearchField in) {
    std::vector<SegmentHit> hits;
    if (!finder.finds()) return hits;
    for (size_t i = 0; i < segments.size(); ++i) {
        for (const SearchField side : {SearchField::source, SearchField::target}) {
            if (in != SearchField::both && in != side) continue;
            for (const TextHit& hit : finder.find(searchedText(segments[i], side))) hits.push_back({i, side, hit});
        }
    }
    return hits;
}

bool SegmentFilter::isEmpty() const {
    return state == StateFilter::any && text.isEmpty() && qa == QaFilter::any && band == MatchBandFilter::any &&
           !repetitionsOnly && !lockedOnly && !changedOnly;
}

std::vector<size_t> filterSegments(const std::vector<Segment>& segments, const SegmentFilter& filter,
                                   const FilterContext& context) {
    std::vector<size_t> rows;
    const std::optional<TextFinder> finder =
        filter.text.isEmpty() ? std::nullopt : std::optional<TextFinder>(std::in_place, filter.text, filter.textOptions);
    if (finder && !finder->finds()) return rows;
    const QHash<size_t, const QaSegmentResult*> findings = findingsByPosition(context.qa);
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        if (!stateMatches(filter.state, s.state())) continue;
        if (filter.lockedOnly && !s.locked()) continue;
        if (filter.repetitionsOnly && !flagged(context.repeated, i)) continue;
        if (filter.changedOnly && !flagged(context.changed, i)) continue;
        if (filter.band != MatchBandFilter::any) {
            const auto percent = context.pretranslated ? context.pretranslated->constFind(i) : QHash<size_t, int>::const_iterator();
            const bool filled = context.pretranslated && percent != context.pretranslated->cend();
            if (!bandMatches(filter.band, filled ? std::optional<int>(*percent) : std::nullopt)) continue;
        }
        if (!qaMatches(filter, findings.value(i))) continue;
        if (finder) {
            const bool inSource = filter.textIn != SearchField::target && finder->matches(searchedText(s, SearchField::source));
            const bool inTarget = !inSource && filter.textIn != SearchField::source &&
                                  finder->matches(searchedText(s, SearchField::target));
            if (!inSource && !inTarget) continue;
        }
        rows.push_back(i);
    }
    return rows;
}

}  // namespace lumo
