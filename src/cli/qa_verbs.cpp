// qa FILE.xlf [--terms-db PATH [--project ID]] [--json] [--report OUT.md] [--fix -o OUT.xlf]

#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/file_io.h"
#include "quality/qa_engine.h"
#include "quality/qa_fix_all.h"
#include "quality/qa_report_file.h"
#include "terminology/terminology_store.h"
#include "xliff/xliff_document.h"

#include <QFileInfo>
#include <chrono>

namespace lumo::cli {

namespace {

struct QaArgs {
    std::string file, termsDb, project, report, out;
    bool json = false;
    bool fix = false;
};

// The glossary of the document's language pair (the first file's languages,
// "fa" when it names no target): every term of the pair, or the global terms
// plus one project's.
std::vector<QaGlossaryRecord> glossaryFor(const XliffDocument& doc, const QaArgs& args) {
    if (args.termsDb.empty() || doc.files().empty()) return {};
    const XliffFileInfo& file = doc.files().front();
    SqliteTerminologyStore store(fromStd(args.termsDb));
    const std::optional<QString> project =
        args.project.empty() ? std::nullopt : std::optional<QString>(fromStd(args.project));
    return glossaryRecords(
        store.list(file.sourceLanguage, file.targetLanguage.value_or(QStringLiteral("fa")), project));
}

Json reportJson(const QaReport& report, int segmentCount) {
    Json out;
    out["segments"] = segmentCount;
    out["errors"] = report.errorCount();
    out["warnings"] = report.warningCount();
    out["infos"] = report.infoCount();
    out["fixable"] = report.fixableCount();
    out["results"] = Json::array();
    for (const QaSegmentResult* result : report.withIssues()) {
        Json issues = Json::array();
        for (const QaIssue& issue : result->issues)
            issues.push_back({{"code", toStd(issue.code)},
                              {"severity", toStd(severityName(issue.severity))},
                              {"message", toStd(issue.message)},
                              {"fix", jsonText(issue.fix)}});
        out["results"].push_back({{"index", result->index},
                                  {"unit_id", toStd(result->ref.unitId)},
                                  {"mid", jsonText(result->ref.mid)},
                                  {"issues", std::move(issues)}});
    }
    return out;
}

void printReport(const QaReport& report) {
    for (const QaSegmentResult* result : report.withIssues())
        for (const QaIssue& issue : result->issues)
            printLine(QStringList{QString::number(result->index + 1), result->ref.unitId, severityName(issue.severity),
                                  issue.code, issue.message}
                          .join(u'\t'));
    printLine(QStringLiteral("segments: %1, errors: %2, warnings: %3, infos: %4, fixable: %5")
                  .arg(report.results.size())
                  .arg(report.errorCount())
                  .arg(report.warningCount())
                  .arg(report.infoCount())
                  .arg(report.fixableCount()));
}

void runQa(const QaArgs& args) {
    const QString path = fromStd(args.file);
    auto doc = XliffCodec::import(readWholeFile(path), QFileInfo(path).fileName());
    const QaEngine engine(glossaryFor(*doc, args));
    QaReport report = engine.checkAll(doc->segments());
    std::optional<int> fixed;
    if (args.fix) {
        // As the editor's fix-all: fix, write, then check again so the
        // report describes what was written.
        fixed = int(writeEdits(doc->segments(), segmentEditsOf(qaFixEdits(doc->segments(), report))).size());
        writeFileAtomically(fromStd(args.out), XliffCodec::exportDocument(*doc, doc->changedSegments()));
        report = engine.checkAll(doc->segments());
    }
    if (!args.report.empty())
        writeFileAtomically(fromStd(args.report), qaReportMarkdown(report, std::chrono::system_clock::now()));
    if (args.json) {
        Json out = reportJson(report, int(doc->segments().size()));
        if (fixed) out["fixed"] = *fixed;
        printJson(out);
        return;
    }
    printReport(report);
    if (fixed) printLine(QStringLiteral("fixed: %1 segments").arg(*fixed));
}

void addQaVerbs(CLI::App& app, CliContext&) {
    auto args = std::make_shared<QaArgs>();
    CLI::App* qa = app.add_subcommand("qa", "Run the QA checks over every segment of an XLIFF file");
    qa->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    qa->add_option("--terms-db", args->termsDb, "Glossary database; the terms of the document's language pair are checked")
        ->check(CLI::ExistingFile);
    qa->add_option("--project", args->project, "With --terms-db: only global terms and this project's")
        ->needs("--terms-db");
    qa->add_flag("--json", args->json, "Print JSON");
    qa->add_option("--report", args->report, "Write the Markdown QA report here");
    CLI::Option* fix = qa->add_flag("--fix", args->fix, "Apply the automatic fixes as the fix-all command does");
    CLI::Option* out = qa->add_option("-o", args->out, "Where --fix writes the fixed XLIFF");
    fix->needs(out);
    out->needs(fix);
    qa->callback([args] { runQa(*args); });
}

}  // namespace

static const VerbRegistration kRegistration{60, addQaVerbs};

}  // namespace lumo::cli
