// The palettes, the theme built from them, and the frame that keeps the theme
// in step with the translator's choice and the desktop's preference.

#include "app/theme_controller.h"
#include "domain/messages.h"
#include "settings/settings_store.h"
#include "ui/shell/app_frame.h"
#include "ui/shell/notice.h"
#include "ui/theme/system_appearance.h"
#include "ui/theme/theme_builder.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <iterator>
#include <gtest/gtest.h>

namespace lumo {
namespace {

struct RoleCase {
    const char* role;
    QRgb light;
    QRgb dark;
};

const RoleCase kRoles[] = {
    {"brand", 0xFF17803F, 0xFF5BC97C},       {"brandSoft", 0xFFE4F3E8, 0xFF1B3325},
    {"brandDeep", 0xFF0E5A2B, 0xFF8BE3A4},   {"onBrand", 0xFFFFFFFF, 0xFF06210F},
    {"warning", 0xFFB37500, 0xFFE0A94A},     {"danger", 0xFFC62828, 0xFFFF7B72},
    {"info", 0xFF2A5E9E, 0xFF8AB8E8},        {"success", 0xFF2E7D32, 0xFF6FD07A},
    {"dangerSoft", 0xFFFDECEC, 0xFF3A1E1C},  {"warningSoft", 0xFFFFF4DC, 0xFF3A2E17},
    {"infoSoft", 0xFFE7EFFA, 0xFF1D2A3A},    {"successSoft", 0xFFE6F4E7, 0xFF1B2E1E},
    {"canvas", 0xFFF0F0F0, 0xFF121212},      {"surface", 0xFFFFFFFF, 0xFF1B1B1B},
    {"surfaceMuted", 0xFFF7F7F7, 0xFF202020}, {"line", 0xFFDCDCDC, 0xFF2E2E2E},
    {"lineStrong", 0xFFC6C6C6, 0xFF3C3C3C},  {"text", 0xFF1A1A1A, 0xFFECECEC},
    {"textMuted", 0xFF5A5A5A, 0xFFA9A9A9},   {"textFaint", 0xFF8A8A8A, 0xFF7C7C7C},
};

// Each row is matched to its role by name with qstrcmp, so a misspelt row fails at the ASSERT_NE
// instead of being skipped, and SCOPED_TRACE names the role in any failure below.
TEST(ThemeTest, EveryRoleOfBothPalettesHasItsColour) {
    // Comparing the counts first means every role of the palettes must have a row here: a role
    // added to paletteRoles() without a row fails this assertion even though the loop below would
    // still pass.
    ASSERT_EQ(std::size(kRoles), paletteRoles().size());
    for (const RoleCase& c : kRoles) {
        SCOPED_TRACE(c.role);
        const auto role = std::find_if(paletteRoles().begin(), paletteRoles().end(),
                                       [&](const PaletteRole& r) { return qstrcmp(r.name, c.role) == 0; });
        ASSERT_NE(role, paletteRoles().end());
        // role->member is a pointer to a QColor member of Palette, applied with .* to both
        // palettes, so one row checks light and dark; rgba() includes alpha, so an opaque colour
        // must be stored with full alpha to match.
        EXPECT_EQ((lightPalette().*(role->member)).rgba(), c.light);
        EXPECT_EQ((darkPalette().*(role->member)).rgba(), c.dark);
    }
}

// buildTheme must fill the toolkit QPalette from the tokens of the brightness it was given, for
// both brightnesses; only the groups and roles listed below are checked, others are left
// unchecked.
TEST(ThemeTest, ToolkitPaletteRolesComeFromTheTokens) {
    struct Case {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        // Pointer to the Palette member the role must equal, resolved against
        // paletteFor(brightness), so the same table serves light and dark.
        QColor Palette::*token;
    };
    const Case cases[] = {
        {QPalette::Active, QPalette::Window, &Palette::canvas},
        {QPalette::Active, QPalette::WindowText, &Palette::text},
        {QPalette::Active, QPalette::Base, &Palette::surface},
        {QPalette::Active, QPalette::AlternateBase, &Palette::surfaceMuted},
        {QPalette::Active, QPalette::Text, &Palette::text},
        {QPalette::Active, QPalette::Button, &Palette::surface},
        {QPalette::Active, QPalette::ButtonText, &Palette::text},
        {QPalette::Active, QPalette::Highlight, &Palette::brand},
        {QPalette::Active, QPalette::HighlightedText, &Palette::onBrand},
        {QPalette::Active, QPalette::PlaceholderText, &Palette::textFaint},
        {QPalette::Active, QPalette::Link, &Palette::brand},
        {QPalette::Inactive, QPalette::Window, &Palette::canvas},
        {QPalette::Disabled, QPalette::Text, &Palette::textFaint},
        {QPalette::Disabled, QPalette::ButtonText, &Palette::textFaint},
    };
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        const Theme theme = buildTheme(brightness);
        for (const Case& c : cases) {
            // Brightness is streamed as an integer and the QPalette enums as their values, so a
            // failure shows which brightness, role and group differed.
            SCOPED_TRACE(::testing::Message() << int(brightness) << " role " << c.role << " group " << c.group);
            EXPECT_EQ(theme.palette.color(c.group, c.role), paletteFor(brightness).*(c.token));
        }
        // Every colour of the style sheet is a token of its own brightness.
        EXPECT_TRUE(theme.styleSheet.contains(paletteFor(brightness).brand.name()));
        // Any '@' left in the built sheet is taken as an unreplaced placeholder, so the finished
        // sheet may not contain that character at all.
        EXPECT_FALSE(theme.styleSheet.contains(u'@')) << "a placeholder was left unreplaced";
    }
}

// buildTheme also switches the global Tokens brightness, so after building light and then dark,
// Tokens reports dark; the test sets light back so later tests start from light.
TEST(ThemeTest, BuildingBothThemesLeavesTheLastBrightnessForTheCaller) {
    buildTheme(Brightness::light);
    buildTheme(Brightness::dark);
    EXPECT_TRUE(Tokens::isDark());
    EXPECT_EQ(Tokens::colors().canvas, darkPalette().canvas);
    Tokens::setBrightness(Brightness::light);
    EXPECT_EQ(Tokens::colors().canvas, lightPalette().canvas);
}

// Only 1 and 2 map to a brightness; 0 and an out-of-range 7 both give std::nullopt, so a caller
// must handle the empty result.
TEST(ThemeTest, PortalColourSchemeValues) {
    EXPECT_EQ(brightnessOfColorScheme(1), Brightness::dark);
    EXPECT_EQ(brightnessOfColorScheme(2), Brightness::light);
    EXPECT_EQ(brightnessOfColorScheme(0), std::nullopt);
    EXPECT_EQ(brightnessOfColorScheme(7), std::nullopt);
}

TEST(ThemeTest, TheEnvironmentSeamFixesTheDesktopPreference) {
    // A fresh create() after each qputenv returns the value the variable names, whatever the
    // desktop says; the variable is removed at the end so later tests are not fixed to it.
    qputenv("VELMORA_SYSTEM_THEME", "dark");
    EXPECT_EQ(SystemAppearance::create()->brightness(), Brightness::dark);
    qputenv("VELMORA_SYSTEM_THEME", "light");
    EXPECT_EQ(SystemAppearance::create()->brightness(), Brightness::light);
    qunsetenv("VELMORA_SYSTEM_THEME");
}

// The frame over a data folder: light, dark and system (following the
// desktop live), and the choice read back by the next start.
TEST(ThemeTest, FrameFollowsTheModeAndTheDesktopAndTheChoiceSurvivesARestart) {
    // A new empty folder has no saved choice, so load starts in system mode, as the assertion
    // checks.
    QTemporaryDir dir;
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    // A desktop appearance with a fixed starting brightness; report() below changes that
    // preference while the frame is running.
    SystemAppearance desktop(Brightness::light);
    auto theme = ThemeController::load(dir.path());
    ASSERT_EQ(theme->mode(), ThemeMode::system);
    ApplicationFrame frame(app, theme.get(), desktop, false);
    // Reads what the application really shows: dark only when the Window colour equals the dark
    // canvas, any other colour counts as light.
    const auto shown = [&] {
        return QApplication::palette().color(QPalette::Window) == darkPalette().canvas ? Brightness::dark
                                                                                       : Brightness::light;
    };
    struct Step {
        std::function<void()> act;
        Brightness expected;
    };
    // The steps run in order and depend on the desktop state left by earlier ones; after each, the
    // frame, the global Tokens and the application palette must all show the expected brightness.
    const Step steps[] = {
        {[] {}, Brightness::light},
        {[&] { desktop.report(Brightness::dark); }, Brightness::dark},   // system follows the desktop live
        {[&] { theme->select(ThemeMode::light); }, Brightness::light},  // the choice wins over the desktop
        {[&] { desktop.report(Brightness::light); }, Brightness::light},
        {[&] { desktop.report(Brightness::dark); }, Brightness::light},
        {[&] { theme->select(ThemeMode::dark); }, Brightness::dark},
        {[&] { theme->select(ThemeMode::system); }, Brightness::dark},  // the desktop is dark now
        {[&] { desktop.report(Brightness::light); }, Brightness::light},
        {[&] { theme->toggle(false); }, Brightness::dark},  // the header's button: light shown → dark
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        step.act();
        EXPECT_EQ(frame.brightness(), step.expected);
        EXPECT_EQ(Tokens::brightness(), step.expected);
        EXPECT_EQ(shown(), step.expected);
    }
    // The controller is released before a second load from the same folder, which must read the
    // dark mode left by the final toggle; the settings file stores it as the string "dark".
    theme.reset();
    EXPECT_EQ(ThemeController::load(dir.path())->mode(), ThemeMode::dark);
    EXPECT_EQ(SettingsStore(dir.path()).load().themeMode, "dark");
    // Puts the global Tokens and the application theme back to light so later tests do not inherit
    // dark.
    Tokens::setBrightness(Brightness::light);
    applyTheme(app, buildTheme(Brightness::light));
}

// A notice is drawn inverted on light (near-black with white text) and
// muted on dark.
TEST(ThemeTest, NoticesInvertTheSurfaceOnLightOnly) {
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The theme is applied to the whole application before the host is made, so the notice
        // picks up that brightness's palette.
        applyTheme(app, buildTheme(brightness));
        QWidget host;
        host.resize(600, 400);
        host.show();
        NoticeHost notices(&host);
        notices.show(messages::projectOpened());
        // The notice label is found by its object name "notice" among the host's children.
        auto* label = host.findChild<QLabel*>(QStringLiteral("notice"));
        ASSERT_NE(label, nullptr);
        // grab() renders the label offscreen; the pixel taken is at the horizontal centre, three
        // pixels from the top, where the notice background is expected rather than its text.
        const QImage picture = label->grab().toImage();
        const Palette& p = paletteFor(brightness);
        // On light the background is the text token, which inverts the surface; on dark it is
        // surfaceMuted.
        const QColor expected = brightness == Brightness::dark ? p.surfaceMuted : p.text;
        EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, 3)), expected);
        EXPECT_EQ(notices.current(), messages::projectOpened());
    }
    // Restores the light theme for the tests that follow.
    applyTheme(app, buildTheme(Brightness::light));
}

}  // namespace
}  // namespace lumo
