#pragma once
// The name a segment syncs under. A unit that is one segment of the project
// syncs under its unit id, as it always did. A unit id that names several
// segments (a unit cut into segments by <mrk mtype="seg">, or the same id in
// two <file> elements) would make them one row on the server, so each of
// those segments syncs under unit id, file id and mid joined by U+001F, a
// character no XML attribute can hold.

#include "domain/segment.h"

#include <QString>
#include <optional>

namespace lumo {

inline constexpr QChar kSyncKeySeparator = QChar(0x1f);

// unitShared: some other segment of the project has the same unit id.
QString syncKeyOf(const SegmentRef& ref, bool unitShared);

// The segment a composite key names; none for a plain unit id.
std::optional<SegmentRef> segmentOfSyncKey(const QString& key);

// Whether the segment is the one the key names: its ref for a composite key,
// its unit id for a plain one.
bool matchesSyncKey(const SegmentRef& ref, const QString& key);

}  // namespace lumo
