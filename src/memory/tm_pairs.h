#pragma once
// Pairs with tags on their way into the memory, and memory matches on their
// way into a segment. Every writer of the memory makes its pairs here, so a
// pair keeps its tags whichever way it came in; every user of a match fits it
// here, so the segment takes its own tags.

#include "domain/match_adaptation.h"
#include "domain/segment.h"
#include "domain/tagged_text.h"
#include "memory/tm_entry.h"

#include <QString>
#include <vector>

namespace lumo {

// The pair the memory keeps of a segment's source and target runs (languages
// and project are the caller's): the plain texts, and when either side has
// tags, both sides in placeholder form numbered as the editor numbers them,
// with the tags' codes as the file writes them.
TmEntry tmPairOfRuns(const RunList& source, const RunList& target);
// A pair typed in placeholder form, the editor's or the memory's. Raises
// FormatError with the first fault: a placeholder that cannot be a tag in
// either text, or a target tag the source has not, or of the other kind.
TmEntry tmPairOfPlaceholders(const QString& source, const QString& target);

// The stored pair's sides as tagged texts: its tagged forms, or its plain
// texts when it has none.
TaggedText taggedSourceOf(const TmEntry& entry);
TaggedText taggedTargetOf(const TmEntry& entry);

// A memory match fitted to a segment: adaptMatch against the segment's
// source, numbered by the segment's codec (placeholderCodec).
struct FittedMatch {
    AdaptedMatch adapted;
    double score = 0;  // the match's score less its tag penalty
    RunList target;    // the adapted target as the segment's runs
};
FittedMatch fitMatch(const TmMatch& match, const Segment& segment);

// The matches with the tag penalty of each taken off its score, best first
// (sortMatches), for showing them beside the segment.
std::vector<TmMatch> rescoredForSegment(std::vector<TmMatch> matches, const Segment& segment);

}  // namespace lumo
