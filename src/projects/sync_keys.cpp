/*
 * Builds and reads the key a segment syncs under: either a bare unit id or unit id, file id and
 * mid joined by the separator; matchesSyncKey accepts either form.
 */
#include "projects/sync_keys.h"

namespace lumo {

QString syncKeyOf(const SegmentRef& ref, bool unitShared) {
    if (!unitShared) return ref.unitId;
    return ref.unitId + kSyncKeySeparator + ref.fileId + kSyncKeySeparator + ref.mid.value_or(QString());
}

std::optional<SegmentRef> segmentOfSyncKey(const QString& key) {
    const QStringList parts = key.split(kSyncKeySeparator);
    // Any key without exactly three parts, a plain unit id included, is not composite.
    if (parts.size() != 3) return std::nullopt;
    // The parts are read in syncKeyOf's order (unit id, file id, mid), and an empty mid reads back
    // as none, so a missing mid and an empty mid give the same key.
    return SegmentRef{parts[1], parts[0], parts[2].isEmpty() ? std::nullopt : std::optional<QString>(parts[2])};
}

bool matchesSyncKey(const SegmentRef& ref, const QString& key) {
    if (const std::optional<SegmentRef> named = segmentOfSyncKey(key))
        return ref.unitId == named->unitId && ref.fileId == named->fileId &&
               ref.mid.value_or(QString()) == named->mid.value_or(QString());
    return ref.unitId == key;
}

}  // namespace lumo
