#include "app/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumo {

QString defaultDataFolder() {
    const QString overridden = qEnvironmentVariable("VELMORA_DATA_DIR");
    if (!overridden.isEmpty()) return QDir(overridden).absolutePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("velmora"));
}

std::optional<QString> resolveInitialPath(const QStringList& arguments) {
    if (arguments.isEmpty()) return std::nullopt;
    const QFileInfo info(arguments.first());
    if (!info.exists() || !info.isFile()) return std::nullopt;
    return info.absoluteFilePath();
}

VelmoraApp createVelmoraApp(const QStringList& arguments, const QString& dataFolder) {
    VelmoraApp app;
    app.dataFolder = dataFolder;
    app.projects = createProjectStore(dataFolder);
    app.memory = createTranslationMemory(dataFolder);
    app.terminology = createTerminologyStore(dataFolder);
    app.theme = ThemeController::load(dataFolder);
    app.initialPath = resolveInitialPath(arguments);
    app.initialProjectId = resolveInitialProjectId(arguments);
    return app;
}

std::optional<QString> resolveInitialProjectId(const QStringList& arguments) {
    static const QString kPrefix = QStringLiteral("--project=");
    for (const QString& arg : arguments) {
        if (!arg.startsWith(kPrefix)) continue;
        const QString id = arg.mid(kPrefix.size()).trimmed();
        if (!id.isEmpty()) return id;
    }
    return std::nullopt;
}

}  // namespace lumo
