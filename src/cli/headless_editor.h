#pragma once
// The editor without a window: the stores of the data folder and an editor
// controller over them, for the verbs that run an editor command on a stored
// project (open it, run the command as the editor does, write, close).

#include "app/clock.h"
#include "app/editor_controller.h"
#include "cli/cli_common.h"

#include <memory>
#include <optional>

namespace lumo::cli {

struct HeadlessEditor {
    std::unique_ptr<ProjectStore> projects;
    std::unique_ptr<TranslationMemory> memory;
    std::unique_ptr<TerminologyStore> terminology;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<EditorController> controller;

    // tmDb replaces the data folder's tm.db; savePath answers every save dialog.
    HeadlessEditor(const CliContext& context, const std::optional<QString>& tmDb,
                   std::optional<QString> savePath = std::nullopt);

    // Opens the project; a failure ends the verb with the editor's error line
    // (messages::projectNotFound when there is no such project).
    void open(const QString& id);
    // Raises the editor's error line as a failure of the verb.
    void raiseError() const;
    // Writes what is pending and closes the project; raises a failure to write.
    void close();
};

}  // namespace lumo::cli
