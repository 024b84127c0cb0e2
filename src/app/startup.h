#pragma once
// Process start-up facts shared by the desktop program and the CLI: where the
// per-user data lives and what the command line asks to open.

#include <QString>
#include <QStringList>
#include <optional>

namespace lumo {

// The per-user data folder: $VELMORA_DATA_DIR when set and not empty,
// otherwise the platform's generic data location joined with "velmora".
QString defaultDataFolder();

// The absolute path of the first argument when it names an existing file.
std::optional<QString> resolveInitialPath(const QStringList& arguments);

// The first non-blank value of a "--project=" argument, trimmed.
std::optional<QString> resolveInitialProjectId(const QStringList& arguments);

}  // namespace lumo
