#include "projects/project_import.h"

#include <QFileInfo>

namespace lumo {

ProjectSession createProjectFromFile(ProjectStore& store, const QByteArray& bytes, const QString& fileName,
                                     const QString& sourcePath, const QString& displayName) {
    auto document = XliffCodec::import(bytes, fileName);
    const QString name = displayName.trimmed().isEmpty() ? QFileInfo(fileName).completeBaseName() : displayName.trimmed();
    return store.create(std::move(document), name, bytes, sourcePath, QStringLiteral("xliff"));
}

}  // namespace lumo
