#pragma once
// File-name helpers of the editor's commands.

#include <QString>

namespace lumo {

// The name up to its last dot ("report.docx" -> "report"); a name whose only
// dot is its first character, or that has none, stays whole.
inline QString withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

}  // namespace lumo
