#pragma once
// Repetitions: segments of one document whose sources are the same text,
// compared as the memory compares texts (letters normalised, tags by their
// position and kind, not by their codes). A translator translates such a
// sentence once; confirming it fills the others.

#include "domain/segment.h"
#include "domain/segment_edit.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace lumo {

// The text two segments share when they repeat each other; empty for a
// source with no text, which repeats nothing.
QString repetitionKey(const Segment& segment);

// The repetition groups of a document's segments. Sources never change
// while a document is open, so an index serves it until another opens.
class RepetitionIndex {
public:
    explicit RepetitionIndex(const std::vector<Segment>& segments);

    // Whether another segment has the same source.
    bool isRepeated(size_t position) const;
    // The other segments with the same source, ascending.
    std::vector<size_t> othersOf(size_t position) const;
    // By position: isRepeated, for the filter.
    const std::vector<bool>& repeated() const { return m_repeated; }

private:
    std::vector<int> m_group;                 // by position: its group, -1 when it repeats nothing
    std::vector<std::vector<size_t>> m_members;  // by group: its positions, ascending
    std::vector<bool> m_repeated;
};

// The edits that carry a confirmed segment's target to its repetitions: each
// other repetition that is not locked and that `fillable` lets be written
// takes the confirmed target with its own tags, as a draft, marked
// propagated.
SegmentEdits propagationEdits(const std::vector<Segment>& segments, const RepetitionIndex& index, size_t confirmed,
                              const std::function<bool(size_t)>& fillable);

}  // namespace lumo
