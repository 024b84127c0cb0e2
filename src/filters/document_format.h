#pragma once
// The formats a project's source can have, and the keys projects store for them.

#include <QString>
#include <optional>

namespace lumo {

// What a project's source is. XLIFF is the editor's own format, read and
// written by the XLIFF codec; every other format has a filter
// (filters/format_filter.h).
enum class DocumentFormat { xliff, docx, pptx, xlsx, pdf };

// The key a project records for its format ("xliff", "docx", "pptx", "xlsx",
// "pdf"), as stored in project databases and package manifests.
QString formatKey(DocumentFormat format);
// The format a stored key names; none for any other key ("pending" included).
std::optional<DocumentFormat> formatFromKey(const QString& key);

}  // namespace lumo
