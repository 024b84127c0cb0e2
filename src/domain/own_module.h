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

}  // namespace lumo
