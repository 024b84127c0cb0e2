#pragma once
// Loads the Poppler module (poppler_module.h) the first time it is needed
// and keeps it for the life of the process. Safe to call from any thread.

#include "poppler/poppler_module.h"

namespace lumo::poppler {

// The module. Raises LumoError naming the reason when it cannot be loaded
// (the file missing beside the build or the program, or Poppler itself
// missing on the machine).
const Module& module();

}  // namespace lumo::poppler
