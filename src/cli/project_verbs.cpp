// project list | create | show | pack | unpack | link | delete

#include "app/filter_options.h"
#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "projects/project_import.h"
#include "projects/project_package.h"
#include "settings/settings_store.h"

#include <QFileInfo>

namespace lumo::cli {

namespace {

Json projectJson(const ProjectSummary& s) {
    Json out;
    out["id"] = toStd(s.id);
    out["name"] = toStd(s.name);
    out["file_name"] = toStd(s.fileName);
    out["source_format"] = toStd(s.sourceFormat);
    out["source_lang"] = toStd(s.sourceLang);
    out["target_lang"] = jsonText(s.targetLang);
    out["segment_count"] = s.segmentCount;
    out["translated_count"] = s.translatedCount;
    return out;
}

// One line per project: id, name, format, translated/segments, file name.
QString projectLine(const ProjectSummary& s) {
    return QStringList{s.id, s.name, s.sourceFormat, QStringLiteral("%1/%2").arg(s.translatedCount).arg(s.segmentCount),
                       s.fileName}
        .join(u'\t');
}

void printProject(const ProjectSummary& s, bool json) {
    if (json)
        printJson(projectJson(s));
    else
        printLine(projectLine(s));
}

ProjectSummary existing(ProjectStore& store, const QString& id) {
    std::optional<ProjectSummary> found = store.find(id);
    if (!found) throw StateError(messages::projectNotFound(id));
    return *found;
}

struct Args {
    std::string file, id, name, out, remoteId;
    bool json = false;
};

void list(const CliContext& context, bool json) {
    const auto store = createProjectStore(context.dataFolder());
    const std::vector<ProjectSummary> projects = store->all();
    if (json) {
        Json out = Json::array();
        for (const ProjectSummary& s : projects) out.push_back(projectJson(s));
        printJson(out);
        return;
    }
    for (const ProjectSummary& s : projects) printLine(projectLine(s));
}

void create(const CliContext& context, const Args& args) {
    const QFileInfo file(fromStd(args.file));
    const auto store = createProjectStore(context.dataFolder());
    const ProjectSession session =
        createProjectFromFile(*store, readWholeFile(file.filePath()), file.fileName(), file.absoluteFilePath(),
                              fromStd(args.name), importOptionsFrom(SettingsStore(context.dataFolder()).load()));
    printProject(session.summary, args.json);
}

void pack(const CliContext& context, const Args& args) {
    const auto store = createProjectStore(context.dataFolder());
    const QString id = fromStd(args.id);
    const ProjectSummary summary = existing(*store, id);
    writeFileAtomically(fromStd(args.out), packProject(store->projectDirectory(id),
                                                          manifestOf(summary, store->remoteInfo(id),
                                                                     SettingsStore(context.dataFolder()).load().serverUrl)));
}

void unpack(const CliContext& context, const Args& args) {
    const QFileInfo file(fromStd(args.file));
    const auto store = createProjectStore(context.dataFolder());
    const ProjectSession session = openLumoPackage(*store, readWholeFile(file.filePath()), file.fileName());
    // Opening marks a project open; the command is done with it.
    store->markClosed(session.summary.id);
    printProject(existing(*store, session.summary.id), args.json);
}

// Links a stored project to a server project made elsewhere (another
// device's, or one shared with this account); the next sync pulls it whole.
void link(const CliContext& context, const Args& args) {
    const auto store = createProjectStore(context.dataFolder());
    const QString id = fromStd(args.id), remoteId = fromStd(args.remoteId).trimmed();
    existing(*store, id);
    if (remoteId.isEmpty()) throw StateError(messages::serverProjectIdEmpty());
    store->linkRemote(id, remoteId);
    printLine(QStringLiteral("linked %1 to server project %2").arg(id, remoteId));
}

void addProjectVerbs(CLI::App& app, CliContext& context) {
    CLI::App* project = app.add_subcommand("project", "Projects in the data folder: list, create, pack, unpack");
    project->require_subcommand(1);
    auto args = std::make_shared<Args>();
    const CliContext* ctx = &context;

    CLI::App* listCmd = project->add_subcommand("list", "Every project, most recently opened first");
    listCmd->add_flag("--json", args->json, "Print a JSON array of projects");
    listCmd->callback([ctx, args] { list(*ctx, args->json); });

    CLI::App* createCmd = project->add_subcommand("create", "Import a source file as a new project");
    createCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    createCmd->add_option("--name", args->name, "Display name (default: the file name without extension)");
    createCmd->add_flag("--json", args->json, "Print the project as JSON");
    createCmd->callback([ctx, args] { create(*ctx, *args); });

    CLI::App* showCmd = project->add_subcommand("show", "One project");
    showCmd->add_option("ID", args->id)->required();
    showCmd->add_flag("--json", args->json, "Print the project as JSON");
    showCmd->callback(
        [ctx, args] { printProject(existing(*createProjectStore(ctx->dataFolder()), fromStd(args->id)), args->json); });

    CLI::App* packCmd = project->add_subcommand("pack", "Write a project as a .lumo package");
    packCmd->add_option("ID", args->id)->required();
    packCmd->add_option("-o,--output", args->out, "The package to write")->required();
    packCmd->callback([ctx, args] { pack(*ctx, *args); });

    CLI::App* unpackCmd = project->add_subcommand("unpack", "Open a .lumo package as a new project");
    unpackCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    unpackCmd->add_flag("--json", args->json, "Print the project as JSON");
    unpackCmd->callback([ctx, args] { unpack(*ctx, *args); });

    CLI::App* linkCmd = project->add_subcommand("link", "Sync a project with an existing server project");
    linkCmd->add_option("ID", args->id)->required();
    linkCmd->add_option("SERVER_PROJECT_ID", args->remoteId)->required();
    linkCmd->callback([ctx, args] { link(*ctx, *args); });

    CLI::App* deleteCmd = project->add_subcommand("delete", "Remove a project and its folder");
    deleteCmd->add_option("ID", args->id)->required();
    deleteCmd->callback([ctx, args] {
        const auto store = createProjectStore(ctx->dataFolder());
        existing(*store, fromStd(args->id));
        store->deleteProject(fromStd(args->id));
    });
}

}  // namespace

static const VerbRegistration kRegistration{60, addProjectVerbs};

}  // namespace lumo::cli
