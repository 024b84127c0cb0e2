#pragma once
// AI suggestions for one segment, English to Persian: the prompt is built
// from the segment in placeholder form, its best memory matches and its
// glossary terms; the answer is cleaned and must keep the segment's tags.

#include "ai/ai_provider.h"
#include "ai/ai_transport.h"
#include "domain/content_run.h"
#include "memory/tm_entry.h"
#include "terminology/term.h"

#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace lumo {

// A translation-memory match given as context.
struct AiReference {
    double score = 0;  // 0 to 1
    QString source;
    QString target;
};

// A glossary term found in the segment.
struct AiGlossaryTerm {
    bool forbidden = false;
    QString source;
    QString target;
};

struct Suggestion {
    QString text;  // the cleaned answer in placeholder form
    RunList runs;  // the answer with the segment's own tags restored
};

// The fixed instructions sent as the system message.
QString suggestionSystemPrompt();
// The user message: glossary, up to three references, then the segment.
QString buildUserPrompt(const QList<AiReference>& references, const QString& segmentText,
                        const QList<AiGlossaryTerm>& glossary);
// Removes code fences, a "Translation:" label and one pair of enclosing quotes.
QString stripDecorations(const QString& answer);

class SuggestionService {
public:
    // The provider must outlive the service.
    explicit SuggestionService(AiProvider& provider) : m_provider(provider) {}

    // Raises AiException: empty segment, the provider's failures, or an
    // answer whose tags do not decode against the segment's.
    QCoro::Task<Suggestion> suggest(QList<AiReference> references, RunList sourceRuns, QString sourceText,
                                    QList<AiGlossaryTerm> glossary);

private:
    AiProvider& m_provider;
};

// A segment's context as the editor gives it: its memory matches as
// references, and the glossary terms found in its text.
QList<AiReference> aiReferencesOf(const std::vector<TmMatch>& matches);
QList<AiGlossaryTerm> aiGlossaryFor(const QString& text, const std::vector<Term>& glossary);

// The suggestion service with the provider and the transport it runs on,
// kept together so that what a request uses lives as long as they do.
struct AiSuggester {
    std::unique_ptr<AiTransport> transport;
    std::unique_ptr<AiProvider> provider;
    std::unique_ptr<SuggestionService> service;
};

// A chat-completions provider over the transport for the proxy (empty for
// none). Raises what createAiTransport raises.
std::unique_ptr<AiSuggester> createAiSuggester(AiSettings settings, const QString& proxy);

}  // namespace lumo
