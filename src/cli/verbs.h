#pragma once
// The verb groups of velmora-cli, one file each.

#include "cli/cli_common.h"

#include <vector>

namespace lumo::cli {

void addXliffVerbs(CLI::App& app, CliContext& context);

// Every group, in the order they appear in the help.
std::vector<VerbGroup> allVerbGroups();

}  // namespace lumo::cli
