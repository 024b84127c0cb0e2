#pragma once
// Verb groups register themselves from their own file:
//   static const VerbRegistration kRegistration{20, addXliffVerbs};
// The rank orders the groups in the help text.

#include "cli/cli_common.h"

#include <vector>

namespace lumo::cli {

struct RegisteredGroup {
    int rank;
    VerbGroup add;
};

struct VerbRegistration {
    VerbRegistration(int rank, VerbGroup add);
};

// Every registered group, by rank.
std::vector<RegisteredGroup> allVerbGroups();

}  // namespace lumo::cli
