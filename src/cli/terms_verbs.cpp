// terms import-csv | import-tbx | export-csv | export-tbx | list | add | delete | find | check

#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/file_io.h"
#include "terminology/tbx.h"
#include "terminology/term_matcher.h"
#include "terminology/terminology_store.h"

#include <QDir>

namespace lumo::cli {

namespace {

// Glossary files are read whole; a larger one is refused before it is read.
constexpr qint64 kMaxGlossaryFileBytes = qint64(256) << 20;

QByteArray readGlossaryFile(const std::string& path) {
    return readWholeFileUpTo(fromStd(path), kMaxGlossaryFileBytes);
}

struct TermsArgs {
    std::string db, file, out, source, target, project, id, sourceText, targetText, definition;
    bool forbidden = false, caseSensitive = false, json = false;
};

std::unique_ptr<SqliteTerminologyStore> openStore(const CliContext& context, const TermsArgs& args) {
    return std::make_unique<SqliteTerminologyStore>(
        args.db.empty() ? QDir(context.dataFolder()).filePath("terms.db") : fromStd(args.db));
}

std::optional<QString> project(const TermsArgs& args) {
    return args.project.empty() ? std::nullopt : std::optional<QString>(fromStd(args.project));
}

// The glossary of the pair as the editor loads it: global terms plus the
// project's, or every term of the pair without a project.
std::vector<Term> glossary(const CliContext& context, const TermsArgs& args) {
    return openStore(context, args)->list(fromStd(args.source), fromStd(args.target), project(args));
}

void printCounts(const TermsArgs& args, int imported, int skipped) {
    if (args.json) printJson({{"imported", imported}, {"skipped", skipped}});
    else printLine(QStringLiteral("imported %1, skipped %2").arg(imported).arg(skipped));
}

void importCsv(const CliContext& context, const TermsArgs& args) {
    const CsvImportResult r = openStore(context, args)->importCsv(readGlossaryFile(args.file), fromStd(args.source),
                                                                  fromStd(args.target), project(args));
    printCounts(args, r.imported, r.skipped);
}

void importTbx(const CliContext& context, const TermsArgs& args) {
    const TbxImportResult parsed = parseTbx(readGlossaryFile(args.file), fromStd(args.source), fromStd(args.target));
    std::vector<TermInput> inputs;
    for (const TbxEntry& e : parsed.entries)
        inputs.push_back({e.sourceTerm, e.targetTerm, e.sourceLang, e.targetLang, e.definition, e.deprecated,
                          e.caseSensitive, project(args)});
    openStore(context, args)->addMany(inputs);
    printCounts(args, int(inputs.size()), parsed.skipped);
}

Json termJson(const Term& t) {
    return {{"id", toStd(t.id)},
            {"source", toStd(t.sourceTerm)},
            {"target", toStd(t.targetTerm)},
            {"definition", jsonText(t.definition)},
            {"forbidden", t.forbidden},
            {"case_sensitive", t.caseSensitive},
            {"project_id", jsonText(t.projectId)},
            {"created_at", toStd(t.createdAt.toString(Qt::ISODateWithMs))}};
}

void list(const CliContext& context, const TermsArgs& args) {
    const std::vector<Term> terms = glossary(context, args);
    if (args.json) {
        Json out = Json::array();
        for (const Term& t : terms) out.push_back(termJson(t));
        printJson({{"terms", out}});
        return;
    }
    for (const Term& t : terms)
        printLine(QStringList{t.id, escapeTsv(t.sourceTerm), escapeTsv(t.targetTerm),
                              escapeTsv(t.definition.value_or(QString())), t.forbidden ? "forbidden" : "",
                              t.projectId.value_or(QString())}
                      .join(u'\t'));
}

void find(const CliContext& context, const TermsArgs& args) {
    const std::vector<TermHit> hits = findTermHits(fromStd(args.sourceText), glossary(context, args));
    if (args.json) {
        Json out = Json::array();
        for (const TermHit& h : hits)
            out.push_back({{"start", h.start},
                           {"end", h.end},
                           {"source", toStd(h.term.sourceTerm)},
                           {"target", toStd(h.term.targetTerm)},
                           {"forbidden", h.term.forbidden}});
        printJson({{"hits", out}});
        return;
    }
    for (const TermHit& h : hits)
        printLine(QStringLiteral("%1\t%2\t%3\t%4").arg(h.start).arg(h.end).arg(escapeTsv(h.term.sourceTerm),
                                                                               escapeTsv(h.term.targetTerm)));
}

void check(const CliContext& context, const TermsArgs& args) {
    const std::vector<TermIssue> issues =
        checkTermConsistency(fromStd(args.sourceText), fromStd(args.targetText), glossary(context, args));
    if (args.json) {
        Json out = Json::array();
        for (const TermIssue& i : issues) out.push_back({{"message", toStd(i.message)}});
        printJson({{"issues", out}});
        return;
    }
    for (const TermIssue& i : issues) printLine(i.message);
}

void addTermsVerbs(CLI::App& app, CliContext& context) {
    CLI::App* terms = app.add_subcommand("terms", "Glossary: CSV and TBX exchange, terms, term hits and checks");
    terms->require_subcommand(1);
    auto args = std::make_shared<TermsArgs>();
    terms->add_option("--db", args->db, "Glossary database (default: terms.db in the data folder)");
    const CliContext* ctx = &context;
    const auto pairOptions = [&](CLI::App* cmd, bool withProject) {
        cmd->add_option("--source", args->source, "Source language code")->required();
        cmd->add_option("--target", args->target, "Target language code")->required();
        if (withProject) cmd->add_option("--project", args->project, "Project id (default: global terms only)");
    };
    const auto jsonFlag = [&](CLI::App* cmd) { cmd->add_flag("--json", args->json, "Print JSON"); };

    CLI::App* importCsvCmd = terms->add_subcommand("import-csv", "Add the terms of a glossary CSV (one transaction)");
    importCsvCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    pairOptions(importCsvCmd, true);
    jsonFlag(importCsvCmd);
    importCsvCmd->callback([args, ctx] { importCsv(*ctx, *args); });

    CLI::App* importTbxCmd = terms->add_subcommand("import-tbx", "Add the term pairs of a TBX file (one transaction)");
    importTbxCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    pairOptions(importTbxCmd, true);
    jsonFlag(importTbxCmd);
    importTbxCmd->callback([args, ctx] { importTbx(*ctx, *args); });

    CLI::App* exportCsvCmd = terms->add_subcommand("export-csv", "Write every term of the pair as CSV");
    pairOptions(exportCsvCmd, false);
    exportCsvCmd->add_option("-o", args->out, "Output file")->required();
    exportCsvCmd->callback([args, ctx] {
        writeFileAtomically(fromStd(args->out),
                            openStore(*ctx, *args)->exportCsv(fromStd(args->source), fromStd(args->target)));
    });

    CLI::App* exportTbxCmd = terms->add_subcommand("export-tbx", "Write every term of the pair as TBX-Basic");
    pairOptions(exportTbxCmd, false);
    exportTbxCmd->add_option("-o", args->out, "Output file")->required();
    exportTbxCmd->callback([args, ctx] {
        TermsArgs all = *args;
        all.project.clear();
        writeFileAtomically(fromStd(args->out), buildTbx(glossary(*ctx, all)).toUtf8());
    });

    CLI::App* listCmd = terms->add_subcommand("list", "Terms of the pair, by source term");
    pairOptions(listCmd, true);
    jsonFlag(listCmd);
    listCmd->callback([args, ctx] { list(*ctx, *args); });

    CLI::App* addCmd = terms->add_subcommand("add", "Add or update one term; prints its id");
    addCmd->add_option("SOURCE", args->sourceText)->required();
    addCmd->add_option("TARGET", args->targetText)->required();
    pairOptions(addCmd, true);
    addCmd->add_option("--definition", args->definition, "Free explanation");
    addCmd->add_flag("--forbidden", args->forbidden, "The target equivalent must not be used");
    addCmd->add_flag("--case-sensitive", args->caseSensitive, "Match the source term in its exact letter case");
    addCmd->callback([args, ctx] {
        const Term t = openStore(*ctx, *args)->add(
            {fromStd(args->sourceText).trimmed(), fromStd(args->targetText).trimmed(), fromStd(args->source),
             fromStd(args->target),
             args->definition.empty() ? std::nullopt : std::optional<QString>(fromStd(args->definition).trimmed()),
             args->forbidden, args->caseSensitive, project(*args)});
        printLine(t.id);
    });

    CLI::App* deleteCmd = terms->add_subcommand("delete", "Remove a term by id");
    deleteCmd->add_option("ID", args->id)->required();
    deleteCmd->callback([args, ctx] { openStore(*ctx, *args)->deleteTerm(fromStd(args->id)); });

    CLI::App* findCmd = terms->add_subcommand("find", "Glossary terms found in a text");
    findCmd->add_option("TEXT", args->sourceText)->required();
    pairOptions(findCmd, true);
    jsonFlag(findCmd);
    findCmd->callback([args, ctx] { find(*ctx, *args); });

    CLI::App* checkCmd = terms->add_subcommand("check", "Glossary issues of a translation");
    checkCmd->add_option("SOURCE", args->sourceText)->required();
    checkCmd->add_option("TARGET", args->targetText)->required();
    pairOptions(checkCmd, true);
    jsonFlag(checkCmd);
    checkCmd->callback([args, ctx] { check(*ctx, *args); });
}

}  // namespace

static const VerbRegistration kRegistration{51, addTermsVerbs};

}  // namespace lumo::cli
