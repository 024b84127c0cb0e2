#include "alignment/aligned_memory.h"

#include "memory/translation_memory.h"

namespace lumo {

int addAlignedPairs(TranslationMemory& memory, const AlignmentResult& result, const QString& sourceLang,
                    const QString& targetLang, const std::optional<QString>& projectId) {
    std::vector<TmEntry> entries;
    entries.reserve(result.pairs.size());
    for (const AlignmentPair& pair : result.pairs) {
        TmEntry entry;
        entry.sourceLang = sourceLang;
        entry.targetLang = targetLang;
        entry.sourceText = pair.source;
        entry.targetText = pair.target;
        entry.projectId = projectId;
        entries.push_back(std::move(entry));
    }
    if (!entries.empty()) memory.addMany(entries);
    return int(entries.size());
}

}  // namespace lumo
