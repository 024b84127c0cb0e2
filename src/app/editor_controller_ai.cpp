// AI suggestions for the active segment: setting up the service, asking it
// with the segment's memory matches and glossary terms, accepting and
// dismissing what it suggested.

#include "app/editor_controller.h"

#include "domain/messages.h"

namespace lumo {

namespace {

constexpr double kAiTemperature = 0.2;
constexpr int kAiMaxTokens = 1024;

}  // namespace

void EditorController::configureAi(const QString& baseUrl, const QString& key, const QString& model,
                                   const QString& proxy) {
    if (baseUrl.trimmed().isEmpty() || model.trimmed().isEmpty()) return;  // the earlier service stays
    const QString trimmedKey = key.trimmed();
    AiSettings settings{baseUrl.trimmed(), model.trimmed(),
                        trimmedKey.isEmpty() ? qEnvironmentVariable("VELMORA_AI_KEY") : trimmedKey, kAiTemperature,
                        kAiMaxTokens};
    try {
        m_suggester = createAiSuggester(std::move(settings), proxy);
        _notify();
    } catch (const std::exception& e) {
        _fail(e);
    }
}

QCoro::Task<std::optional<QString>> EditorController::suggestActive() {
    if (!m_suggester) co_return messages::aiServiceNotSet();
    const Segment* active = activeSegment();
    if (!active) co_return messages::chooseSegmentFirst();
    if (active->sourceText().trimmed().isEmpty()) co_return messages::aiSegmentEmpty();
    m_error.reset();
    _notify();

    const QList<AiReference> references = aiReferencesOf(m_tmMatches);
    // Only the terms the segment uses: a whole glossary would crowd the prompt.
    const QList<AiGlossaryTerm> glossary = aiGlossaryFor(active->sourceText(), m_glossaryTerms);
    const SegmentRef ref = active->ref();
    // Kept alive for this request even if the translator configures another service meanwhile.
    const std::shared_ptr<AiSuggester> suggester = m_suggester;
    try {
        auto request =
            m_life.guard(suggester->service->suggest(references, active->source(), active->sourceText(), glossary));
        Suggestion suggestion = co_await std::move(request);
        m_suggestion = std::move(suggestion);
        m_suggestionRef = ref;
        _notify();
        co_return std::nullopt;
    } catch (const std::exception& e) {
        _notify();
        co_return _friendly(e);
    }
}

void EditorController::acceptSuggestion() {
    if (!m_suggestion) return;
    const std::optional<Suggestion> suggestion = std::exchange(m_suggestion, std::nullopt);
    const Segment* segment = m_suggestionRef ? _segment(*m_suggestionRef) : nullptr;
    m_suggestionRef.reset();
    if (segment) _applyEdits({_editOf(*segment, suggestion->runs, SegmentState::translated)}, EditOrigin::aiSuggestion);
    flushAutosave(false);
    _notify();
}

void EditorController::dismissSuggestion() {
    m_suggestion.reset();
    m_suggestionRef.reset();
    _notify();
}

}  // namespace lumo
