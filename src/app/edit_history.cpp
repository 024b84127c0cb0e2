#include "app/edit_history.h"

#include <algorithm>

namespace lumo {

bool confirmsTranslation(EditOrigin origin) {
    switch (origin) {
        case EditOrigin::typing:
        case EditOrigin::memoryMatch:
        case EditOrigin::glossaryTerm:
        case EditOrigin::aiSuggestion:
        case EditOrigin::copySource:
        case EditOrigin::stateChange:
        case EditOrigin::conflictChoice: return true;
        // Batches change many segments nobody looked at one by one; sync
        // pulls and the history's own moves confirm nothing new.
        case EditOrigin::pretranslation:
        case EditOrigin::qaFix:
        case EditOrigin::replace:
        case EditOrigin::syncPull:
        case EditOrigin::undo:
        case EditOrigin::redo: return false;
    }
    return false;
}

void EditHistory::record(EditStep step) {
    if (step.changes.empty()) return;
    m_redo.clear();
    m_undo.push_back(std::move(step));
    while (m_undo.size() > m_limit) m_undo.pop_front();
}

EditStep EditHistory::takeUndo() {
    EditStep step = std::move(m_undo.back());
    m_undo.pop_back();
    m_redo.push_back(step);
    return step;
}

EditStep EditHistory::takeRedo() {
    EditStep step = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(step);
    return step;
}

void EditHistory::forget(const SegmentRef& ref) {
    for (std::deque<EditStep>* side : {&m_undo, &m_redo}) {
        for (EditStep& step : *side)
            std::erase_if(step.changes, [&](const EditChange& change) { return change.ref == ref; });
        std::erase_if(*side, [](const EditStep& step) { return step.changes.empty(); });
    }
}

void EditHistory::clear() {
    m_undo.clear();
    m_redo.clear();
}

}  // namespace lumo
