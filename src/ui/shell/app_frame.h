#pragma once
// The application frame: what every screen stands in. Sets the program's
// name, version and desktop entry, loads Vazirmatn, makes the locale Persian
// with Qt's own Persian texts, lays everything out right to left, and keeps
// the theme in step with the translator's choice (and, in system mode, with
// the desktop's preference), cross-fading each change over 200 ms.

#include "app/theme_controller.h"
#include "ui/theme/system_appearance.h"
#include "ui/theme/theme_builder.h"

#include <QObject>

class QApplication;

namespace lumo {

// The program's version: the CMake project version, the one source of it.
QString lumoVersion();

// Names, version, desktop file, fonts, locale, Qt's Persian
// translations and right to left. Call once, right after the application
// object is made. False when Qt's Persian translations were not found (the
// program still runs, with Qt's English button texts).
bool prepareApplication(QApplication& app);

// The brightness a mode asks for, given the desktop's.
Brightness brightnessFor(ThemeMode mode, Brightness system);

class ApplicationFrame : public QObject {
    Q_OBJECT
public:
    // Builds both themes and applies the one in force. `theme` may be null
    // (system mode then). With `animate` off a change applies at once (tests).
    ApplicationFrame(QApplication& app, ThemeController* theme, SystemAppearance& appearance, bool animate);

    Brightness brightness() const { return m_brightness; }
    const Theme& theme(Brightness brightness) const;

Q_SIGNALS:
    // After a new brightness is in force; screens redraw their own pictures.
    void themeApplied();

private:
    void update();
    void crossFade();

    QApplication& m_app;
    ThemeController* m_controller;
    SystemAppearance& m_appearance;
    bool m_animate;
    Theme m_light;
    Theme m_dark;
    Brightness m_brightness;
};

}  // namespace lumo
