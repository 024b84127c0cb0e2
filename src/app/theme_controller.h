#pragma once
// The theme mode the translator chose: system, light or dark. Screens listen
// to changed() and rebuild their frame; the choice is kept in the settings
// file of the data folder.

#include <QObject>
#include <QString>
#include <memory>

namespace lumo {

enum class ThemeMode { system, light, dark };

class ThemeController : public QObject {
    Q_OBJECT
public:
    // The stored mode ("light", "dark"; anything else, or a settings file that
    // cannot be read, is system). The controller becomes instance() for as
    // long as it lives. Never fails.
    static std::unique_ptr<ThemeController> load(const QString& dataFolder);
    // The controller made by load, or null.
    static ThemeController* instance() { return s_instance; }

    ThemeController(ThemeMode mode, QString dataFolder);
    ~ThemeController() override;

    ThemeMode mode() const { return m_mode; }
    // Sets the mode (listeners are told at once) and stores it; the same mode
    // again does nothing. A failure to store is ignored: the mode stays in
    // force until the program ends.
    void select(ThemeMode mode);
    // Light when dark is shown now, dark otherwise.
    void toggle(bool darkShown);

Q_SIGNALS:
    void changed();

private:
    ThemeMode m_mode;
    QString m_dataFolder;
    static ThemeController* s_instance;
};

}  // namespace lumo
