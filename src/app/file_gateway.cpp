#include "app/file_gateway.h"

#include "domain/file_io.h"

#include <QFileInfo>

namespace lumo {

std::optional<QString> FileGateway::save(XliffDocument& document, const std::vector<const Segment*>& changed,
                                         bool forceDialog, const QString& suggestedName) {
    std::optional<QString> target = m_currentPath;
    if (!target || forceDialog) {
        target = askSavePath(suggestedName, QStringLiteral("XLIFF"),
                             {QStringLiteral("xliff"), QStringLiteral("xlf"), QStringLiteral("sdlxliff")});
        if (!target) return std::nullopt;
    }
    saveXliffToFile(document, *target, changed);
    m_currentPath = target;
    return target;
}

std::optional<OpenedBinary> FileGateway::openBinary(const QStringList& extensions, const QString& label) {
    const std::optional<QString> path = askOpenPath(label, extensions);
    if (!path) return std::nullopt;
    return OpenedBinary{QFileInfo(*path).fileName(), readWholeFile(*path), *path};
}

std::optional<QString> FileGateway::exportBinary(const QByteArray& bytes, const QString& suggestedName,
                                                 bool forceDialog) {
    const QString extension = QFileInfo(suggestedName).suffix();
    if (!forceDialog && m_currentPath &&
        QFileInfo(*m_currentPath).suffix().compare(extension, Qt::CaseInsensitive) == 0) {
        writeFileFlushed(*m_currentPath, bytes);
        return m_currentPath;
    }
    const std::optional<QString> path = saveBinary(bytes, suggestedName);
    if (path) m_currentPath = path;
    return path;
}

std::optional<QString> FileGateway::saveBinary(const QByteArray& bytes, const QString& suggestedName) {
    const QString extension = QFileInfo(suggestedName).suffix();
    const std::optional<QString> path = askSavePath(suggestedName, extension.toUpper(), {extension});
    if (!path) return std::nullopt;
    writeFileFlushed(*path, bytes);
    return path;
}

}  // namespace lumo
