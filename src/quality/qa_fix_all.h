#pragma once
// The fix-all step: runs the automatic fixes on the editable target text (the
// placeholder form) of every segment the report marks fixable, and writes
// each result back as an edit would.

#include "domain/segment.h"
#include "quality/qa_models.h"

#include <vector>

namespace lumo {

// For each fixable result, the segment with the same ref (skipped when there
// is none) gets its editor text fixed; a text that changes is decoded with
// the segment's placeholder codec and replaces the target (state by the
// default rule, one change counted). A text that does not decode leaves the
// segment as it was. Returns the number of segments changed.
int applyQaFixes(std::vector<Segment>& segments, const QaReport& report);

}  // namespace lumo
