#pragma once
// The settings' filter section read as the options of imports and merges.
// Options (format key, option, default):
//   docx ignoreHeaders (true), ignoreFooters (true), keepDirection (false)
//   pptx translateNotes (true), keepDirection (false)
//   xlsx keepDirection (false), rightToLeftSheets (false)

#include "filters/format_filter.h"
#include "settings/app_settings.h"

namespace lumo {

ImportOptions importOptionsFrom(const AppSettings& settings);

// The merge options of one format: its keepDirection, and for XLSX its rightToLeftSheets.
MergeOptions mergeOptionsFrom(const AppSettings& settings, DocumentFormat format);

}  // namespace lumo
