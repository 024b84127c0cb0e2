// Following the translator through the document: the active segment, edits
// checked against their tags, and the debounced autosave to the project store.

#include "app/editor_controller.h"

#include "domain/inline_codec.h"
#include "domain/messages.h"

namespace lumo {

namespace {

// The segment's position in the open document, or -1 when it is not one of its segments.
qsizetype positionIn(const XliffDocument* document, const Segment& segment) {
    if (!document) return -1;
    const Segment* first = document->segments().data();
    const Segment* end = first + document->segments().size();
    // Compared through std::less: the segment may belong to no array of this document.
    if (std::less<const Segment*>{}(&segment, first) || !std::less<const Segment*>{}(&segment, end)) return -1;
    return &segment - first;
}

constexpr int kAutosaveMs = 2000;
}

void EditorController::setActiveSegment(const Segment* segment) {
    const std::optional<SegmentRef> ref = segment ? std::optional<SegmentRef>(segment->ref()) : std::nullopt;
    if (ref == m_activeRef) return;
    m_activeRef = ref;
    m_tmMatches.clear();
    m_tmError.reset();
    _notify();
    _scheduleTmSearch();
}

void EditorController::_move(int step) {
    if (!m_document || m_document->segments().empty()) return;
    const Segment* active = activeSegment();
    const int current = active ? active->ordinal() : -1;
    const int last = int(m_document->segments().size()) - 1;
    const int next = std::clamp(current + step, 0, last);
    setActiveSegment(&m_document->segments()[size_t(next)]);
}

void EditorController::nextSegment() { _move(+1); }
void EditorController::previousSegment() { _move(-1); }

std::optional<QString> EditorController::updateTarget(const Segment& segment, const QString& text) {
    return _commitText(segment, text, EditOrigin::typing);
}

std::optional<QString> EditorController::_commitText(const Segment& segment, const QString& text, EditOrigin origin) {
    const Segment* own = _segment(segment.ref());
    if (!own) return std::nullopt;
    if (own->locked()) return messages::segmentLocked();
    InlineDecodeResult decoded = placeholderCodec(*own).decode(text);
    if (!decoded.ok()) return decoded.error;
    // The typing is committed even when it leaves the target as it was.
    _setUncommitted(own->ref(), std::nullopt);
    m_cursorOrdinal = own->ordinal();
    if (_applyEdits({_editOf(*own, std::move(*decoded.runs))}, origin).empty()) _notify();
    return std::nullopt;
}

std::optional<QString> EditorController::copySourceToTarget(const Segment& segment) {
    const Segment* own = _segment(segment.ref());
    if (!own) return std::nullopt;
    if (own->locked()) return messages::segmentLocked();
    _applyEdits({_editOf(*own, own->source())}, EditOrigin::copySource);
    return std::nullopt;
}

std::optional<QString> EditorController::setSegmentState(const Segment& segment, SegmentState state) {
    const Segment* own = _segment(segment.ref());
    if (!own) return std::nullopt;
    if (own->locked()) return messages::segmentLocked();
    if (countsAsTranslated(state) && own->targetText().trimmed().isEmpty()) return messages::targetEmptyTranslateFirst();
    _applyEdits({_editOf(*own, own->target(), state)}, EditOrigin::stateChange);
    return std::nullopt;
}

SegmentEdit EditorController::_editOf(const Segment& segment, RunList target, std::optional<SegmentState> state) const {
    const qsizetype at = positionIn(m_document.get(), segment);
    return {at < 0 ? m_document->segments().size() : size_t(at), segment.ref(), std::move(target), state};
}

void EditorController::scheduleAutosave() {
    if (!m_project || !m_document) return;  // nothing open, or the demo
    if (m_autosaveTimer) m_clock.cancelTimer(*m_autosaveTimer);
    m_autosaveTimer = m_clock.startTimer(kAutosaveMs, [this] {
        m_autosaveTimer.reset();
        flushAutosave(true);
    });
}

void EditorController::keepUncommitted(const Segment& segment, const QString& text) {
    const Segment* own = _segment(segment.ref());
    if (!own || !m_project) return;
    _setUncommitted(own->ref(), text == editorText(*own) ? std::nullopt : std::optional<QString>(text));
    if (m_uncommittedTimer) m_clock.cancelTimer(*m_uncommittedTimer);
    m_uncommittedTimer = m_clock.startTimer(kAutosaveMs, [this] {
        m_uncommittedTimer.reset();
        _writeWorkInProgress();
    });
}

std::optional<QString> EditorController::uncommittedText(const Segment& segment) const {
    const auto found = m_uncommitted.constFind(segment.ref());
    return found == m_uncommitted.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

void EditorController::discardUncommitted(const Segment& segment) {
    if (!m_uncommitted.contains(segment.ref())) return;
    _setUncommitted(segment.ref(), std::nullopt);
    _writeWorkInProgress();
}

void EditorController::_setUncommitted(const SegmentRef& ref, std::optional<QString> text) {
    const auto known = m_uncommitted.constFind(ref);
    if (text ? known != m_uncommitted.constEnd() && *known == *text : known == m_uncommitted.constEnd()) return;
    if (text) m_uncommitted.insert(ref, *text);
    else m_uncommitted.remove(ref);
    m_unwrittenUncommitted.insert(ref, std::move(text));
}

void EditorController::_writeWorkInProgress() {
    if (m_life.ended() || !m_project) return;
    try {
        if (!m_unwrittenUncommitted.isEmpty()) {
            std::vector<UncommittedText> texts;
            for (auto it = m_unwrittenUncommitted.cbegin(); it != m_unwrittenUncommitted.cend(); ++it)
                texts.push_back({it.key(), it.value()});
            m_projects.saveUncommitted(m_project->id, texts);
            m_unwrittenUncommitted.clear();
        }
        if (m_exportPending != m_storedExportPending) {
            m_projects.setExportPending(m_project->id, m_exportPending);
            m_storedExportPending = m_exportPending;
        }
    } catch (const std::exception& e) {
        m_error = _friendly(e);
        _notify();
    }
}

void EditorController::flushAutosave(bool notify) {
    if (m_life.ended() || !m_document || !m_project) return;
    _writeWorkInProgress();
    std::vector<const Segment*> changed;
    for (const Segment& s : m_document->segments())
        if (!_isWritten(s)) changed.push_back(&s);
    if (changed.empty()) return;
    try {
        m_projects.saveSegments(m_project->id, changed);
        m_projects.saveCursor(m_project->id, m_cursorOrdinal);
        // Only now are the edits safe; a failure above keeps them pending.
        _markWritten(changed);
        m_lastAutosaveAt = m_clock.now();
        _refreshProjectSummary();
        if (notify) _notify();
    } catch (const std::exception& e) {
        m_error = _friendly(e);
        if (notify) _notify();
    }
}

void EditorController::_markWritten(const std::vector<const Segment*>& segments) {
    if (m_document) m_savedChangeCounts.resize(m_document->segments().size(), -1);
    for (const Segment* s : segments)
        if (const qsizetype at = positionIn(m_document.get(), *s); at >= 0) m_savedChangeCounts[size_t(at)] = s->changeCount();
}

bool EditorController::_isWritten(const Segment& segment) const {
    const qsizetype at = positionIn(m_document.get(), segment);
    return at >= 0 && size_t(at) < m_savedChangeCounts.size() && m_savedChangeCounts[size_t(at)] == segment.changeCount();
}

void EditorController::dispose() {
    if (m_life.ended()) return;
    if (m_autosaveTimer) m_clock.cancelTimer(*m_autosaveTimer);
    if (m_tmSearchTimer) m_clock.cancelTimer(*m_tmSearchTimer);
    if (m_uncommittedTimer) m_clock.cancelTimer(*m_uncommittedTimer);
    m_autosaveTimer.reset();
    m_tmSearchTimer.reset();
    m_uncommittedTimer.reset();
    flushAutosave(false);
    m_life.end();
    disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace lumo
