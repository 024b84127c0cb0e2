#include "app/repetitions.h"

#include "domain/inline_codec.h"
#include "domain/text_normalization.h"
#include "memory/tm_pairs.h"

namespace lumo {

QString repetitionKey(const Segment& segment) { return normalizeForMatch(sourceDisplay(segment)); }

RepetitionIndex::RepetitionIndex(const std::vector<Segment>& segments)
    : m_group(segments.size(), -1), m_repeated(segments.size(), false) {
    QHash<QString, int> groups;
    for (size_t i = 0; i < segments.size(); ++i) {
        const QString key = repetitionKey(segments[i]);
        if (key.isEmpty()) continue;
        auto group = groups.find(key);
        if (group == groups.end()) {
            group = groups.insert(key, int(m_members.size()));
            m_members.emplace_back();
        }
        m_group[i] = *group;
        m_members[size_t(*group)].push_back(i);
    }
    for (const std::vector<size_t>& members : m_members) {
        if (members.size() < 2) continue;
        for (size_t position : members) m_repeated[position] = true;
    }
}

bool RepetitionIndex::isRepeated(size_t position) const { return position < m_repeated.size() && m_repeated[position]; }

std::vector<size_t> RepetitionIndex::othersOf(size_t position) const {
    std::vector<size_t> others;
    if (!isRepeated(position)) return others;
    for (size_t member : m_members[size_t(m_group[position])])
        if (member != position) others.push_back(member);
    return others;
}

SegmentEdits propagationEdits(const std::vector<Segment>& segments, const RepetitionIndex& index, size_t confirmed,
                              const std::function<bool(size_t)>& fillable) {
    SegmentEdits edits;
    if (confirmed >= segments.size()) return edits;
    const Segment& from = segments[confirmed];
    // The confirmed pair as an exact memory match: each repetition takes it
    // fitted to its own tags, as it would take the match from the memory.
    const TmMatch match{tmPairOfRuns(from.source(), from.target()), 1.0};
    for (size_t position : index.othersOf(confirmed)) {
        const Segment& to = segments[position];
        if (to.locked() || !fillable(position)) continue;
        edits.push_back({position, to.ref(), fitMatch(match, to).target, SegmentState::draft, true});
    }
    return edits;
}

}  // namespace lumo
