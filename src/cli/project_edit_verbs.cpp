// project apply | pretranslate | export | find | replace | repetitions: editor commands run without a window,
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
                   {"tags_to_place", report.tagsToPlace},
                   {"average_score", report.averageScore}});
        return;
    }
    printLine(QStringLiteral("filled %1 (tagged %2, with tags to place %3), already translated %4, no match %5, "
                             "average score %6")
                  .arg(report.filled)
                  .arg(report.tagged)
                  .arg(report.tagsToPlace)
                  .arg(report.alreadyTranslated)
                  .arg(report.noMatch)
                  .arg(report.averageScore, 0, 'f', 3));
}

SearchField searchFieldOf(const std::string& in) {
    if (in == "source") return SearchField::source;
    if (in == "target") return SearchField::target;
    return SearchField::both;
}

// A finder from the verb's options; a pattern that does not compile ends the verb.
TextFinder finderOf(const QString& pattern, bool regex, bool exact) {
    TextFinder finder(pattern, FindOptions{.matchCase = exact, .regex = regex, .persianAware = !exact});
    if (finder.error()) {
        printError(QStringLiteral("error: ") + *finder.error());
        throw CliExit{kUsage};
    }
    return finder;
}

void findInProject(const CliContext& context, const QString& id, const QString& pattern, const std::string& in,
                   bool regex, bool exact, bool json) {
    HeadlessEditor editor(context, std::nullopt);
    editor.open(id);
    const TextFinder finder = finderOf(pattern, regex, exact);
    const std::vector<Segment>& segments = editor.controller->document()->segments();
    for (const SegmentHit& hit : editor.controller->find(finder, searchFieldOf(in))) {
        const Segment& s = segments[hit.index];
        const char* field = hit.field == SearchField::source ? "source" : "target";
        if (json) {
            printJson({{"id", toStd(s.ref().unitId)},
                       {"ordinal", s.ordinal()},
                       {"field", field},
                       {"start", hit.hit.start},
                       {"length", hit.hit.length}});
        } else {
            const QString text = searchedText(s, hit.field);
            printLine(QStringLiteral("%1\t%2\t%3\t%4").arg(s.ref().unitId).arg(s.ordinal()).arg(QLatin1String(field),
                                                                                               text.mid(hit.hit.start, hit.hit.length)));
        }
    }
    editor.close();
}

void replaceInProject(const CliContext& context, const QString& id, const QString& pattern, const QString& replacement,
                      bool regex, bool exact, bool json) {
    HeadlessEditor editor(context, std::nullopt);
    editor.open(id);
    const ReplaceReport report = editor.controller->replaceAll(finderOf(pattern, regex, exact), replacement);
    editor.close();
    if (json) {
        printJson({{"replaced", report.replaced}, {"segments", report.segments}, {"skipped", report.skipped.size()}});
        return;
    }
    printLine(QStringLiteral("replaced %1 in %2 segments, skipped %3").arg(report.replaced).arg(report.segments).arg(report.skipped.size()));
    for (const ReplaceReport::Skipped& skipped : report.skipped)
        printError(QStringLiteral("segment %1: %2").arg(skipped.ordinal).arg(skipped.reason));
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

// Prints whether confirming a segment fills its repetitions, after setting it when asked.
void repetitions(const CliContext& context, const QString& id, const std::string& setting) {
    HeadlessEditor editor(context, std::nullopt);
    editor.open(id);
    if (!setting.empty()) editor.controller->setPropagatesRepetitions(setting == "on");
    editor.raiseError();
    const bool on = editor.controller->propagatesRepetitions();
    editor.close();
    printLine(on ? QStringLiteral("on") : QStringLiteral("off"));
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
        std::string id, file, out, tmDb, pattern, replacement, in = "both", setting;
        bool json = false, regex = false, exact = false;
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

    CLI::App* repetitionsCmd =
        project->add_subcommand("repetitions", "Whether confirming a segment fills its repetitions (on or off)");
    repetitionsCmd->add_option("ID", args->id)->required();
    repetitionsCmd->add_option("SETTING", args->setting, "on or off; absent: print the setting")
        ->check(CLI::IsMember({"on", "off"}));
    repetitionsCmd->callback([&context, args] { repetitions(context, fromStd(args->id), args->setting); });

    const auto searchOptions = [args](CLI::App* cmd) {
        cmd->add_option("ID", args->id)->required();
        cmd->add_option("PATTERN", args->pattern)->required();
        cmd->add_flag("--regex", args->regex, "The pattern is a regular expression");
        cmd->add_flag("--exact", args->exact, "Letters, digits and letter case as typed (not Persian-aware)");
        cmd->add_flag("--json", args->json, "Print JSON");
    };
    CLI::App* findCmd = project->add_subcommand("find", "Find a word or pattern in the project's segments");
    searchOptions(findCmd);
    findCmd->add_option("--in", args->in, "source, target or both")->check(CLI::IsMember({"source", "target", "both"}));
    findCmd->callback([&context, args] {
        findInProject(context, fromStd(args->id), fromStd(args->pattern), args->in, args->regex, args->exact, args->json);
    });
    CLI::App* replaceCmd = project->add_subcommand("replace", "Replace a word or pattern in the project's targets");
    searchOptions(replaceCmd);
    replaceCmd->add_option("REPLACEMENT", args->replacement)->required();
    replaceCmd->callback([&context, args] {
        replaceInProject(context, fromStd(args->id), fromStd(args->pattern), fromStd(args->replacement), args->regex,
                         args->exact, args->json);
    });
}

}  // namespace

static const VerbRegistration kRegistration{61, addProjectEditVerbs};

}  // namespace lumo::cli
