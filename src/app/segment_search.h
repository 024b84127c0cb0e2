#pragma once
// Searching the open document's segments: every hit of a pattern in their
// sources and targets (find and replace), and the filter that narrows the
// grid to the segments a translator wants to see. Pure functions over the
// segments and what the editor knows of them.

#include "domain/segment.h"
#include "domain/text_find.h"
#include "quality/qa_models.h"

#include <QHash>
#include <vector>

namespace lumo {

enum class SearchField { source, target, both };

// One hit: the segment's position, the side it is in and where, in the
// side's placeholder form (sourceDisplay or editorText).
struct SegmentHit {
    size_t index = 0;
    SearchField field = SearchField::target;  // source or target, never both
    TextHit hit;
    bool operator==(const SegmentHit&) const = default;
};

// The side's text as find searches it.
QString searchedText(const Segment& segment, SearchField side);

// Every hit in document order; within a segment the source's first.
std::vector<SegmentHit> findInSegments(const std::vector<Segment>& segments, const TextFinder& finder,
                                       SearchField in);

enum class StateFilter { any, notConfirmed, initial, draft, translated, reviewed, approved };
enum class QaFilter { any, errors, warnings, rule };
// The band of the memory match a pre-translation filled a segment with.
enum class MatchBandFilter { any, exact, from95, from85, unfilled };

struct SegmentFilter {
    StateFilter state = StateFilter::any;
    QString text;  // empty: any text
    SearchField textIn = SearchField::both;
    FindOptions textOptions;
    QaFilter qa = QaFilter::any;
    QString qaRule;  // with QaFilter::rule: the rule's code
    MatchBandFilter band = MatchBandFilter::any;
    bool repetitionsOnly = false;
    bool lockedOnly = false;
    bool changedOnly = false;  // changed since the project was opened

    // True when the filter lets every segment through.
    bool isEmpty() const;
    bool operator==(const SegmentFilter&) const = default;
};

// What the filter reads besides the segments, each by segment position.
struct FilterContext {
    const QaReport* qa = nullptr;                // the last QA run; none: no segment has findings
    const QHash<size_t, int>* pretranslated = nullptr;  // the filled segments' match percentages
    const std::vector<bool>* repeated = nullptr;  // another segment has the same source (RepetitionIndex)
    const std::vector<bool>* changed = nullptr;   // changed since the project was opened
};

// The positions of the segments the filter lets through, ascending. A text
// pattern that does not compile lets nothing through.
std::vector<size_t> filterSegments(const std::vector<Segment>& segments, const SegmentFilter& filter,
                                   const FilterContext& context);

}  // namespace lumo
