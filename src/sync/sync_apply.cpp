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

Segment* firstSegmentOfUnit(XliffDocument& document, const QString& syncKey) {
    for (Segment& segment : document.segments())
        if (matchesSyncKey(segment.ref(), syncKey)) return &segment;
    return nullptr;
}

AppliedSync applySyncReport(XliffDocument& document, const SyncReport& report) {
    AppliedSync out;
    QSet<QString> conflicting;
    for (const ChangeOutcome& conflict : report.conflicts) {
        conflicting.insert(conflict.unitId);
        if (const Segment* segment = firstSegmentOfUnit(document, conflict.unitId))
            out.conflicts << conflictOf(*segment, conflict.unitId, conflict.serverText.value_or(QString()),
                                        conflict.serverRevision);
    }
    for (const RemoteChange& change : report.remote) {
        Segment* segment = firstSegmentOfUnit(document, change.unitId);
        if (!segment) continue;
        if (hasTopLevelTag(segment->source())) {
            conflicting.insert(change.unitId);
            out.conflicts << conflictOf(*segment, change.unitId, change.targetText, change.revision);
            continue;
        }
        if (change.deleted) continue;
        segment->replaceTarget({makeText(change.targetText)}, stateFromStorageKey(change.state));
        if (std::find(out.applied.begin(), out.applied.end(), segment) == out.applied.end())
            out.applied.push_back(segment);
        out.revisions[change.unitId] = change.revision;
    }
    out.conflictingUnits = int(conflicting.size());
    return out;
}

void storeAppliedSync(ProjectStore& store, const QString& projectId, const AppliedSync& applied,
                      const SyncReport& report) {
    if (!applied.applied.empty()) {
        store.saveSegments(projectId, applied.applied);
        store.markSynced(projectId, applied.revisions);
    }
    if (report.revision > 0) store.setRemoteRevision(projectId, report.revision);
}

}  // namespace lumo
