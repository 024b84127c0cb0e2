#include "domain/match_adaptation.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace lumo {

namespace {

// Beyond this many tags on one side the mapping is found greedily: the table
// of the longest common run would grow with the product of the two counts.
constexpr size_t kMostTagsCompared = 2000;

// The tags of a and b that map, as pairs of indexes, in order: the longest
// run of tags of the same kinds the two lists share in order.
std::vector<std::pair<size_t, size_t>> mapInOrder(const std::vector<TextTag>& a, const std::vector<TextTag>& b) {
    const auto sameKind = [&](size_t i, size_t j) { return a[i].paired == b[j].paired; };
    std::vector<std::pair<size_t, size_t>> pairs;
    if (a.size() > kMostTagsCompared || b.size() > kMostTagsCompared) {
        for (size_t i = 0, j = 0; i < a.size() && j < b.size(); ++j) {
            size_t k = i;
            while (k < a.size() && !sameKind(k, j)) ++k;
            if (k == a.size()) continue;
            pairs.emplace_back(k, j);
            i = k + 1;
        }
        return pairs;
    }
    // longest[i][j]: the longest shared run of a[i..] and b[j..].
    const size_t width = b.size() + 1;
    std::vector<quint16> longest((a.size() + 1) * width, 0);
    const auto at = [&](size_t i, size_t j) -> quint16& { return longest[i * width + j]; };
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            at(i, j) = sameKind(i, j) ? quint16(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (sameKind(i, j) && at(i, j) == at(i + 1, j + 1) + 1) {
            pairs.emplace_back(i++, j++);
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

// Leaves out the tags whose marks cross another tag's: of two crossing tags
// only one can wrap its text.
void dropCrossingTags(std::vector<TagMark>& marks) {
    for (;;) {
        std::vector<qint64> open;
        std::optional<qint64> crossing;
        for (const TagMark& mark : marks) {
            if (mark.kind == TagMark::Kind::open) {
                open.push_back(mark.number);
            } else if (mark.kind == TagMark::Kind::close) {
                if (open.empty() || open.back() != mark.number) {
                    crossing = mark.number;
                    break;
                }
                open.pop_back();
            }
        }
        if (!crossing) return;
        std::erase_if(marks, [&](const TagMark& mark) { return mark.number == *crossing; });
    }
}

}  // namespace

double AdaptedMatch::score(double textScore) const { return std::max(0.0, textScore - 0.01 * differingTags); }

AdaptedMatch adaptMatch(const TaggedText& matchSource, const TaggedText& matchTarget, const TaggedText& segmentSource) {
    const std::vector<TextTag> matchTags = tagsOf(matchSource);
    const std::vector<TextTag> segmentTags = tagsOf(segmentSource);
    const auto mapped = mapInOrder(matchTags, segmentTags);
    QHash<qint64, TextTag> segmentTagOf;  // by the match's number
    for (const auto& [m, s] : mapped) segmentTagOf.insert(matchTags[m].number, segmentTags[s]);

    // The target's tags that map, of the kind their source tag is.
    QHash<qint64, qint64> renumbered;
    for (const TextTag& tag : tagsOf(matchTarget)) {
        const auto segmentTag = segmentTagOf.constFind(tag.number);
        if (segmentTag != segmentTagOf.cend() && segmentTag->paired == tag.paired)
            renumbered.insert(tag.number, segmentTag->number);
    }
    AdaptedMatch out;
    out.target.plain = matchTarget.plain;
    for (const TagMark& mark : matchTarget.marks)
        if (const auto n = renumbered.constFind(mark.number); n != renumbered.cend())
            out.target.marks.push_back({mark.kind, *n, mark.offset});
    dropCrossingTags(out.target.marks);

    QSet<qint64> placed;
    for (const TagMark& mark : out.target.marks) placed.insert(mark.number);
    for (const TextTag& tag : segmentTags)
        if (!placed.contains(tag.number)) out.missingTags.push_back(tag.number);
    const int unmappedSegment = int(segmentTags.size() - mapped.size());
    const int unmappedMatch = int(matchTags.size() - mapped.size());
    out.differingTags = std::max(unmappedSegment, unmappedMatch) + int(out.missingTags.size()) - unmappedSegment;
    return out;
}

}  // namespace lumo
