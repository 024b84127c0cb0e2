#include "poppler/poppler_loader.h"

#include "domain/messages.h"
#include "domain/own_module.h"

namespace lumo::poppler {

namespace {

using EntryPoint = const Module* (*)();

const Module& load() {
    const auto entry = reinterpret_cast<EntryPoint>(
        resolveOwnModule(QStringLiteral(LUMO_POPPLER_MODULE_PATH), QStringLiteral(LUMO_POPPLER_MODULE_NAME),
                         "lumo_poppler_module", &messages::pdfReaderNotLoaded));
    return *entry();
}

}  // namespace

const Module& module() {
    // A failed load throws out of the initialisation, so the next call tries again.
    static const Module& loaded = load();
    return loaded;
}

}  // namespace lumo::poppler
