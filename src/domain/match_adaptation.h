#pragma once
// Fitting a translation memory match to the segment it is offered for. The
// memory keeps a pair with its own tags' numbers; the segment has tags of its
// own. The match's tags map onto the segment's in source order, by kind (a
// tag around text, a tag standing alone): where the two sources have the same
// tags in the same order, every tag maps and the match's target comes back
// with the segment's tags where the match had its own. Where they differ, the
// longest run of tags they share in order maps, the rest is left out of the
// target, and every tag that differs costs the match one point of its score.

#include "domain/tagged_text.h"

#include <vector>

namespace lumo {

struct AdaptedMatch {
    // The match's target with the segment's tag numbers. Tags of the match
    // that map to none of the segment's are left out (their text stays), and
    // so are tags the target holds of another kind than its source's, or
    // crossing another tag; what is left nests, so TaggedText::toRuns()
    // takes it with the segment's codec.
    TaggedText target;
    // The segment's tags the target does not hold, in source order: the
    // translator still places them.
    std::vector<qint64> missingTags;
    // Tags in which match and segment differ: the larger of the two sources'
    // counts of tags left unmapped, plus each mapped tag the target lacks.
    int differingTags = 0;

    // Every tag of the segment is in the target, as the match had it.
    bool tagsMapped() const { return differingTags == 0 && missingTags.empty(); }
    // The match's text score less 0.01 per differing tag, at least 0: a
    // 100% text match whose tags map stays exact.
    double score(double textScore) const;
};

// matchSource and matchTarget are the stored pair (numbered as the memory
// keeps them), segmentSource the segment's source with its own numbers (as
// TaggedText::fromRuns with the segment's codec gives it). Plain texts are
// tagged texts without marks.
AdaptedMatch adaptMatch(const TaggedText& matchSource, const TaggedText& matchTarget, const TaggedText& segmentSource);

}  // namespace lumo
