// project apply | pretranslate | export: editor commands run without a window,
// added to the "project" command of project_verbs.cpp (registered before this group).
// Each opens the stored project in an editor controller, runs the command as
// the editor does, writes pending edits and closes the project.

#include "cli/headless_editor.h"
#include "cli/verbs.h"
#include "domain/errors.h"
#include "domain/messages.h"

#include <QCoroTask>
#include <QDir>

namespace lumo::cli {

namespace {

void apply(const CliContext& context, const QString& id, const QString& changesPath) {
    HeadlessEditor editor(context, std::nullopt);
    editor.open(id);
    EditorController& c = *editor.controller;
    int failed = 0;
    for (const ChangeRow& row : readChangeRows(changesPath)) {
        const Segment* segment = findRowSegment(c.document()->segments(), row, failed);
        if (!segment) continue;
        if (const auto problem = c.updateTarget(*segment, row.text)) reportRowFailure(row.line, *problem, failed);
    }
    editor.close();
    if (failed > 0) throw CliExit{kFailed};
}

void pretranslate(const CliContext& context, const QString& id, const std::optional<QString>& tmDb, bool json) {
    HeadlessEditor editor(context, tmDb);
    editor.open(id);
    const PretranslateReport report = QCoro::waitFor(editor.controller->pretranslateFromTm());
    editor.raiseError();
    editor.close();
    if (json) {
        printJson({{"filled", report.filled},
                   {"already_translated", report.alreadyTranslated},
                   {"no_match", report.noMatch},
                   {"tagged", report.tagged},
                   {"average_score", report.averageScore}});
        return;
    }
    printLine(QStringLiteral("filled %1, already translated %2, no match %3, tagged %4, average score %5")
                  .arg(report.filled)
                  .arg(report.alreadyTranslated)
                  .arg(report.noMatch)
                  .arg(report.tagged)
                  .arg(report.averageScore, 0, 'f', 3));
}

void exportProject(const CliContext& context, const QString& id, const QString& out) {
    const QString target = QDir::current().absoluteFilePath(out);
    HeadlessEditor editor(context, std::nullopt, target);
    editor.open(id);
    const bool written = editor.controller->save();
    editor.raiseError();
    editor.close();
    if (!written) throw IoError(messages::nothingWritten());
}

CLI::App* projectCommand(CLI::App& app) {
    for (CLI::App* sub : app.get_subcommands([](CLI::App* a) { return a->get_name() == "project"; })) return sub;
    CLI::App* project = app.add_subcommand("project", "Projects of the data folder");
    project->require_subcommand(1);
    return project;
}

void addProjectEditVerbs(CLI::App& app, CliContext& context) {
    CLI::App* project = projectCommand(app);
    struct Args {
        std::string id, file, out, tmDb;
        bool json = false;
    };
    auto args = std::make_shared<Args>();

    CLI::App* applyCmd = project->add_subcommand("apply", "Apply unit_id TAB mid TAB text rows as editor edits");
    applyCmd->add_option("ID", args->id)->required();
    applyCmd->add_option("CHANGES", args->file)->required()->check(CLI::ExistingFile);
    applyCmd->callback([&context, args] { apply(context, fromStd(args->id), fromStd(args->file)); });

    CLI::App* preCmd = project->add_subcommand("pretranslate", "Fill empty targets from the translation memory");
    preCmd->add_option("ID", args->id)->required();
    preCmd->add_option("--tm-db", args->tmDb, "Translation memory database (default: tm.db of the data folder)");
    preCmd->add_flag("--json", args->json, "Print the report as JSON");
    preCmd->callback([&context, args] {
        pretranslate(context, fromStd(args->id),
                     args->tmDb.empty() ? std::nullopt : std::optional<QString>(fromStd(args->tmDb)), args->json);
    });

    CLI::App* exportCmd = project->add_subcommand("export", "Save the translation into the project's source format");
    exportCmd->add_option("ID", args->id)->required();
    exportCmd->add_option("-o,--output", args->out, "Output file")->required();
    exportCmd->callback([&context, args] { exportProject(context, fromStd(args->id), fromStd(args->out)); });
}

}  // namespace

static const VerbRegistration kRegistration{61, addProjectEditVerbs};

}  // namespace lumo::cli
