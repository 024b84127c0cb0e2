#include "domain/own_module.h"

#include "domain/errors.h"

#include <QCoreApplication>
#include <QDir>

namespace lumo {

QFunctionPointer resolveOwnModule(const QString& builtPath, const QString& fileName, const char* symbol,
                                  QString (*failure)(const QString& reason)) {
    QStringList paths{builtPath};
    if (QCoreApplication::instance()) paths << QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    QString reason;
    for (const QString& path : paths) {
        QLibrary library(path);
        // What the module makes lives on after any one use of it.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (const QFunctionPointer entry = library.resolve(symbol)) return entry;
        if (reason.isEmpty()) reason = library.errorString();
    }
    throw LumoError(failure(reason));
}

}  // namespace lumo
