#pragma once
// Laying a sync run's report over the open document, as the editor's sync
// command does: server conflicts and pulled changes that cannot be applied
// become conflicts for the user; the other pulled changes replace targets.

#include "domain/segment_edit.h"
#include "projects/project_store.h"
#include "sync/sync_service.h"
#include "xliff/xliff_document.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace lumo {

// A unit whose server text and local text disagree, for the user to settle.
struct SyncConflict {
    QString unitId;
    int ordinal = 0;
    QString sourceText;
    QString localTarget;   // the target at the time of the sync
    QString serverTarget;  // empty when the server gave none
    std::optional<qint64> serverRevision;
};

struct AppliedSync {
    QList<SyncConflict> conflicts;  // server conflicts first, then refused pulled changes
    int conflictingUnits = 0;       // distinct unit ids among them
    SegmentEdits edits;             // the pulled targets, in report order
    RevisionMap revisions;          // unit id -> the revision each applied target came with
    // The distinct segments the edits change.
    size_t appliedCount() const;
};

// The position of the segment a sync key names (projects/sync_keys.h): for a
// plain unit id the first segment of that unit, for a composite key the
// segment itself; absent when the document has none.
std::optional<size_t> segmentOfUnit(const XliffDocument& document, const QString& syncKey);

// Changes nothing: a pulled change becomes an edit that replaces the target
// (one text run, the state whose storage key it names) of the first segment
// with its unit id, unless that segment's source holds an inline tag, which
// the plain text would lose; that change becomes a conflict instead. Deleted
// changes and units the document does not have are passed over.
AppliedSync applySyncReport(const XliffDocument& document, const SyncReport& report);

// Once the edits are written into the document: writes their segments to the
// project (the autosave) and records those units as synced at the pulled
// revisions, so the next run does not push the server's own text back as a
// local edit; then stores the report's revision when above 0.
void storeAppliedSync(ProjectStore& store, const QString& projectId, const XliffDocument& document,
                      const AppliedSync& applied, const SyncReport& report);

}  // namespace lumo
