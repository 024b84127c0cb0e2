// The one path every change of a target or state takes, and the history of
// those changes that undo and redo walk.

#include "app/editor_controller.h"

#include "domain/messages.h"

namespace lumo {

namespace {

// The edit's change of its segment, or nothing when it changes nothing.
std::optional<EditChange> changeOf(const Segment& segment, const SegmentEdit& edit) {
    const SegmentState after = edit.state ? *edit.state
                                          : (plainText(edit.target).trimmed().isEmpty() ? SegmentState::initial
                                                                                        : SegmentState::translated);
    if (after == segment.state() && sameRuns(edit.target, segment.target())) return std::nullopt;
    return EditChange{edit.index, edit.ref, segment.target(), segment.state(), edit.target, after, edit.propagated};
}

}  // namespace

std::vector<size_t> EditorController::_applyEdits(SegmentEdits edits, EditOrigin origin) {
    std::vector<size_t> written;
    if (!m_document) return written;
    std::vector<Segment>& segments = m_document->segments();
    m_propagated.resize(segments.size(), false);
    EditStep step{origin, {}};
    // Two edits of one segment in a batch are one change: the first one's
    // before, the last one's after.
    QHash<size_t, size_t> stepIndex;
    const auto apply = [&](const SegmentEdit& edit) {
        if (edit.index >= segments.size() || segments[edit.index].ref() != edit.ref) return;
        Segment& segment = segments[edit.index];
        // A lock is the translator's own: only the server's text passes it.
        if (segment.locked() && origin != EditOrigin::syncPull) return;
        std::optional<EditChange> change = changeOf(segment, edit);
        if (!change) return;
        segment.replaceTarget(change->afterTarget, change->afterState);
        m_propagated[edit.index] = edit.propagated;
        if (const auto known = stepIndex.constFind(edit.index); known != stepIndex.cend()) {
            step.changes[*known].afterTarget = change->afterTarget;
            step.changes[*known].afterState = change->afterState;
            step.changes[*known].propagated = edit.propagated;
            return;
        }
        stepIndex.insert(edit.index, step.changes.size());
        step.changes.push_back(std::move(*change));
    };
    for (const SegmentEdit& edit : edits) apply(edit);
    // A confirmed sentence fills its repetitions in the same step, so one
    // undo takes the confirmation and what it filled back together.
    if (confirmsTranslation(origin) && m_propagateRepetitions) {
        const size_t confirmedCount = step.changes.size();
        for (size_t c = 0; c < confirmedCount; ++c) {
            if (!countsAsTranslated(step.changes[c].afterState)) continue;
            for (const SegmentEdit& edit :
                 propagationEdits(segments, repetitions(), step.changes[c].index, [&](size_t position) {
                     return !stepIndex.contains(position) && _fillableRepetition(position);
                 }))
                if (!stepIndex.contains(edit.index)) apply(edit);
        }
    }
    if (step.changes.empty()) return written;
    std::sort(step.changes.begin(), step.changes.end(),
              [](const EditChange& a, const EditChange& b) { return a.index < b.index; });
    m_changedSinceOpen.resize(segments.size(), false);
    for (const EditChange& change : step.changes) {
        written.push_back(change.index);
        m_changedSinceOpen[change.index] = true;
        // Committed text supersedes what was kept of the typing.
        if (origin != EditOrigin::syncPull) _setUncommitted(change.ref, std::nullopt);
    }

    if (origin == EditOrigin::syncPull) {
        for (const EditChange& change : step.changes) m_history.forget(change.ref);
    } else {
        if (confirmsTranslation(origin) && m_confirmWritesMemory) _learnConfirmed(step);
        if (origin != EditOrigin::undo && origin != EditOrigin::redo) m_history.record(std::move(step));
    }
    m_exportPending = true;
    if (written.size() == 1) m_cursorOrdinal = segments[written.front()].ordinal();
    scheduleAutosave();
    if (!m_life.ended()) Q_EMIT segmentsChanged(written);
    _notify();
    return written;
}

void EditorController::_learnConfirmed(const EditStep& step) {
    for (const EditChange& change : step.changes) {
        if (!countsAsTranslated(change.afterState)) continue;
        // Confirming the same text again teaches the memory nothing new.
        if (countsAsTranslated(change.beforeState) && sameRuns(change.beforeTarget, change.afterTarget)) continue;
        if (const std::optional<QString> failure = _writeToMemory(m_document->segments()[change.index])) {
            // The edit stands; the memory (busy with an import, say) missed it.
            m_error = *failure;
        }
    }
}

bool EditorController::_fillableRepetition(size_t position) const {
    const Segment& segment = m_document->segments()[position];
    // Typing kept for the segment is the translator's, even before it is committed.
    if (m_uncommitted.contains(segment.ref())) return false;
    if (segment.targetText().trimmed().isEmpty()) return true;
    if (countsAsTranslated(segment.state())) return false;
    return m_pretranslated.contains(position) || isPropagated(position);
}

bool EditorController::isPropagated(size_t position) const {
    return position < m_propagated.size() && m_propagated[position];
}

void EditorController::setPropagatesRepetitions(bool on) {
    if (on == m_propagateRepetitions) return;
    try {
        if (m_project) m_projects.setPropagateRepetitions(m_project->id, on);
        m_propagateRepetitions = on;
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
    _notify();
}

const RepetitionIndex& EditorController::repetitions() const {
    if (!m_repetitions) m_repetitions.emplace(m_document ? m_document->segments() : std::vector<Segment>{});
    return *m_repetitions;
}

bool EditorController::canUndo() const { return m_history.nextUndo() != nullptr; }
bool EditorController::canRedo() const { return m_history.nextRedo() != nullptr; }

EditorController::HistoryMove EditorController::undo() { return _walkHistory(true); }
EditorController::HistoryMove EditorController::redo() { return _walkHistory(false); }

EditorController::HistoryMove EditorController::_walkHistory(bool back) {
    const EditStep* next = back ? m_history.nextUndo() : m_history.nextRedo();
    if (!m_document || !next || m_busy) return HistoryMove::none;
    // The translator sees what is about to change: when the active segment
    // is not part of the step, the first press goes to the step's segment.
    const bool activeInStep =
        m_activeRef && std::any_of(next->changes.begin(), next->changes.end(),
                                   [&](const EditChange& change) { return change.ref == *m_activeRef; });
    if (!activeInStep) {
        const EditChange& first = next->changes.front();
        if (first.index < m_document->segments().size()) setActiveSegment(&m_document->segments()[first.index]);
        return HistoryMove::moved;
    }
    const EditStep step = back ? m_history.takeUndo() : m_history.takeRedo();
    SegmentEdits edits;
    edits.reserve(step.changes.size());
    for (const EditChange& change : step.changes)
        edits.push_back(back ? SegmentEdit{change.index, change.ref, change.beforeTarget, change.beforeState}
                             : SegmentEdit{change.index, change.ref, change.afterTarget, change.afterState,
                                           change.propagated});
    _applyEdits(std::move(edits), back ? EditOrigin::undo : EditOrigin::redo);
    return HistoryMove::done;
}

}  // namespace lumo
