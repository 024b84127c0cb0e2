#pragma once
// The desktop's light/dark preference. Qt 6.4 cannot tell it, so it is read
// from the desktop portal (org.freedesktop.appearance color-scheme over the
// session bus) and followed through the portal's SettingChanged signal. When
// the portal has no answer, the lightness of the platform's own palette
// decides. VELMORA_SYSTEM_THEME=light|dark fixes the answer and leaves the
// bus alone, for tests and screenshots.

#include "ui/theme/design_tokens.h"

#include <QDBusVariant>
#include <QObject>
#include <memory>
#include <optional>

namespace lumo {

class SystemAppearance : public QObject {
    Q_OBJECT
public:
    // Reads the preference once (the environment, else the portal with a
    // short timeout, else the palette) and subscribes to the portal's changes.
    // Call before the application's palette is replaced.
    static std::unique_ptr<SystemAppearance> create();

    // fallback answers a portal that switches to "no preference".
    explicit SystemAppearance(Brightness initial, Brightness fallback = Brightness::light)
        : m_brightness(initial), m_fallback(fallback) {}
    Brightness brightness() const { return m_brightness; }

    // A new preference: changed() when it differs from the one held.
    void report(Brightness brightness);

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    Brightness m_brightness;
    Brightness m_fallback;
};

// color-scheme values of the portal: 1 prefers dark, 2 prefers light, 0 (no
// preference) and anything else has none.
std::optional<Brightness> brightnessOfColorScheme(uint value);

}  // namespace lumo
