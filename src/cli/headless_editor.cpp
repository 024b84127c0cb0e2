#include "cli/headless_editor.h"

#include "app/headless_file_gateway.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "settings/settings_store.h"

#include <QDir>

namespace lumo::cli {

HeadlessEditor::HeadlessEditor(const CliContext& context, const std::optional<QString>& tmDb,
                               std::optional<QString> savePath) {
    const QString folder = context.dataFolder();
    projects = createProjectStore(folder);
    memory = std::make_unique<SqliteTranslationMemory>(tmDb.value_or(QDir(folder).filePath("tm.db")));
    terminology = createTerminologyStore(folder);
    clock = createSystemClock();
    controller = std::make_unique<EditorController>(*memory, *projects, *terminology,
                                                    std::make_unique<HeadlessFileGateway>(std::move(savePath)),
                                                    *clock, folder);
    controller->setConfirmWritesMemory(SettingsStore(folder).load().memoryOnConfirm);
}

void HeadlessEditor::open(const QString& id) {
    controller->openProject(id);
    raiseError();
    if (!controller->document()) throw StateError(messages::projectNotFound(id));
}

void HeadlessEditor::raiseError() const {
    if (controller->error()) throw IoError(*controller->error());
}

void HeadlessEditor::close() {
    controller->closeProject();
    raiseError();
}

}  // namespace lumo::cli
