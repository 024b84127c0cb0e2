/*
 * Gives the process one Poppler module through ownModule, from its build-time path and file name
 * and the lumo_poppler_module entry point.
 */
#include "poppler/poppler_loader.h"

#include "domain/messages.h"
#include "domain/own_module.h"

namespace lumo::poppler {

const Module& module() {
    return ownModule<Module>(QStringLiteral(LUMO_POPPLER_MODULE_PATH), QStringLiteral(LUMO_POPPLER_MODULE_NAME),
                             "lumo_poppler_module", &messages::pdfReaderNotLoaded);
}

}  // namespace lumo::poppler
