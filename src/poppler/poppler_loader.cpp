#include "poppler/poppler_loader.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace lumo::poppler {

namespace {

using EntryPoint = const Module* (*)();

// Where the module is looked for: where this build put it, then beside the
// program (a program copied elsewhere with its module).
QStringList candidates() {
    QStringList paths{QStringLiteral(LUMO_POPPLER_MODULE_PATH)};
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LUMO_POPPLER_MODULE_NAME));
    return paths;
}

const Module& load() {
    QString reason;
    for (const QString& path : candidates()) {
        QLibrary library(path);
        // Pages made by the module live on after any one use of it.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto entry = reinterpret_cast<EntryPoint>(library.resolve("lumo_poppler_module"));
        if (entry) return *entry();
        if (reason.isEmpty()) reason = library.errorString();  // where this build put it
    }
    throw LumoError(messages::pdfReaderNotLoaded(reason));
}

}  // namespace

const Module& module() {
    // A failed load throws out of the initialisation, so the next call tries again.
    static const Module& loaded = load();
    return loaded;
}

}  // namespace lumo::poppler
