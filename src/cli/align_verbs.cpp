// align SRC.txt TGT.txt [--json] [--tm-db PATH --source L --target L]

#include "alignment/aligned_memory.h"
#include "alignment/alignment_engine.h"
#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/file_io.h"
#include "memory/translation_memory.h"

namespace lumo::cli {

namespace {

struct AlignArgs {
    std::string source, target, tmDb, sourceLang, targetLang;
    bool json = false;
};

// UTF-8 with malformed sequences replaced, as the editor reads parallel texts.
QString readText(const std::string& path) { return QString::fromUtf8(readWholeFile(fromStd(path))); }

Json resultJson(const AlignmentResult& result) {
    Json out;
    out["pairs"] = Json::array();
    for (const AlignmentPair& p : result.pairs)
        out["pairs"].push_back({{"source_index", p.sourceIndex},
                                {"target_index", p.targetIndex},
                                {"source_count", p.sourceCount},
                                {"target_count", p.targetCount},
                                {"score", p.score},
                                {"source", toStd(p.source)},
                                {"target", toStd(p.target)}});
    const auto texts = [](const QStringList& list) {
        Json array = Json::array();
        for (const QString& s : list) array.push_back(toStd(s));
        return array;
    };
    out["unmatched_source"] = texts(result.unmatchedSource);
    out["unmatched_target"] = texts(result.unmatchedTarget);
    out["average_percent"] = result.averagePercent();
    return out;
}

void printResult(const AlignmentResult& result) {
    for (const AlignmentPair& p : result.pairs)
        printLine(QStringLiteral("%1\t%2\t%3").arg(p.score, 0, 'f', 2).arg(escapeTsv(p.source), escapeTsv(p.target)));
    printLine(QStringLiteral("pairs: %1, unmatched source: %2, unmatched target: %3, average: %4%")
                  .arg(result.pairs.size())
                  .arg(result.unmatchedSource.size())
                  .arg(result.unmatchedTarget.size())
                  .arg(result.averagePercent()));
}

void runAlign(const AlignArgs& args) {
    const AlignmentResult result = AlignmentEngine().alignTexts(
        readText(args.source), readText(args.target),
        [](qint64 done, qint64 total) { printProgress(QStringLiteral("aligning"), done, total); });
    std::optional<int> imported;
    if (!args.tmDb.empty()) {
        SqliteTranslationMemory memory(fromStd(args.tmDb));
        imported = addAlignedPairs(memory, result, fromStd(args.sourceLang), fromStd(args.targetLang));
    }
    if (args.json) {
        Json out = resultJson(result);
        if (imported) out["imported"] = *imported;
        printJson(out);
        return;
    }
    printResult(result);
    if (imported) printLine(QStringLiteral("imported: %1 pairs").arg(*imported));
}

void addAlignVerbs(CLI::App& app, CliContext&) {
    auto args = std::make_shared<AlignArgs>();
    CLI::App* align = app.add_subcommand("align", "Sentence-align a text with its translation");
    align->add_option("SRC", args->source, "Source text (UTF-8)")->required()->check(CLI::ExistingFile);
    align->add_option("TGT", args->target, "Translated text (UTF-8)")->required()->check(CLI::ExistingFile);
    align->add_flag("--json", args->json, "Print JSON");
    CLI::Option* tmDb = align->add_option("--tm-db", args->tmDb, "Add the accepted pairs to this translation memory");
    CLI::Option* sourceLang = align->add_option("--source", args->sourceLang, "Source language code of the pairs");
    CLI::Option* targetLang = align->add_option("--target", args->targetLang, "Target language code of the pairs");
    tmDb->needs(sourceLang)->needs(targetLang);
    sourceLang->needs(tmDb);
    targetLang->needs(tmDb);
    align->callback([args] { runAlign(*args); });
}

}  // namespace

static const VerbRegistration kRegistration{70, addAlignVerbs};

}  // namespace lumo::cli
