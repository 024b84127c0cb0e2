/*
 * Imports a file's bytes with importDocumentBytes and stores the result as a new project, passing
 * the store its document, source bytes, source path and format key. A blank display name falls
 * back to the file's base name, so "report.v2.docx" becomes "report.v2".
 */
#include "projects/project_import.h"

#include "filters/document_import.h"

#include <QFileInfo>

namespace lumo {

ProjectSession createProjectFromFile(ProjectStore& store, const QByteArray& bytes, const QString& fileName,
                                     const QString& sourcePath, const QString& displayName,
                                     const ImportOptions& options) {
    ImportedDocument imported = importDocumentBytes(bytes, fileName, options);
    const QString name =
        displayName.trimmed().isEmpty() ? QFileInfo(fileName).completeBaseName() : displayName.trimmed();
    return store.create(std::move(imported.document), name, imported.sourceBytes, sourcePath,
                        formatKey(imported.format));
}

}  // namespace lumo
