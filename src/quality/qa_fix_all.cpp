#include "quality/qa_fix_all.h"

#include "domain/inline_codec.h"
#include "quality/persian_fixes.h"

#include <QHash>

namespace lumo {

int applyQaFixes(std::vector<Segment>& segments, const QaReport& report) {
    QHash<SegmentRef, Segment*> byRef;
    // The first segment of a ref wins, as a lookup by ref in the document does.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) byRef.insert(it->ref(), &*it);
    int changed = 0;
    for (const QaSegmentResult& result : report.results) {
        if (!result.isFixable()) continue;
        Segment* segment = byRef.value(result.ref);
        if (!segment) continue;
        const QString text = editorText(*segment);
        FixResult fixed = applyTargetFixes(text, segment->sourceText());
        if (!fixed.changed) continue;
        InlineDecodeResult decoded = placeholderCodec(*segment).decode(fixed.text);
        if (!decoded.ok()) continue;
        segment->replaceTarget(std::move(*decoded.runs));
        ++changed;
    }
    return changed;
}

}  // namespace lumo
