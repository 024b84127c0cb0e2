#pragma once
// The document's history of edits for undo and redo. Each step is one
// command's edits (a batch such as a pre-translation is one step) with every
// segment's target and state before and after. The history holds at most a
// fixed number of steps, the oldest dropped first; it lives as long as the
// document is open and is never stored.

#include "domain/segment.h"

#include <deque>
#include <vector>

namespace lumo {

// Where an edit came from. Sync pulls are never undone; undo and redo are
// the history's own moves.
enum class EditOrigin {
    typing,          // the translator's committed text
    memoryMatch,     // a memory match put in
    glossaryTerm,    // a term put in at the caret
    aiSuggestion,    // an AI suggestion accepted
    copySource,      // the source copied into the target
    stateChange,     // the state set by hand
    pretranslation,  // targets filled from the memory
    qaFix,           // the automatic fixes of the quality check
    replace,         // find and replace
    conflictChoice,  // a sync conflict settled with the server's text
    syncPull,        // a change pulled from the sync server
    undo,
    redo,
};

// True for an edit the translator makes by confirming one segment's text,
// which the memory learns from.
bool confirmsTranslation(EditOrigin origin);

struct EditChange {
    size_t index = 0;  // the segment's position in the document
    SegmentRef ref;
    RunList beforeTarget;
    SegmentState beforeState = SegmentState::initial;
    RunList afterTarget;
    SegmentState afterState = SegmentState::initial;
    bool propagated = false;  // the after text was carried from a repetition
};

struct EditStep {
    EditOrigin origin = EditOrigin::typing;
    std::vector<EditChange> changes;  // in document order
};

class EditHistory {
public:
    static constexpr size_t kDefaultLimit = 1000;
    explicit EditHistory(size_t limit = kDefaultLimit) : m_limit(limit) {}

    // A new step: the steps undone so far can no longer be redone. A step
    // without changes is not kept.
    void record(EditStep step);
    // The step the next undo (redo) reverts (repeats); null when none.
    const EditStep* nextUndo() const { return m_undo.empty() ? nullptr : &m_undo.back(); }
    const EditStep* nextRedo() const { return m_redo.empty() ? nullptr : &m_redo.back(); }
    // Moves the next step to the other side and returns it; the caller writes
    // its before (undo) or after (redo) values. Only when next* is not null.
    EditStep takeUndo();
    EditStep takeRedo();
    // The segment changed outside the history (a sync pull): its changes
    // leave every step, so no later undo or redo writes over the new text;
    // steps left without changes go.
    void forget(const SegmentRef& ref);
    void clear();

private:
    size_t m_limit;
    std::deque<EditStep> m_undo;
    std::deque<EditStep> m_redo;
};

}  // namespace lumo
