#pragma once
// Process start-up: where the per-user data lives, what the command line asks
// to open, and the process-wide objects every screen relies on.

#include "app/theme_controller.h"
#include "memory/translation_memory.h"
#include "projects/project_store.h"
#include "terminology/terminology_store.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace lumo {

// The per-user data folder: $VELMORA_DATA_DIR when set and not empty,
// otherwise the platform's generic data location joined with "velmora".
QString defaultDataFolder();

// The absolute path of the first argument when it names an existing file.
std::optional<QString> resolveInitialPath(const QStringList& arguments);

// The first non-blank value of a "--project=" argument, trimmed.
std::optional<QString> resolveInitialProjectId(const QStringList& arguments);

// The application's objects, made once at start-up and kept until the process
// ends: the editor page is given these three stores and the theme controller.
struct VelmoraApp {
    QString dataFolder;
    std::optional<QString> initialPath;       // a file to open after the first frame
    std::optional<QString> initialProjectId;  // a project to open after the first frame
    std::unique_ptr<ProjectStore> projects;
    std::unique_ptr<TranslationMemory> memory;       // tm.db of the data folder
    std::unique_ptr<TerminologyStore> terminology;   // terms.db of the data folder
    std::unique_ptr<ThemeController> theme;          // also ThemeController::instance()
};

// Opens the stores in order (projects, memory, terminology), loads the theme
// and reads the command line (arguments without the program name). A store
// that cannot be opened raises its error.
VelmoraApp createVelmoraApp(const QStringList& arguments, const QString& dataFolder);

}  // namespace lumo
