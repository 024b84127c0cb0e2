/*
 * Gets the ZIP module from ownModule, passing its build-time path and name, the lumo_zip_module
 * entry point and the message used when loading fails.
 */
#include "ziplib/zip_loader.h"

#include "domain/messages.h"
#include "domain/own_module.h"

namespace lumo::ziplib {

const Module& module() {
    return ownModule<Module>(QStringLiteral(LUMO_ZIP_MODULE_PATH), QStringLiteral(LUMO_ZIP_MODULE_NAME),
                             "lumo_zip_module", &messages::zipReaderNotLoaded);
}

}  // namespace lumo::ziplib
