/*
 * Does the one-time application setup (names, version, desktop file name, the two embedded font
 * faces, a 10-point default font, the Persian locale, right-to-left layout and Qt's Persian
 * translations) and keeps the applied theme matching the brightness the translator's mode asks
 * for. ApplicationFrame builds the light and dark themes once and applies one in its constructor.
 * It then works the brightness out again on every changed signal from the theme controller or the
 * system appearance. Only a brightness that differs from the one in force is applied, after a
 * cross-fade when animation is on, and then themeApplied is emitted.
 */
#include "ui/shell/app_frame.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPropertyAnimation>
#include <QResource>
#include <QTranslator>

namespace lumo {

QString lumoVersion() { return QStringLiteral(LUMO_VERSION); }

bool prepareApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lumo"));
    QApplication::setApplicationVersion(lumoVersion());
    QApplication::setOrganizationName(QStringLiteral("Lumo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Registered from the program's own bytes, which Qt reads in place; from a
    // resource path it would copy each face into memory twice, once to list
    // it and again when text is first drawn with it.
    for (const char* face : {":/assets/fonts/Vazirmatn-Regular.ttf", ":/assets/fonts/Vazirmatn-Bold.ttf"}) {
        // A compressed resource cannot be read in place, so only the uncompressed case wraps the
        // resource's bytes without copying; the other decompresses into a new array.
        const QResource resource(QString::fromLatin1(face));
        QFontDatabase::addApplicationFontFromData(
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()))
                : resource.uncompressedData());
    }
    QFont font(QStringLiteral("Vazirmatn"));
    font.setPointSize(10);
    QApplication::setFont(font);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Parented to the application, so it is deleted with it even when nothing was found and it is
    // never installed.
    auto* translator = new QTranslator(&app);
    // Looks in Qt's translations directory for a file with the "qtbase" prefix and the Persian
    // locale's name, joined by an underscore; the result is both the install condition and the
    // return value.
    const bool found = translator->load(QLocale(QLocale::Persian), QStringLiteral("qtbase"), QStringLiteral("_"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found) QApplication::installTranslator(translator);
    return found;
}

// An explicit light or dark mode wins over the desktop: dark mode on a light desktop gives dark,
// and only system mode passes the desktop's brightness through.
Brightness brightnessFor(ThemeMode mode, Brightness system) {
    switch (mode) {
        case ThemeMode::light: return Brightness::light;
        case ThemeMode::dark: return Brightness::dark;
        case ThemeMode::system: break;
    }
    return system;
}

ApplicationFrame::ApplicationFrame(QApplication& app, ThemeController* theme, SystemAppearance& appearance,
                                   bool animate)
    : m_app(app),
      m_controller(theme),
      m_appearance(appearance),
      m_animate(animate),
      m_light(buildTheme(Brightness::light)),
      m_dark(buildTheme(Brightness::dark)),
      m_brightness(brightnessFor(theme ? theme->mode() : ThemeMode::system, appearance.brightness())) {
    // Applied at once and without a fade, so the first window is already drawn in the right
    // colours.
    applyTheme(m_app, this->theme(m_brightness));
    if (m_controller) connect(m_controller, &ThemeController::changed, this, &ApplicationFrame::update);
    connect(&m_appearance, &SystemAppearance::changed, this, &ApplicationFrame::update);
}

const Theme& ApplicationFrame::theme(Brightness brightness) const {
    return brightness == Brightness::dark ? m_dark : m_light;
}

void ApplicationFrame::update() {
    const Brightness wanted =
        brightnessFor(m_controller ? m_controller->mode() : ThemeMode::system, m_appearance.brightness());
    // Changes that keep the brightness do nothing: switching from system to light on a light
    // desktop neither fades nor emits themeApplied.
    if (wanted == m_brightness) return;
    // The fade must come before applyTheme, because it grabs each window while the old colours are
    // still on screen.
    if (m_animate) crossFade();
    m_brightness = wanted;
    applyTheme(m_app, theme(wanted));
    Q_EMIT themeApplied();
}

// Lays a picture of each window as it looks now over it and fades the
// picture out, so the new colours come in softly.
void ApplicationFrame::crossFade() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden and empty windows are skipped, as they have nothing on screen to grab and cover.
        if (!window->isVisible() || window->size().isEmpty()) continue;
        auto* cover = new QLabel(window);
        // The cover lets clicks through to the window underneath while it fades.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        cover->setPixmap(window->grab());
        cover->setGeometry(window->rect());
        cover->show();
        cover->raise();
        auto* effect = new QGraphicsOpacityEffect(cover);
        cover->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", cover);
        fade->setDuration(metrics::themeFadeMillis);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        // The cover owns the effect and the animation, so deleting it when the fade ends frees all
        // three.
        connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
        fade->start();
    }
}

}  // namespace lumo
