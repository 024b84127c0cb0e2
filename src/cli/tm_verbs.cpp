// tm import | export | add | count | search | search-batch

#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "memory/tm_pairs.h"
#include "memory/translation_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace lumo::cli {

namespace {

struct TmArgs {
    std::string db, file, out, source, target, sourceText, targetText;
    int limit = 10;
    double threshold = 0.5;
    bool json = false;
};

std::unique_ptr<SqliteTranslationMemory> openMemory(const CliContext& context, const TmArgs& args) {
    return std::make_unique<SqliteTranslationMemory>(args.db.empty() ? QDir(context.dataFolder()).filePath("tm.db")
                                                                     : fromStd(args.db));
}

// A file read through this device reports how far the reading got on a terminal.
class ProgressFile : public QFile {
public:
    using QFile::QFile;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = QFile::readData(data, maxSize);
        printProgress(QStringLiteral("reading (bytes)"), pos() + qMax<qint64>(n, 0), size());
        return n;
    }
};

Json matchesJson(const std::vector<TmMatch>& matches) {
    Json list = Json::array();
    for (const TmMatch& m : matches)
        list.push_back({{"id", toStd(m.entry.id)},
                        {"score", m.score},
                        {"percent", m.percent()},
                        {"source", toStd(m.entry.sourceText)},
                        {"target", toStd(m.entry.targetText)},
                        {"use_count", m.entry.useCount}});
    return list;
}

void importTmx(const CliContext& context, const TmArgs& args) {
    ProgressFile file(fromStd(args.file));
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(messages::fileNotRead(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    const TmxImportResult result = openMemory(context, args)->importTmx(file);
    if (args.json) {
        printJson({{"imported", result.imported}, {"duplicates", result.duplicates}, {"skipped", result.skipped}});
        return;
    }
    printLine(QStringLiteral("imported %1 new pairs, %2 already in the memory (duplicates), skipped %3 "
                             "(unreadable or empty)")
                  .arg(result.imported)
                  .arg(result.duplicates)
                  .arg(result.skipped));
}

std::optional<QString> optionalText(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<QString>(fromStd(text));
}

void exportTmx(const CliContext& context, const TmArgs& args) {
    writeFileAtomically(fromStd(args.out),
                        openMemory(context, args)->exportTmx(optionalText(args.source), optionalText(args.target)));
}

void search(const CliContext& context, const TmArgs& args) {
    const auto matches = openMemory(context, args)->search(fromStd(args.sourceText), fromStd(args.source),
                                                           fromStd(args.target), args.limit, args.threshold);
    if (args.json) {
        printJson({{"matches", matchesJson(matches)}});
        return;
    }
    for (const TmMatch& m : matches)
        printLine(QStringLiteral("%1%\t%2\t%3").arg(m.percent()).arg(escapeTsv(m.entry.sourceText), escapeTsv(m.entry.targetText)));
}

void searchBatch(const CliContext& context, const TmArgs& args) {
    const QStringList lines = QString::fromUtf8(readWholeFile(fromStd(args.file))).split(u'\n');
    const auto memory = openMemory(context, args);
    const QString source = fromStd(args.source), target = fromStd(args.target);
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        const QString query = unescapeTsv(line);
        QElapsedTimer timer;
        timer.start();
        const auto matches = memory->search(query, source, target, args.limit, args.threshold);
        const qint64 micros = timer.nsecsElapsed() / 1000;
        printJson({{"query", toStd(query)}, {"micros", micros}, {"matches", matchesJson(matches)}});
    }
}

void addTmVerbs(CLI::App& app, CliContext& context) {
    CLI::App* tm = app.add_subcommand("tm", "Translation memory: TMX exchange, pairs and fuzzy lookups");
    tm->require_subcommand(1);
    auto args = std::make_shared<TmArgs>();
    tm->add_option("--db", args->db, "Memory database (default: tm.db in the data folder)");
    const auto languages = [&](CLI::App* cmd, bool required) {
        auto* s = cmd->add_option("--source", args->source, "Source language code");
        auto* t = cmd->add_option("--target", args->target, "Target language code");
        if (required) {
            s->required();
            t->required();
        }
    };
    const auto lookupOptions = [&](CLI::App* cmd) {
        languages(cmd, true);
        cmd->add_option("--limit", args->limit, "Most matches to return")->check(CLI::NonNegativeNumber);
        cmd->add_option("--threshold", args->threshold, "Lowest score of a fuzzy match");
    };
    const CliContext* ctx = &context;

    CLI::App* importCmd = tm->add_subcommand("import", "Add the pairs of a TMX file (one transaction)");
    importCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    importCmd->add_flag("--json", args->json, "Print JSON");
    importCmd->callback([args, ctx] { importTmx(*ctx, *args); });

    CLI::App* exportCmd = tm->add_subcommand("export", "Write the memory (or one language pair) as TMX");
    languages(exportCmd, false);
    exportCmd->add_option("-o", args->out, "Output file")->required();
    exportCmd->callback([args, ctx] { exportTmx(*ctx, *args); });

    CLI::App* addCmd = tm->add_subcommand(
        "add", "Store one pair; tags in placeholder form ([[1]]text[[/1]], [[2/]] or a lone [[2]]) are stored as tags");
    languages(addCmd, true);
    addCmd->add_option("SOURCE", args->sourceText)->required();
    addCmd->add_option("TARGET", args->targetText)->required();
    addCmd->callback([args, ctx] {
        TmEntry pair = tmPairOfPlaceholders(fromStd(args->sourceText), fromStd(args->targetText));
        pair.sourceLang = fromStd(args->source);
        pair.targetLang = fromStd(args->target);
        printLine(openMemory(*ctx, *args)->add(pair).id);
    });

    CLI::App* countCmd = tm->add_subcommand("count", "Number of entries of every language pair");
    countCmd->callback([args, ctx] { printLine(QString::number(openMemory(*ctx, *args)->count())); });

    CLI::App* searchCmd = tm->add_subcommand("search", "Fuzzy matches of one text, best first");
    searchCmd->add_option("TEXT", args->sourceText)->required();
    lookupOptions(searchCmd);
    searchCmd->add_flag("--json", args->json, "Print JSON");
    searchCmd->callback([args, ctx] { search(*ctx, *args); });

    CLI::App* batchCmd = tm->add_subcommand("search-batch", "One lookup per line of a file, as JSON lines with timings");
    batchCmd->add_option("QUERIES", args->file)->required()->check(CLI::ExistingFile);
    lookupOptions(batchCmd);
    batchCmd->callback([args, ctx] { searchBatch(*ctx, *args); });
}

}  // namespace

static const VerbRegistration kRegistration{50, addTmVerbs};

}  // namespace lumo::cli
