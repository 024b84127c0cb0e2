#pragma once
// AI suggestions for one segment, English to Persian: the prompt is built
// from the segment in placeholder form, its best memory matches and its
// glossary terms; the answer is cleaned and must keep the segment's tags.

#include "ai/ai_provider.h"
#include "domain/content_run.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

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

}  // namespace lumo
