/*
 * Works out whether the desktop prefers a light or dark look and follows later changes to that
 * preference. create() tries three sources in order: the VELMORA_SYSTEM_THEME variable, then the
 * portal's Settings.Read call over the session bus, then the lightness of the platform palette
 * read at start. The palette answer is also kept as the fallback for later "no preference"
 * reports. Portal changes arrive as SettingChanged signals in portalSettingChanged, which passes
 * them through report(), so changed() fires only when the held brightness really differs.
 */
#include "ui/theme/system_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace lumo {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
// The portal answers at once when it runs; a missing one must not hold up the window.
constexpr int kPortalTimeoutMs = 300;

// The portal wraps the value in one or two variants depending on its version.
std::optional<uint> unwrapUint(QVariant value) {
    // The type check stops at the first value that is not itself a wrapped variant;
    // variant(variant(uint 1)) unwraps twice to 1, and a value that does not convert to an
    // unsigned number gives nothing.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return number;
}

std::optional<Brightness> fromEnvironment() {
    // Only "dark" or "light", after trimming and lowercasing, count; any other value, or none,
    // leaves the answer to the bus and the palette.
    const QString fixed = qEnvironmentVariable("VELMORA_SYSTEM_THEME").trimmed().toLower();
    if (fixed == u"dark") return Brightness::dark;
    if (fixed == u"light") return Brightness::light;
    return std::nullopt;
}

std::optional<Brightness> fromPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    call << kAppearance << kColorScheme;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    // An error reply, as when no portal service answers or the call times out, gives nothing, and
    // create() then uses the palette.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    const std::optional<uint> scheme = unwrapUint(reply.arguments().first());
    if (!scheme) return std::nullopt;
    return brightnessOfColorScheme(*scheme);
}

Brightness fromPalette() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // QColor lightness runs 0 to 255; a window colour of #202020 (lightness 32) reads as dark and
    // #f0f0f0 reads as light.
    return window.lightness() < 128 ? Brightness::dark : Brightness::light;
}

}  // namespace

std::optional<Brightness> brightnessOfColorScheme(uint value) {
    if (value == 1) return Brightness::dark;
    if (value == 2) return Brightness::light;
    return std::nullopt;
}

std::unique_ptr<SystemAppearance> SystemAppearance::create() {
    // A fixed answer keeps the default light fallback and gets no bus subscription, so only
    // report() can change it.
    if (const auto fixed = fromEnvironment()) return std::make_unique<SystemAppearance>(*fixed);
    // Read before the frame replaces the application's palette with its own.
    const Brightness platform = fromPalette();
    auto appearance = std::make_unique<SystemAppearance>(fromPortal().value_or(platform), platform);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
                    appearance.get(), SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    return appearance;
}

void SystemAppearance::report(Brightness brightness) {
    if (brightness == m_brightness) return;
    m_brightness = brightness;
    Q_EMIT changed();
}

void SystemAppearance::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    // SettingChanged fires for every portal setting, so all other groups and keys are ignored.
    if (group != kAppearance || key != kColorScheme) return;
    const std::optional<uint> scheme = unwrapUint(value.variant());
    if (!scheme) return;
    // "No preference" falls back to the platform's palette, as at start.
    report(brightnessOfColorScheme(*scheme).value_or(m_fallback));
}

}  // namespace lumo
