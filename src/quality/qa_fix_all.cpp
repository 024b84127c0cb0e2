/*
 * Computes the automatic QA fixes for review without changing any segment, then turns them into
 * segment edits for whoever writes them back. qaFixEdits matches each fixable report result to a
 * segment by ref and keeps only fixes that change the editor text and still decode with that
 * segment's placeholder codec. segmentEditsOf then moves those results into SegmentEdits.
 */
#include "quality/qa_fix_all.h"

#include "domain/inline_codec.h"
#include "quality/persian_fixes.h"

#include <QHash>

namespace lumo {

std::vector<QaFixEdit> qaFixEdits(const std::vector<Segment>& segments, const QaReport& report) {
    QHash<SegmentRef, size_t> byRef;
    // The first segment of a ref wins, as a lookup by ref in the document does.
    for (size_t i = segments.size(); i-- > 0;) byRef.insert(segments[i].ref(), i);
    std::vector<QaFixEdit> edits;
    for (const QaSegmentResult& result : report.results) {
        if (!result.isFixable()) continue;
        const auto found = byRef.constFind(result.ref);
        if (found == byRef.constEnd()) continue;
        const Segment& segment = segments[*found];
        const QString text = editorText(segment);
        // The fixes see the placeholder editor text, with the source text alongside.
        FixResult fixed = applyTargetFixes(text, segment.sourceText());
        if (!fixed.changed) continue;
        InlineDecodeResult decoded = placeholderCodec(segment).decode(fixed.text);
        // A fix that breaks the placeholders is dropped rather than written as runs that no longer
        // decode.
        if (!decoded.ok()) continue;
        edits.push_back({*found, segment.ref(), text, std::move(fixed.text), std::move(*decoded.runs)});
    }
    return edits;
}

SegmentEdits segmentEditsOf(std::vector<QaFixEdit> fixes) {
    SegmentEdits edits;
    edits.reserve(fixes.size());
    // The state is left as nullopt, so the default rule decides it.
    for (QaFixEdit& fix : fixes) edits.push_back({fix.index, std::move(fix.ref), std::move(fix.runs), std::nullopt});
    return edits;
}

}  // namespace lumo
