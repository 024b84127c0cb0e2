#include "memory/tm_pairs.h"

#include "domain/errors.h"
#include "domain/inline_codec.h"
#include "memory/fuzzy_matcher.h"

namespace lumo {

namespace {

TmEntry pairOf(const TaggedText& source, const TaggedText& target, PairCodes codes) {
    TmEntry entry;
    entry.sourceText = source.plain;
    entry.targetText = target.plain;
    if (source.hasTags() || target.hasTags()) {
        entry.taggedSource = source.placeholders();
        entry.taggedTarget = target.placeholders();
        entry.codes = std::move(codes);
    }
    return entry;
}

// The segment's source with the numbers of its codec.
TaggedText segmentSource(const Segment& segment, const InlineCodec& codec) {
    return TaggedText::fromRuns(segment.source(), codec);
}

AdaptedMatch adaptTo(const TmEntry& entry, const TaggedText& segmentSource) {
    return adaptMatch(taggedSourceOf(entry), taggedTargetOf(entry), segmentSource);
}

}  // namespace

TmEntry tmPairOfRuns(const RunList& source, const RunList& target) {
    const InlineCodec codec = InlineCodec::forSegment(source, target);
    return pairOf(TaggedText::fromRuns(source, codec), TaggedText::fromRuns(target, codec),
                  codesOfRuns(codec, source, target));
}

TmEntry tmPairOfPlaceholders(const QString& source, const QString& target) {
    std::optional<QString> fault;
    const TaggedText taggedSource = TaggedText::fromPlaceholders(source, &fault);
    const TaggedText taggedTarget = TaggedText::fromPlaceholders(target, &fault);
    if (!fault) fault = targetTagFault(taggedSource, taggedTarget);
    if (fault) throw FormatError(*fault);
    return pairOf(taggedSource, taggedTarget, {});
}

TaggedText taggedSourceOf(const TmEntry& entry) {
    return entry.hasTags() ? TaggedText::fromPlaceholders(entry.taggedSource) : TaggedText::plainText(entry.sourceText);
}

TaggedText taggedTargetOf(const TmEntry& entry) {
    return entry.hasTags() ? TaggedText::fromPlaceholders(entry.taggedTarget) : TaggedText::plainText(entry.targetText);
}

FittedMatch fitMatch(const TmMatch& match, const Segment& segment) {
    const InlineCodec codec = placeholderCodec(segment);
    FittedMatch fitted;
    fitted.adapted = adaptTo(match.entry, segmentSource(segment, codec));
    fitted.score = fitted.adapted.score(match.score);
    fitted.target = fitted.adapted.target.toRuns(codec);
    return fitted;
}

std::vector<TmMatch> rescoredForSegment(std::vector<TmMatch> matches, const Segment& segment) {
    const TaggedText source = segmentSource(segment, placeholderCodec(segment));
    for (TmMatch& match : matches) match.score = adaptTo(match.entry, source).score(match.score);
    sortMatches(matches);
    return matches;
}

}  // namespace lumo
