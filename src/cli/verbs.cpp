#include "cli/verbs.h"

namespace lumo::cli {

std::vector<VerbGroup> allVerbGroups() {
    return {
        addXliffVerbs,
    };
}

}  // namespace lumo::cli
