#pragma once
// Loads one of the programs' own modules: a small shared library, built with
// them, that holds every call into a large outside library, so that a start
// does not load that library and the ones it brings. A module is looked for
// where this build put it, then beside the program (a program copied
// elsewhere with its modules). Safe to call from any thread.

#include <QLibrary>
#include <QString>

namespace lumo {

// The module's entry point `symbol`. The module stays loaded for the life of
// the process. Raises LumoError(failure(reason)) when it cannot be loaded
// (the file missing, or a library it needs missing on the machine), with the
// reason given for the place this build put it.
QFunctionPointer resolveOwnModule(const QString& builtPath, const QString& fileName, const char* symbol,
                                  QString (*failure)(const QString& reason));

// The module whose entry point `symbol` returns its `const Module*`, loaded
// the first time it is asked for and kept; a failed load throws out of the
// initialisation, so the next call tries again.
template <typename Module>
const Module& ownModule(const QString& builtPath, const QString& fileName, const char* symbol,
                        QString (*failure)(const QString& reason)) {
    using EntryPoint = const Module* (*)();
    static const Module& loaded = *reinterpret_cast<EntryPoint>(resolveOwnModule(builtPath, fileName, symbol, failure))();
    return loaded;
}

}  // namespace lumo
