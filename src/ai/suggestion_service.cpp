/*
 * Makes an AI translation suggestion for one segment. suggest encodes the source runs as text with
 * inline tag placeholders, then sends a fixed system prompt and a user prompt of glossary terms,
 * reference translations and the segment. It strips the usual wrapping from the answer and decodes
 * it with the same codec, so the suggestion comes back as runs. The helpers turn memory matches
 * and term hits into prompt inputs, and createAiSuggester builds transport, provider and service
 * as one owned chain.
 */
#include "ai/suggestion_service.h"

#include "domain/errors.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "terminology/term_matcher.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace lumo {

QString suggestionSystemPrompt() {
    return QStringLiteral(
        "You are a professional en to fa translator inside a CAT tool.\n"
        "Translate the user's segment and return only the translation.\n"
        "\n"
        "Rules:\n"
        "1. Return ONLY the translated text: no quotes, no explanations, no markdown fences.\n"
        "2. Keep every inline tag such as [[1]], [[/1]], [[2/]] exactly once and in the same order; never renumber "
        "or invent tags.\n"
        "3. Use the glossary equivalents exactly; never use a forbidden term.\n"
        "4. Persian output must use Persian letters (ی، ک) and punctuation (، ؛ ؟ «»), and keep ZWNJ "
        "(نیم\u200cفاصله) in words such as می\u200cرود and کتاب\u200cها.\n"
        "5. Preserve numbers, units, product names, code identifiers, and URLs unless the glossary says otherwise.\n");
}

QString buildUserPrompt(const QList<AiReference>& references, const QString& segmentText,
                        const QList<AiGlossaryTerm>& glossary) {
    // Each section ends in an empty line, so the joined prompt has a blank line before the next
    // heading; with no glossary and no references it is just the heading and the segment.
    QStringList lines;
    if (!glossary.isEmpty()) {
        lines << QStringLiteral("Glossary (source => required target):");
        for (const AiGlossaryTerm& term : glossary)
            lines << QStringLiteral("- ") + term.source + QStringLiteral(" => ") + term.target +
                         (term.forbidden ? QStringLiteral("  [FORBIDDEN]") : QString());
        lines << QString();
    }
    if (!references.isEmpty()) {
        lines << QStringLiteral("Reference translations:");
        // Only the first three references are listed, in the given order; a score of 0.874 prints
        // as (87%).
        for (const AiReference& reference : references.mid(0, 3))
            lines << QStringLiteral("- ") + reference.source + QStringLiteral(" => ") + reference.target +
                         QStringLiteral("  (%1%)").arg(std::lround(reference.score * 100));
        lines << QString();
    }
    lines << QStringLiteral("Segment to translate:") << segmentText;
    return lines.join(u'\n');
}

QString stripDecorations(const QString& answer) {
    static const QString fence = QStringLiteral("```");
    static const QRegularExpression label(QStringLiteral("^(translation|ترجمه)\\s*[:：]\\s*"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString text = answer.trimmed();
    if (text.startsWith(fence)) {
        // An opening fence drops its whole first line, language name included, and everything from
        // the last fence on is cut.
        if (const qsizetype lineFeed = text.indexOf(u'\n'); lineFeed >= 0) text.remove(0, lineFeed + 1);
        if (const qsizetype last = text.lastIndexOf(fence); last >= 0) text.truncate(last);
        text = text.trimmed();
    }
    text.remove(label);  // anchored, so at most once
    // At most one pair is removed, and only when both ends match it: "«متن»" loses its guillemets,
    // "«متن" keeps them.
    if (text.size() >= 2) {
        static const std::pair<QString, QString> quotes[] = {
            {QStringLiteral("\""), QStringLiteral("\"")},
            {QStringLiteral("«"), QStringLiteral("»")},
            {QStringLiteral("'"), QStringLiteral("'")},
        };
        for (const auto& [open, close] : quotes)
            if (text.startsWith(open) && text.endsWith(close)) return text.mid(1, text.size() - 2).trimmed();
    }
    return text;
}

QCoro::Task<Suggestion> SuggestionService::suggest(QList<AiReference> references, RunList sourceRuns,
                                                   QString sourceText, QList<AiGlossaryTerm> glossary) {
    // A blank source fails before any request is made.
    if (sourceText.trimmed().isEmpty()) throw AiException(messages::aiSegmentEmpty());
    // Built from the source runs, so the answer is decoded with the same tag mapping the source
    // was encoded with.
    const InlineCodec codec = InlineCodec::fromRuns(sourceRuns);
    const QString segmentText = codec.encode(sourceRuns);
    const AiRequest request{suggestionSystemPrompt(), buildUserPrompt(references, segmentText, glossary)};
    const AiCompletion completion = co_await m_provider.complete(request);
    const QString cleaned = stripDecorations(completion.text);
    InlineDecodeResult decoded = codec.decode(cleaned);
    // A failed decode raises with the decoder's message, or an empty one when it gives none.
    if (!decoded.ok()) throw AiException(messages::aiTagsBroken(decoded.error.value_or(QString())));
    co_return Suggestion{cleaned, std::move(*decoded.runs)};
}

QList<AiReference> aiReferencesOf(const std::vector<TmMatch>& matches) {
    QList<AiReference> out;
    // Order is kept, and only the first three reach the prompt, so the caller's match order
    // decides which ones are used.
    for (const TmMatch& match : matches) out << AiReference{match.score, match.entry.sourceText, match.entry.targetText};
    return out;
}

QList<AiGlossaryTerm> aiGlossaryFor(const QString& text, const std::vector<Term>& glossary) {
    QList<AiGlossaryTerm> out;
    // One glossary entry per hit returned by findTermHits, carrying the term's forbidden flag.
    for (const TermHit& hit : findTermHits(text, glossary))
        out << AiGlossaryTerm{hit.term.forbidden, hit.term.sourceTerm, hit.term.targetTerm};
    return out;
}

std::unique_ptr<AiSuggester> createAiSuggester(AiSettings settings, const QString& proxy) {
    auto suggester = std::make_unique<AiSuggester>();
    // Built in this order because the provider holds a reference to the transport and the service
    // holds one to the provider; all three live in the returned AiSuggester.
    suggester->transport = createAiTransport(proxy);
    suggester->provider = std::make_unique<OpenAiCompatibleProvider>(std::move(settings), *suggester->transport);
    suggester->service = std::make_unique<SuggestionService>(*suggester->provider);
    return suggester;
}

}  // namespace lumo
