#pragma once
// Feeding an alignment into the translation memory.

#include "alignment/alignment_engine.h"

#include <QString>
#include <optional>

namespace lumo {

class TranslationMemory;

// Adds every accepted pair (its joined source and target sentences) to the
// memory for the language pair and project, in one batch: on failure the
// memory is left as it was and the store's error propagates. Returns the
// number of pairs added.
int addAlignedPairs(TranslationMemory& memory, const AlignmentResult& result, const QString& sourceLang,
                    const QString& targetLang, const std::optional<QString>& projectId = std::nullopt);

}  // namespace lumo
