#include "sync/sync_apply.h"

#include "projects/sync_keys.h"

#include <QSet>
#include <algorithm>

namespace lumo {

namespace {

SyncConflict conflictOf(const Segment& segment, const QString& unitId, const QString& serverText,
                        std::optional<qint64> serverRevision) {
    return {unitId, segment.ordinal(), segment.sourceText(), segment.targetText(), serverText, serverRevision};
}

}  // namespace

std::optional<size_t> segmentOfUnit(const XliffDocument& document, const QString& syncKey) {
    const std::vector<Segment>& segments = document.segments();
    for (size_t i = 0; i < segments.size(); ++i)
        if (matchesSyncKey(segments[i].ref(), syncKey)) return i;
    return std::nullopt;
}

size_t AppliedSync::appliedCount() const {
    QSet<size_t> distinct;
    for (const SegmentEdit& edit : edits) distinct.insert(edit.index);
    return size_t(distinct.size());
}

AppliedSync applySyncReport(const XliffDocument& document, const SyncReport& report) {
    AppliedSync out;
    QSet<QString> conflicting;
    for (const ChangeOutcome& conflict : report.conflicts) {
        conflicting.insert(conflict.unitId);
        if (const std::optional<size_t> at = segmentOfUnit(document, conflict.unitId))
            out.conflicts << conflictOf(document.segments()[*at], conflict.unitId,
                                        conflict.serverText.value_or(QString()), conflict.serverRevision);
    }
    for (const RemoteChange& change : report.remote) {
        const std::optional<size_t> at = segmentOfUnit(document, change.unitId);
        if (!at) continue;
        const Segment& segment = document.segments()[*at];
        if (hasTopLevelTag(segment.source())) {
            conflicting.insert(change.unitId);
            out.conflicts << conflictOf(segment, change.unitId, change.targetText, change.revision);
            continue;
        }
        if (change.deleted) continue;
        out.edits.push_back({*at, segment.ref(), {makeText(change.targetText)}, stateFromStorageKey(change.state)});
        out.revisions[change.unitId] = change.revision;
    }
    out.conflictingUnits = int(conflicting.size());
    return out;
}

void storeAppliedSync(ProjectStore& store, const QString& projectId, const XliffDocument& document,
                      const AppliedSync& applied, const SyncReport& report) {
    if (!applied.edits.empty()) {
        std::vector<const Segment*> written;
        for (const SegmentEdit& edit : applied.edits) {
            const Segment* segment = &document.segments()[edit.index];
            if (std::find(written.begin(), written.end(), segment) == written.end()) written.push_back(segment);
        }
        store.saveSegments(projectId, written);
        store.markSynced(projectId, applied.revisions);
    }
    if (report.revision > 0) store.setRemoteRevision(projectId, report.revision);
}

}  // namespace lumo
