// Where the translation memory and the glossary meet the open document: the
// debounced lookup for the active segment, applying and adding matches,
// pre-translation, and the glossary terms of the document's language pair.

#include "app/editor_controller.h"
#include "app/event_loop_yield.h"

#include "async/worker_support.h"
#include "domain/errors.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "memory/tm_pairs.h"
#include "terminology/term_matcher.h"

#include <atomic>
#include <cmath>
#include <future>

namespace lumo {

namespace {

constexpr int kTmSearchMs = 180;
constexpr double kPretranslateThreshold = 0.85;
// Pre-translation looks texts up on this many threads, each through a
// read-only connection of its own, this many texts a round (about half a
// second of work on an idle machine; progress is told after each).
constexpr int kPretranslateThreads = 2;
constexpr size_t kPretranslateRound = 1000;
// Segments written to the project database between two passes of the event loop.
constexpr size_t kAutosavePart = 500;

// Whether pre-translation leaves the segment alone, counted in the report
// when it says why: locked, without source text, translated already.
bool skippedByPretranslation(const Segment& s, PretranslateReport& report) {
    if (s.locked()) {
        ++report.locked;
        return true;
    }
    if (s.sourceText().trimmed().isEmpty()) return true;
    if (!s.targetText().trimmed().isEmpty()) {
        ++report.alreadyTranslated;
        return true;
    }
    return false;
}

// The best match of each text at the pre-translation threshold. The lookups,
// one thread each, take slices of the texts in turn until none is left, so a
// thread whose texts are cheap (exact matches) takes more of them.
std::vector<std::optional<TmMatch>> bestMatchesInParallel(const std::vector<std::shared_ptr<TmLookup>>& lookups,
                                                          const TmIndexSnapshot& index,
                                                          const std::vector<QString>& texts, const QString& sourceLang,
                                                          const QString& targetLang) {
    constexpr size_t kSlice = 50;
    std::vector<std::optional<TmMatch>> best(texts.size());
    std::atomic<size_t> next{0};
    const auto work = [&](TmLookup& lookup) {
        for (size_t first; (first = next.fetch_add(kSlice)) < texts.size();) {
            const auto slice = texts.begin() + qsizetype(first);
            const auto end = texts.begin() + qsizetype(std::min(texts.size(), first + kSlice));
            std::vector<std::optional<TmMatch>> found =
                lookup.bestMatches(std::vector<QString>(slice, end), sourceLang, targetLang, kPretranslateThreshold,
                                   &index);
            std::move(found.begin(), found.end(), best.begin() + qsizetype(first));
        }
    };
    {
        // The other lookups on threads of their own; leaving the block waits
        // for them, even when this thread's work failed.
        std::vector<std::future<void>> others;
        for (size_t k = 1; k < lookups.size(); ++k)
            others.push_back(std::async(std::launch::async, work, std::ref(*lookups[k])));
        work(*lookups[0]);
        for (std::future<void>& other : others) other.get();  // raises a thread's failure here
    }
    return best;
}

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
            m_tmMatches = rescoredForSegment(m_memory.search(active->sourceText(), pair->first, pair->second), *active);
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
    const FittedMatch fitted = fitMatch(match, *active);
    const std::vector<qint64>& missing = fitted.adapted.missingTags;
    _applyEdits({_editOf(*active, fitted.target, missing.empty() ? std::nullopt : std::optional(SegmentState::draft))},
                EditOrigin::memoryMatch);
    try {
        m_memory.markUsed(match.entry.id);
    } catch (const std::exception&) {
        // Counting a use is bookkeeping (refused while an import runs); the
        // applied match stands.
    }
    _notify();
    if (missing.empty()) return std::nullopt;
    return messages::matchTagsToPlace(placeholderList(missing));
}

std::optional<QString> EditorController::addActiveToTm() {
    const Segment* active = activeSegment();
    if (!active) return messages::selectSegmentFirst();
    if (!languagePair()) return messages::fileLanguagesUnknown();
    if (active->targetText().trimmed().isEmpty()) return messages::targetEmptyTranslateFirst();
    return _writeToMemory(*active);
}

std::optional<QString> EditorController::_writeToMemory(const Segment& segment) {
    const auto pair = languagePair();
    if (!pair) return messages::fileLanguagesUnknown();
    try {  // while an import runs, the memory refuses with its busy message
        TmEntry entry = tmPairOfRuns(segment.source(), segment.target());
        entry.sourceLang = pair->first;
        entry.targetLang = pair->second;
        entry.projectId = _projectId();
        m_memory.add(entry);
        m_tmEntryCount = m_memory.count();
    } catch (const std::exception& e) {
        return _friendly(e);
    }
    if (m_activeRef && *m_activeRef == segment.ref()) _searchTm();
    return std::nullopt;
}

int PretranslateReport::percent() const { return int(std::lround(averageScore * 100)); }

QCoro::Task<PretranslateReport> EditorController::pretranslateFromTm() {
    PretranslateReport report;
    const auto pair = languagePair();
    if (!m_document || !pair || m_busy) co_return report;
    BusyFrame frame(*this);
    XliffDocument* const document = m_document.get();
    try {
        // The segments that want a match, each with the index of its source
        // text among the distinct ones: a text met again is looked up once.
        std::vector<std::pair<size_t, size_t>> wanted;
        std::vector<QString> texts;
        QHash<QString, size_t> textIndex;
        for (size_t i = 0; i < document->segments().size(); ++i) {
            const Segment& s = document->segments()[i];
            if (skippedByPretranslation(s, report)) continue;
            const QString text = s.sourceText();
            const auto known = textIndex.constFind(text);
            wanted.emplace_back(i, known != textIndex.cend() ? *known : texts.size());
            if (known == textIndex.cend()) {
                textIndex.insert(text, texts.size());
                texts.push_back(text);
            }
        }

        // The lookups run on worker threads, a round at a time; the window
        // stays live and shows how many texts are done after each round.
        std::vector<std::optional<TmMatch>> best;
        best.reserve(texts.size());
        if (!texts.empty()) {
            std::vector<std::shared_ptr<TmLookup>> lookups;
            for (int i = 0; i < kPretranslateThreads; ++i) lookups.push_back(m_memory.openLookup());
            // The lookup index is read into memory once, and the lookups of
            // every round share it.
            auto load = m_life.guard(runOnWorker(
                [lookup = lookups.front(), langs = *pair] { return lookup->indexSnapshot(langs.first, langs.second); }));
            const std::shared_ptr<const TmIndexSnapshot> index = co_await std::move(load);
            if (m_document.get() != document) co_return report;  // the project was closed meanwhile
            while (best.size() < texts.size()) {
                const size_t first = best.size();
                const size_t last = std::min(texts.size(), first + kPretranslateRound);
                auto round = m_life.guard(runOnWorker(
                    [lookups, index,
                     part = std::vector<QString>(texts.begin() + qsizetype(first), texts.begin() + qsizetype(last)),
                     langs = *pair] { return bestMatchesInParallel(lookups, *index, part, langs.first, langs.second); }));
                std::vector<std::optional<TmMatch>> found = co_await std::move(round);
                if (m_document.get() != document) co_return report;  // the project was closed meanwhile
                std::move(found.begin(), found.end(), std::back_inserter(best));
                Q_EMIT progress(messages::pretranslating(), qint64(best.size()), qint64(texts.size()));
            }
        }

        // Filled in document order, as the report sums the scores. A segment
        // the translator locked or translated meanwhile keeps what it has.
        // Tens of thousands of segments take longer than a frame: the window
        // gets the event loop back between parts.
        double scoreSum = 0;
        EventLoopYield yield;
        SegmentEdits fills;
        for (const auto& [segment, text] : wanted) {
            if (yield.due()) {
                auto pass = m_life.guard(yield.now());
                co_await std::move(pass);
                if (m_document.get() != document) co_return report;  // the project was closed meanwhile
            }
            const Segment& s = document->segments()[segment];
            if (skippedByPretranslation(s, report)) continue;
            const std::optional<TmMatch>& match = best[text];
            const std::optional<FittedMatch> fitted =
                match ? std::optional(fitMatch(*match, s)) : std::nullopt;
            if (!fitted || fitted->score < kPretranslateThreshold) {
                ++report.noMatch;
                continue;
            }
            fills.push_back({segment, s.ref(), fitted->target, SegmentState::draft});
            m_pretranslated.insert(segment, TmMatch{match->entry, fitted->score}.percent());
            ++report.filled;
            report.tagged += hasTopLevelTag(s.source());
            report.tagsToPlace += !fitted->adapted.missingTags.empty();
            scoreSum += fitted->score;
        }
        report.averageScore = report.filled > 0 ? scoreSum / report.filled : 0.0;
        if (report.filled > 0) {
            // One step of the history: one undo takes the whole fill back.
            _applyEdits(std::move(fills), EditOrigin::pretranslation);
            // The filled segments go to the project database a part at a time,
            // the event loop handed back between parts; the autosave then
            // writes what is left and keeps its books as always.
            std::vector<const Segment*> part;
            for (size_t i = 0; m_project && i < document->segments().size(); ++i) {
                if (const Segment& s = document->segments()[i]; !_isWritten(s)) part.push_back(&s);
                if (part.size() < kAutosavePart) continue;
                m_projects.saveSegments(m_project->id, part);
                _markWritten(part);
                part.clear();
                auto pass = m_life.guard(yield.now());
                co_await std::move(pass);
                if (m_document.get() != document) co_return report;  // the project was closed meanwhile
            }
            flushAutosave(true);
            if (!m_activeRef && !document->segments().empty()) m_activeRef = document->segments().front().ref();
        }
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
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
