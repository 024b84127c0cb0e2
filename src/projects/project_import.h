#pragma once
// A source file becoming a new project, as the editor imports a file the
// translator picks: the importer is chosen by the file name's ending.

#include "filters/format_filter.h"
#include "projects/project_store.h"

namespace lumo {

// Imports bytes (named fileName) with the import options and creates a
// project of them, named displayName or, when that is blank, the file name
// without its extension. Raises the reader's exception for a file it cannot read.
ProjectSession createProjectFromFile(ProjectStore& store, const QByteArray& bytes, const QString& fileName,
                                     const QString& sourcePath, const QString& displayName = QString(),
                                     const ImportOptions& options = {});

}  // namespace lumo
