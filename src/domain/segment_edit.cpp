#include "domain/segment_edit.h"

namespace lumo {

std::vector<size_t> writeEdits(std::vector<Segment>& segments, const SegmentEdits& edits) {
    std::vector<size_t> written;
    for (const SegmentEdit& edit : edits) {
        if (edit.index >= segments.size() || segments[edit.index].ref() != edit.ref) continue;
        segments[edit.index].replaceTarget(edit.target, edit.state);
        written.push_back(edit.index);
    }
    return written;
}

}  // namespace lumo
