// Where the translation memory and the glossary meet the open document: the
// debounced lookup for the active segment, applying and adding matches,
// pre-translation, and the glossary terms of the document's language pair.

#include "app/editor_controller.h"

#include "app/event_loop_yield.h"
#include "async/worker_support.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "terminology/term_matcher.h"


namespace lumo {

namespace {

constexpr int kTmSearchMs = 180;
constexpr double kPretranslateThreshold = 0.85;

}  // namespace

void EditorController::_scheduleTmSearch() {
    if (m_tmSearchTimer) m_clock.cancelTimer(*m_tmSearchTimer);
    m_tmSearchTimer = m_clock.startTimer(kTmSearchMs, [this] {
        m_tmSearchTimer.reset();
        _searchTm();
    });
}

void EditorController::_searchTm() {
    const Segment* active = activeSegment();
    const auto pair = languagePair();
    if (active && pair && !active->sourceText().trimmed().isEmpty()) {
        m_tmSearching = true;
        m_tmError.reset();
        _notify();
        try {
            m_tmMatches = m_memory.search(active->sourceText(), pair->first, pair->second);
            m_tmEntryCount = m_memory.count();
        } catch (const MemoryBusyError&) {
            // An import owns the memory: the matches shown stay, and the
            // import's end looks up again.
        } catch (const std::exception& e) {
            m_tmError = _friendly(e);
            m_tmMatches.clear();
        }
    } else {
        m_tmMatches.clear();
    }
    m_tmSearching = false;
    _notify();
}

std::optional<QString> EditorController::applyTmMatch(const TmMatch& match) {
    Segment* active = m_activeRef ? _segment(*m_activeRef) : nullptr;
    if (!active) return messages::selectSegmentFirst();
    if (active->locked()) return messages::segmentLocked();
    if (hasTopLevelTag(active->source()) || hasTopLevelTag(active->target())) return messages::segmentHasTags();
    active->replaceTarget({makeText(match.entry.targetText)});
    m_exportPending = true;
    m_cursorOrdinal = active->ordinal();
    scheduleAutosave();
    try {
        m_memory.markUsed(match.entry.id);
    } catch (const std::exception&) {
        // Counting a use is bookkeeping (refused while an import runs); the
        // applied match stands.
    }
    _notify();
    return std::nullopt;
}

std::optional<QString> EditorController::addActiveToTm() {
    const Segment* active = activeSegment();
    if (!active) return messages::selectSegmentFirst();
    const auto pair = languagePair();
    if (!pair) return messages::fileLanguagesUnknown();
    if (active->targetText().trimmed().isEmpty()) return messages::targetEmptyTranslateFirst();
    try {  // while an import runs, the memory refuses with its busy message
        m_memory.add(active->sourceText(), pair->first, active->targetText(), pair->second,
                     m_project ? std::optional<QString>(m_project->id) : std::nullopt);
    } catch (const std::exception& e) {
        return _friendly(e);
    }
    _searchTm();
    return std::nullopt;
}

QCoro::Task<PretranslateReport> EditorController::pretranslateFromTm() {
    PretranslateReport report;
    const auto pair = languagePair();
    if (!m_document || !pair || m_busy) co_return report;
    BusyFrame frame(*this);
    double scoreSum = 0;
    try {
        auto& segments = m_document->segments();
        EventLoopYield yield;
        for (size_t i = 0; i < segments.size(); ++i) {
            Segment& s = segments[i];
            if (s.locked()) {
                ++report.locked;
                continue;
            }
            if (s.sourceText().trimmed().isEmpty()) continue;
            if (hasTopLevelTag(s.source())) {
                ++report.tagged;
                continue;
            }
            if (!s.targetText().trimmed().isEmpty()) {
                ++report.alreadyTranslated;
                continue;
            }
            const auto matches = m_memory.search(s.sourceText(), pair->first, pair->second, 1, kPretranslateThreshold);
            if (matches.empty()) {
                ++report.noMatch;
            } else {
                s.replaceTarget({makeText(matches.front().entry.targetText)}, SegmentState::draft);
                ++report.filled;
                scoreSum += matches.front().score;
            }
            if (yield.due()) {
                Q_EMIT progress(messages::pretranslating(), qint64(i + 1), qint64(segments.size()));
                auto pause = m_life.guard(yield.now());
                co_await std::move(pause);
                if (!m_document) break;  // the project was closed meanwhile
            }
        }
        if (report.filled > 0) {
            m_exportPending = true;
            flushAutosave(true);
            if (!m_activeRef && !m_document->segments().empty()) m_activeRef = m_document->segments().front().ref();
        }
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
    report.averageScore = report.filled > 0 ? scoreSum / report.filled : 0.0;
    m_pretranslateReport = report;
    co_return report;
}

QCoro::Task<TmxImportResult> EditorController::importTmxFrom(OpenedBinary file) {
    if (m_busy) throw StateError(messages::memoryBusy());
    BusyFrame frame(*this);
    // A million units take many seconds: the memory imports on a worker
    // thread while the window stays live and shows how far the file is read.
    // Meanwhile the memory itself refuses every other use (MemoryBusyError).
    TranslationMemory& memory = m_memory;
    auto import = m_life.guard(
        runOnWorker([&memory, bytes = file.bytes, progress = _progressFromWorker(messages::importingMemory())] {
            ReadCountingBuffer device(bytes, [&](qint64 done) { progress(done, bytes.size()); });
            return memory.importTmx(device);
        }));
    const TmxImportResult result = co_await std::move(import);  // the memory's failure reaches the caller
    m_tmEntryCount = m_memory.count();
    _searchTm();
    co_return result;
}

QCoro::Task<std::optional<TmxImportResult>> EditorController::importTmx() {
    const auto file = m_gateway->openBinary({QStringLiteral("tmx")}, QStringLiteral("TMX"));
    if (!file) co_return std::nullopt;
    auto import = importTmxFrom(*file);
    co_return co_await std::move(import);
}

std::optional<OpenedBinary> EditorController::pickTmFile() {
    return m_gateway->openBinary({QStringLiteral("tmx")}, QStringLiteral("TMX File"));
}

void EditorController::loadGlossary() {
    const auto pair = languagePair();
    if (!pair) {
        // Without a document nothing is listed; the count is of every term.
        m_glossaryTerms.clear();
        try {
            m_glossaryCount = m_terminology.count(std::nullopt);
        } catch (const std::exception&) {
            m_glossaryCount = 0;
        }
        _notify();
        return;
    }
    try {
        const std::optional<QString> projectId = m_project ? std::optional<QString>(m_project->id) : std::nullopt;
        m_glossaryTerms = m_terminology.list(pair->first, pair->second, projectId);
        m_glossaryCount = m_terminology.count(projectId);
        _notify();
    } catch (const std::exception&) {
        // A glossary that cannot be read keeps showing what was loaded before.
    }
}

}  // namespace lumo
