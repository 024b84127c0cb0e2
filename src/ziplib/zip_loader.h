#pragma once
// Loads the ZIP module (zip_module.h) the first time it is needed and keeps
// it for the life of the process. Safe to call from any thread.

#include "ziplib/zip_module.h"

namespace lumo::ziplib {

// The module. Raises LumoError naming the reason when it cannot be loaded.
const Module& module();

}  // namespace lumo::ziplib
