#include "app/theme_controller.h"

#include "settings/settings_store.h"

namespace lumo {

namespace {

QString storedName(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light: return QStringLiteral("light");
        case ThemeMode::dark: return QStringLiteral("dark");
        case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

ThemeMode modeNamed(const QString& name) {
    if (name == u"light") return ThemeMode::light;
    if (name == u"dark") return ThemeMode::dark;
    return ThemeMode::system;
}

}  // namespace

ThemeController* ThemeController::s_instance = nullptr;

std::unique_ptr<ThemeController> ThemeController::load(const QString& dataFolder) {
    ThemeMode mode = ThemeMode::system;
    try {
        mode = modeNamed(SettingsStore(dataFolder).load().themeMode);
    } catch (const std::exception&) {
        // An unreadable settings file means the platform's own brightness.
    }
    auto controller = std::make_unique<ThemeController>(mode, dataFolder);
    s_instance = controller.get();
    return controller;
}

ThemeController::ThemeController(ThemeMode mode, QString dataFolder) : m_mode(mode), m_dataFolder(std::move(dataFolder)) {}

ThemeController::~ThemeController() {
    if (s_instance == this) s_instance = nullptr;
}

void ThemeController::select(ThemeMode mode) {
    if (mode == m_mode) return;
    m_mode = mode;
    Q_EMIT changed();
    try {
        const SettingsStore store(m_dataFolder);
        AppSettings settings = store.load();
        settings.themeMode = storedName(mode);
        store.save(settings);
    } catch (const std::exception&) {
        // The chosen mode stays in force for this run even if it cannot be kept.
    }
}

void ThemeController::toggle(bool darkShown) { select(darkShown ? ThemeMode::light : ThemeMode::dark); }

}  // namespace lumo
