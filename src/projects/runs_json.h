#pragma once
// The stored form of target runs: a compact JSON array, one object per run.
//   text:   {"t":"text","v":text}
//   inline: {"t":"inline","tag":tag,"attrs":{name:value},"self":bool,"children":[...]}
// Reading is lenient, as rows written by any earlier build must open: a
// value that is not an array (or not JSON) gives no runs, non-objects are
// skipped, missing keys take defaults.

#include "domain/content_run.h"

#include <string>
#include <string_view>

namespace lumo {

// The UTF-8 JSON text of the runs (what the database stores).
std::string runsToJson(const RunList& runs);
RunList runsFromJson(std::string_view utf8);

}  // namespace lumo
