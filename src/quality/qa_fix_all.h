#pragma once
// The fix-all step: runs the automatic fixes on the editable target text (the
// placeholder form) of every segment the report marks fixable. What the fixes
// would change is worked out first, with nothing changed, so the translator
// can see it; writing it back is an edit like any other.

#include "domain/segment.h"
#include "domain/segment_edit.h"
#include "quality/qa_models.h"

#include <vector>

namespace lumo {

// One segment's target as the fixes leave it.
struct QaFixEdit {
    size_t index = 0;  // the segment's position among the segments
    SegmentRef ref;
    QString before;  // the editor text, then the fixed one
    QString after;
    RunList runs;    // `after` decoded with the segment's placeholder codec
};

// For each fixable result, the segment with the same ref (skipped when there
// is none): its editor text fixed, when that changes it and the result
// decodes with the segment's placeholder codec. Nothing is changed.
std::vector<QaFixEdit> qaFixEdits(const std::vector<Segment>& segments, const QaReport& report);
// The fixes as edits of the segments' targets (state by the default rule),
// for whoever writes them.
SegmentEdits segmentEditsOf(std::vector<QaFixEdit> fixes);

}  // namespace lumo
