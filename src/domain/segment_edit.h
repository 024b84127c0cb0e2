#pragma once
// An edit of one segment's target and state, as a command asks for it. The
// editor controller writes every edit of the open document through one path
// (EditorController::applyEdits); commands that work out many changes at once
// (automatic fixes, a sync pull, replace all) return edits instead of changing
// segments themselves.

#include "domain/segment.h"

#include <optional>
#include <vector>

namespace lumo {

struct SegmentEdit {
    size_t index = 0;  // the segment's position among the document's segments
    SegmentRef ref;    // checked before writing: an edit whose segment moved is passed over
    RunList target;
    // Absent: the default rule of Segment::replaceTarget (translated when the
    // text is not blank, else initial).
    std::optional<SegmentState> state;
    // The text is another segment's, carried to this repetition of it.
    bool propagated = false;
};

using SegmentEdits = std::vector<SegmentEdit>;

// Writes the edits into segments that belong to no open editor (a file the
// command line changes, a document in a test): each edit whose ref names the
// segment at its position replaces that target (one change counted); the
// positions written, in the edits' order.
std::vector<size_t> writeEdits(std::vector<Segment>& segments, const SegmentEdits& edits);

}  // namespace lumo
