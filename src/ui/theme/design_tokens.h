#pragma once
// Every colour, radius, spacing and font size of the screens, in one place.
// Colours come in two palettes (light and dark); Tokens answers the palette of
// the brightness now in force, which the application frame sets before any
// screen is built and again on each theme change.

#include "domain/segment.h"

#include <QColor>
#include <array>

namespace lumo {

enum class Brightness { light, dark };

struct Palette {
    QColor brand;         // primary accent, selected items, progress, emphasised command
    QColor brandSoft;     // background of selected items and of the account chip
    QColor brandDeep;     // product name, tag and term chip text
    QColor onBrand;       // text on brand
    QColor warning;       // draft and unsaved state, QA badge, terminology warning
    QColor danger;        // errors, forbidden terms, destructive buttons, conflict count
    QColor info;          // reviewed state
    QColor success;       // approved state
    QColor dangerSoft;    // error banner background
    QColor warningSoft;   // draft badge background
    QColor infoSoft;      // reviewed badge background
    QColor successSoft;   // approved badge background
    QColor canvas;        // window background
    QColor surface;       // panels, header, ribbon, rows
    QColor surfaceMuted;  // active row, empty-state badge, progress track
    QColor line;          // dividers and borders
    QColor lineStrong;    // input and outlined-button borders
    QColor text;          // body text
    QColor textMuted;     // secondary text, inactive navigation and commands
    QColor textFaint;     // captions, numbers, disabled commands, empty state
};

// One named role, for code that walks every role (the theme test, a style sheet).
struct PaletteRole {
    const char* name;
    QColor Palette::*member;
};
const std::array<PaletteRole, 20>& paletteRoles();

const Palette& lightPalette();
const Palette& darkPalette();
const Palette& paletteFor(Brightness brightness);

// The palette of the brightness in force (light until the frame sets it).
class Tokens {
public:
    static Brightness brightness() { return s_brightness; }
    static void setBrightness(Brightness brightness) { s_brightness = brightness; }
    static bool isDark() { return s_brightness == Brightness::dark; }
    static const Palette& colors() { return paletteFor(s_brightness); }
    // The veil behind a drawer or a dialog, the same in both themes.
    static QColor scrim() { return QColor(0, 0, 0, 90); }

private:
    static inline Brightness s_brightness = Brightness::light;
};

// A segment state's badge: its label's colour on a tinted background.
struct BadgeColors {
    QColor foreground;
    QColor background;
};
BadgeColors stateBadgeColors(SegmentState state);

// A memory match's band and its badge: exact (score at least 0.999), a
// rounded percent of 75 or more, or below. The colours are the same in both themes.
enum class MatchBand { exact, high, low };
MatchBand matchBand(double score);
BadgeColors matchBadgeColors(MatchBand band);

// Sizes in logical pixels, font sizes in points.
namespace metrics {
inline constexpr int radiusInput = 3;
inline constexpr int radiusButton = 3;
inline constexpr int radiusDialog = 4;
inline constexpr int radiusCard = 4;
inline constexpr int radiusChip = 12;
inline constexpr int inputPadding = 12;
inline constexpr int buttonPaddingH = 16;
inline constexpr int buttonPaddingV = 12;
inline constexpr int spaceXs = 4;
inline constexpr int spaceS = 8;
inline constexpr int spaceM = 12;
inline constexpr int spaceL = 16;
inline constexpr int spaceXl = 24;
inline constexpr int fontBody = 10;
inline constexpr int fontSmall = 9;
inline constexpr int fontCaption = 8;
inline constexpr int fontTitle = 13;
inline constexpr int fontTitleCompact = 15;
inline constexpr int fontHeading = 18;
// Shell
inline constexpr int sidebarExpanded = 212;
inline constexpr int sidebarCollapsed = 64;
inline constexpr int logoHeight = 40;
inline constexpr int logoSquareSidebar = 34;
inline constexpr int logoSquareHeader = 26;
inline constexpr int drawerLogoHeight = 34;
inline constexpr int drawerEntryHeight = 48;
inline constexpr int headerHeight = 54;
inline constexpr int headerHeightCompact = 56;
inline constexpr int accountChipMaxWidth = 150;
inline constexpr int documentTabsHeight = 36;
inline constexpr int statusBarHeight = 24;
inline constexpr int noticeWidth = 320;
inline constexpr int noticeMillis = 2000;
// Width classes of the window
inline constexpr int compactBelow = 900;
inline constexpr int expandedFrom = 1180;
inline constexpr int tmPanelFrom = 1200;
inline constexpr int tmPanelWidth = 300;
inline constexpr int stackedDashboardBelow = 640;
inline constexpr int narrowRibbonBelow = 600;
// Dashboard cards
inline constexpr int cardWidth = 360;
inline constexpr int cardHeight = 168;
inline constexpr int cardWidthNarrow = 560;
inline constexpr int cardHeightNarrow = 184;
inline constexpr int cardGap = 16;
inline constexpr int importCardWidth = 560;
// Theme change
inline constexpr int themeFadeMillis = 200;
}  // namespace metrics

}  // namespace lumo
