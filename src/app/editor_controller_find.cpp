// Find and replace over the open document, and the grid's filter.

#include "app/editor_controller.h"

#include "domain/inline_codec.h"
#include "domain/messages.h"

namespace lumo {

std::vector<SegmentHit> EditorController::find(const TextFinder& finder, SearchField in) const {
    if (!m_document) return {};
    return findInSegments(m_document->segments(), finder, in);
}

ReplaceReport EditorController::replaceAll(const TextFinder& finder, const QString& replacement) {
    ReplaceReport report;
    if (!m_document || !finder.finds()) return report;
    SegmentEdits edits;
    int replaced = 0;
    const std::vector<Segment>& segments = m_document->segments();
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& segment = segments[i];
        const QString text = editorText(segment);
        int hits = 0;
        const QString changed = finder.replaceAll(text, replacement, hits);
        if (hits == 0 || changed == text) continue;
        if (segment.locked()) {
            report.skipped.push_back({segment.ordinal(), messages::segmentLocked()});
            continue;
        }
        InlineDecodeResult decoded = placeholderCodec(segment).decode(changed);
        if (!decoded.ok()) {
            report.skipped.push_back({segment.ordinal(), *decoded.error});
            continue;
        }
        // The state stays: a replacement corrects words, it confirms nothing.
        edits.push_back({i, segment.ref(), std::move(*decoded.runs), segment.state()});
        replaced += hits;
    }
    report.segments = int(_applyEdits(std::move(edits), EditOrigin::replace).size());
    report.replaced = replaced;
    return report;
}

std::optional<QString> EditorController::replaceHit(const SegmentHit& hit, const TextFinder& finder,
                                                    const QString& replacement) {
    if (!m_document || hit.field != SearchField::target || hit.index >= m_document->segments().size())
        return messages::findHitGone();
    const Segment& segment = m_document->segments()[hit.index];
    if (segment.locked()) return messages::segmentLocked();
    const QString text = editorText(segment);
    const std::vector<TextHit> hits = finder.find(text);
    if (std::find(hits.begin(), hits.end(), hit.hit) == hits.end()) return messages::findHitGone();
    const QString changed = text.left(hit.hit.start) + finder.replacementFor(text, hit.hit, replacement) +
                            text.mid(hit.hit.start + hit.hit.length);
    InlineDecodeResult decoded = placeholderCodec(segment).decode(changed);
    if (!decoded.ok()) return decoded.error;
    _applyEdits({{hit.index, segment.ref(), std::move(*decoded.runs), segment.state()}}, EditOrigin::replace);
    return std::nullopt;
}

std::vector<size_t> EditorController::filterRows(const SegmentFilter& filter) const {
    if (!m_document) return {};
    const FilterContext context{m_qaReport ? &*m_qaReport : nullptr, &m_pretranslated,
                                filter.repetitionsOnly ? &repetitions().repeated() : nullptr, &m_changedSinceOpen};
    return filterSegments(m_document->segments(), filter, context);
}

}  // namespace lumo
