#include "ziplib/zip_loader.h"

#include "domain/messages.h"
#include "domain/own_module.h"

namespace lumo::ziplib {

namespace {

using EntryPoint = const Module* (*)();

const Module& load() {
    const auto entry = reinterpret_cast<EntryPoint>(resolveOwnModule(QStringLiteral(LUMO_ZIP_MODULE_PATH),
                                                                     QStringLiteral(LUMO_ZIP_MODULE_NAME),
                                                                     "lumo_zip_module", &messages::zipReaderNotLoaded));
    return *entry();
}

}  // namespace

const Module& module() {
    // A failed load throws out of the initialisation, so the next call tries again.
    static const Module& loaded = load();
    return loaded;
}

}  // namespace lumo::ziplib
