/*
 * Turns the token palette of one brightness into the two things the toolkit takes. The first is a
 * QPalette with colour roles for the active, inactive and disabled states. The second is one style
 * sheet text whose @placeholders are replaced by token colours and metrics. buildTheme puts both
 * into a Theme, and applyTheme installs it on the application after making sure the Fusion style
 * is in use. Both functions also set the global Tokens brightness, which widgets that paint
 * straight from Tokens read at paint time.
 */
#include "ui/theme/theme_builder.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <vector>

namespace lumo {

namespace {

// Maps token colours onto Qt's palette roles, so that widgets the style sheet does not cover, and
// the style's own drawing, use the same colours.
QPalette paletteFrom(const Palette& p) {
    QPalette palette;
    // Active and Inactive get identical colours, so a window that loses focus keeps its look.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, p.canvas);
        palette.setColor(group, QPalette::WindowText, p.text);
        palette.setColor(group, QPalette::Base, p.surface);
        palette.setColor(group, QPalette::AlternateBase, p.surfaceMuted);
        // Tooltips are inverted: the text colour becomes the background and the surface colour
        // becomes the text.
        palette.setColor(group, QPalette::ToolTipBase, p.text);
        palette.setColor(group, QPalette::ToolTipText, p.surface);
        palette.setColor(group, QPalette::PlaceholderText, p.textFaint);
        palette.setColor(group, QPalette::Text, p.text);
        palette.setColor(group, QPalette::Button, p.surface);
        palette.setColor(group, QPalette::ButtonText, p.text);
        palette.setColor(group, QPalette::BrightText, p.onBrand);
        palette.setColor(group, QPalette::Highlight, p.brand);
        palette.setColor(group, QPalette::HighlightedText, p.onBrand);
        palette.setColor(group, QPalette::Link, p.brand);
        palette.setColor(group, QPalette::LinkVisited, p.brandDeep);
        palette.setColor(group, QPalette::Light, p.surface);
        palette.setColor(group, QPalette::Midlight, p.line);
        // The shading roles Light, Midlight, Mid, Dark and Shadow are mapped onto surface and line
        // tones, with Mid and Dark sharing lineStrong.
        palette.setColor(group, QPalette::Mid, p.lineStrong);
        palette.setColor(group, QPalette::Dark, p.lineStrong);
        palette.setColor(group, QPalette::Shadow, p.line);
    }
    // Disabled controls draw in the faint text colour on the same surfaces.
    palette.setColor(QPalette::Disabled, QPalette::Window, p.canvas);
    // Disabled inputs and buttons sit on the muted surface, which sets them apart from enabled
    // ones drawn on surface.
    palette.setColor(QPalette::Disabled, QPalette::Base, p.surfaceMuted);
    palette.setColor(QPalette::Disabled, QPalette::Button, p.surfaceMuted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, p.textFaint);
    palette.setColor(QPalette::Disabled, QPalette::Text, p.textFaint);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, p.textFaint);
    // A disabled selection is drawn in the line colour rather than brand, so it no longer looks
    // active.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, p.line);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, p.textFaint);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, p.textFaint);
    return palette;
}

// HexRgb gives #rrggbb and drops any alpha, which is why the scrim is written as rgba() below,
// keeping its transparency.
QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

// Builds the sheet from one raw-string template. Placeholders are @ followed by a token name.
// Metric placeholders are followed directly by their unit, so "@rInputpx" becomes the number of
// radiusInput followed by px. Selectors match object names such as #card and dynamic properties
// such as [variant="filled"], so a widget that changes such a property afterwards must be
// repolished to pick up the new rule.
QString styleSheetFrom(const Palette& p, Brightness brightness) {
    using namespace metrics;
    // Notices invert the surface on light and stay muted on dark.
    const QColor noticeBack = brightness == Brightness::dark ? p.surfaceMuted : p.text;
    const QColor noticeText = brightness == Brightness::dark ? p.text : p.surface;
    QString css = QStringLiteral(R"(
* { font-family: "Vazirmatn"; }
QWidget { color: @text; }
QMainWindow, #canvas { background: @canvas; }
QToolTip { background: @text; color: @surface; border: none; padding: 4px 8px; }
QFrame[divider="true"] { background: @line; border: none; min-height: 1px; max-height: 1px; }
QFrame[vdivider="true"] { background: @line; border: none; min-width: 1px; max-width: 1px; }

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox {
  background: @surface; border: 1px solid @lineStrong; border-radius: @rInputpx;
  padding: @padInputpx; selection-background-color: @brand; selection-color: @onBrand;
}
QLineEdit[dense="true"] { padding: 6px 10px; }
QComboBox::drop-down { width: 28px; border: none; }
QTextEdit#sourceCell, QTextEdit#sourceCell:focus { background: transparent; border: none; padding: 0; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus { border: 1.2px solid @brand; }
QLineEdit:disabled, QComboBox:disabled { border-color: @line; color: @textFaint; }

QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; border: 1.5px solid @textMuted;
  background: @surface; }
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator:checked { background: @brand; border-color: @brand; image: url(:/assets/icons/check.svg); }
QRadioButton::indicator:checked { border-color: @brand; background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,
  fx:0.5, fy:0.5, stop:0 @brand, stop:0.45 @brand, stop:0.55 @surface, stop:1 @surface); }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: @line; background: @surfaceMuted; }

QPushButton { border-radius: @rButtonpx; padding: @padVpx @padHpx; background: transparent; color: @brand;
  border: 1px solid transparent; }
QPushButton[dense="true"] { padding: 4px 12px; }
QPushButton[variant="filled"] { background: @brand; color: @onBrand; border: 1px solid @brand; }
QPushButton[variant="filled"]:hover { background: @brandDeep; border-color: @brandDeep; }
QPushButton[variant="outlined"] { color: @brand; border: 1px solid @lineStrong; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="text"]:hover { background: @brandSoft; }
QPushButton[variant="text"] { color: @brand; padding: 6px 10px; }
QPushButton[variant="danger"] { background: @danger; color: #ffffff; border: 1px solid @danger; }
QPushButton:disabled { color: @textFaint; background: transparent; border-color: @line; }
QPushButton[variant="filled"]:disabled, QPushButton[variant="danger"]:disabled { background: @surfaceMuted; }
QPushButton:focus { outline: none; border: 1px solid @brandDeep; }

QDialog, QMessageBox { background: @surface; }
QMessageBox QLabel { color: @text; }

QFrame#card, QFrame#importCard { background: @surface; border: 1px solid @line; border-radius: @rCardpx; }

QWidget#header, QWidget#ribbon, QWidget#sidebar, QWidget#drawer, QWidget#documentTabs, QWidget#statusBar,
QScrollArea#ribbonScroll, QScrollArea#statusScroll { background: @surface; }
QLabel#title { font-weight: bold; }
QLabel#subtitle, QLabel#caption { color: @textFaint; }
QLabel#muted { color: @textMuted; }
QLabel#productName { color: @brandDeep; font-weight: bold; }
QLabel#dashTitle { font-size: @fHeadingpt; font-weight: bold; }
QLabel#emptyText { color: @textFaint; }

QToolButton { border: none; border-radius: @rButtonpx; background: transparent; color: @textMuted; padding: 4px; }
QToolButton:hover { background: @surfaceMuted; }
QToolButton:focus { background: @surfaceMuted; }
QToolButton:disabled { color: @textFaint; }
QToolButton[emphasised="true"] { color: @brand; font-weight: 600; }
QToolButton[nav="true"] { text-align: right; padding: 8px 12px; }
QToolButton[nav="true"]:checked { background: @brandSoft; color: @brand; font-weight: bold; }
QToolButton[tab="true"] { border-top-left-radius: 6px; border-top-right-radius: 6px; border-bottom-left-radius: 0;
  border-bottom-right-radius: 0; padding: 4px 12px; }
QToolButton[tab="true"]:checked { background: @brandSoft; color: @brand; font-weight: bold; }
QToolButton#accountChip { background: @brandSoft; color: @brandDeep; border-radius: @rChippx; padding: 4px 10px; }
QToolButton#accountSignIn { color: @brand; border: 1px solid @lineStrong; padding: 4px 10px; }
QWidget#scrim { background: @scrim; }
QToolButton#syncCell[active="true"] { color: @brand; }
QToolButton#syncCell { color: @textFaint; font-size: @fSmallpt; padding: 0 4px; }

QLabel[chip="true"] { background: @surfaceMuted; color: @textMuted; border: 1px solid @line; border-radius: 10px;
  padding: 1px 8px; }
QLabel[badge="warning"] { background: @warning; color: #ffffff; border-radius: 8px; padding: 0 5px; font-weight: bold; }
QLabel[badge="danger"] { background: @danger; color: #ffffff; border-radius: 8px; padding: 0 5px; font-weight: bold; }
QLabel#saveChip[unsaved="true"] { color: @warning; }
QLabel#saveChip { color: @textMuted; }
QLabel#statusCell { color: @textMuted; font-size: @fSmallpt; }
QLabel#statusError { color: @danger; font-size: @fSmallpt; }
QLabel#statusPath { color: @textFaint; font-size: @fSmallpt; }

QWidget#errorBanner { background: @dangerSoft; }
QLabel#errorText { color: @danger; }

QLabel#dialogTitle { font-size: @fTitlept; font-weight: bold; }
QLabel#note { color: @textMuted; font-size: @fSmallpt; }
QLabel#fieldLabel { color: @textMuted; }
QLabel#errorLine { color: @danger; }
QLabel#accent, QLabel#statusLine { color: @brand; }
QLabel#stepDone, QLabel#stepCurrent { background: @brand; color: @onBrand; border-radius: 12px; font-weight: bold; }
QLabel#stepLater { background: @surfaceMuted; color: @textFaint; border-radius: 12px; }
QFrame#qaTile { border: 1px solid transparent; border-radius: @rCardpx; }
QFrame#qaTile:hover { background: @surfaceMuted; }
QFrame#qaTile:focus { border: 1px solid @brand; }
QFrame#tile { background: @surface; border: 1px solid @line; border-radius: @rCardpx; }
QFrame#tile[selected="true"] { border: 1px solid @brand; background: @brandSoft; }
QLabel[termBadge="project"] { color: @brandDeep; background: @brandSoft; border-radius: 8px; padding: 0 6px; }
QLabel[termBadge="global"] { color: @textMuted; background: @surfaceMuted; border-radius: 8px; padding: 0 6px; }
QLabel[termBadge="forbidden"] { color: @danger; border: 1px solid @danger; border-radius: 8px; padding: 0 6px; }
QFrame#mineBar { background: @brand; min-width: 3px; max-width: 3px; }
QFrame#serverBar { background: @warning; min-width: 3px; max-width: 3px; }
QLabel#statusLine[error="true"] { color: @danger; }
QToolButton[sectionItem="true"] { text-align: right; padding: 6px 10px; }
QToolButton[sectionItem="true"]:checked { color: @brand; font-weight: bold; background: transparent; }
QToolButton[sectionItem="true"]:focus { background: transparent; border: 1px solid @line; }

QLabel#notice { background: @noticeBack; color: @noticeText; border-radius: 4px; padding: 12px 16px; }

QProgressBar { background: @surfaceMuted; border: none; border-radius: 2px; max-height: 4px; min-height: 4px; }
QProgressBar::chunk { background: @brand; border-radius: 2px; }
QProgressBar#busyLine, QProgressBar#headerLine { border-radius: 0; max-height: 2px; min-height: 2px; }

QListView, QTableView, QTreeView { background: @surface; border: none; alternate-background-color: @surfaceMuted;
  selection-background-color: @brandSoft; selection-color: @text; }
QListView#dashboardCards { background: transparent; }
QHeaderView::section { background: @surface; color: @textMuted; border: none; border-bottom: 1px solid @line;
  padding: 6px; }
QScrollArea { border: none; background: transparent; }
QScrollArea > QWidget#qt_scrollarea_viewport, QScrollArea > QWidget#qt_scrollarea_viewport > QWidget {
  background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; }
QScrollBar:horizontal { background: transparent; height: 10px; }
QScrollBar::handle { background: @lineStrong; border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QMenu { background: @surface; border: 1px solid @line; }
QMenu::item:selected { background: @brandSoft; color: @text; }
)");
    // Longer names first, so "@brand" never eats the start of "@brandSoft".
    std::vector<PaletteRole> roles(paletteRoles().begin(), paletteRoles().end());
    // std::sort is not stable, but ties are harmless: two different names of equal length cannot
    // be prefixes of one another.
    std::sort(roles.begin(), roles.end(),
              [](const PaletteRole& a, const PaletteRole& b) { return qstrlen(a.name) > qstrlen(b.name); });
    // Each pass replaces every occurrence of one role and reads its colour through the role
    // table's member pointer; once "@brandSoft" has become a hex string, the "@brand" pass can no
    // longer match inside it.
    for (const PaletteRole& role : roles)
        css.replace(QLatin1Char('@') + QLatin1String(role.name), hex(p.*role.member));
    // The scrim is not in the role table. It comes from Tokens and is written as rgba(r,g,b,a)
    // with alpha in 0 to 255, so the transparency that hex() would drop survives.
    const QColor scrim = Tokens::scrim();
    css.replace(QStringLiteral("@scrim"), QStringLiteral("rgba(%1,%2,%3,%4)")
                                              .arg(scrim.red()).arg(scrim.green()).arg(scrim.blue()).arg(scrim.alpha()));
    // These names are replaced after the roles, so they come through whole only while no role name
    // is a prefix of "noticeBack" or "noticeText".
    css.replace(QStringLiteral("@noticeBack"), hex(noticeBack));
    css.replace(QStringLiteral("@noticeText"), hex(noticeText));
    // Metrics go in as bare numbers; the unit (px or pt) already stands in the template right
    // after each placeholder.
    css.replace(QStringLiteral("@rInput"), QString::number(radiusInput));
    css.replace(QStringLiteral("@rButton"), QString::number(radiusButton));
    css.replace(QStringLiteral("@rCard"), QString::number(radiusCard));
    css.replace(QStringLiteral("@rChip"), QString::number(radiusChip));
    css.replace(QStringLiteral("@padInput"), QString::number(inputPadding));
    // No metric placeholder name begins with another, so their order here does not matter; a new
    // name that starts like an existing one would have to be replaced first.
    css.replace(QStringLiteral("@padV"), QString::number(buttonPaddingV));
    css.replace(QStringLiteral("@padH"), QString::number(buttonPaddingH));
    // Font sizes are followed by pt in the template, while radii and paddings are followed by px.
    css.replace(QStringLiteral("@fHeading"), QString::number(fontHeading));
    css.replace(QStringLiteral("@fSmall"), QString::number(fontSmall));
    css.replace(QStringLiteral("@fTitle"), QString::number(fontTitle));
    return css;
}

}  // namespace

// Sets the Tokens brightness first, so Tokens lookups during the build, such as the scrim, see
// this brightness.
Theme buildTheme(Brightness brightness) {
    Tokens::setBrightness(brightness);
    const Palette& p = paletteFor(brightness);
    // Both parts come from the same Palette reference, so the palette roles and the style sheet
    // colours of one Theme agree.
    return {brightness, paletteFrom(p), styleSheetFrom(p, brightness)};
}

void applyTheme(QApplication& app, const Theme& theme) {
    // Fusion is created only when another style is active, so reapplying a theme on each
    // brightness change keeps the existing style. It is set before the palette because
    // QApplication::setStyle resets the application palette.
    if (QApplication::style()->name() != u"fusion") QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Tokens is set again because the theme applied may differ from the last one built; widgets
    // that paint from Tokens, such as Spinner, then use matching colours when the palette and
    // sheet below trigger repaints.
    Tokens::setBrightness(theme.brightness);
    QApplication::setPalette(theme.palette);
    // Setting the style sheet re-polishes the widgets, so rules keyed on object names and
    // properties are matched again with the new colours.
    app.setStyleSheet(theme.styleSheet);
}

}  // namespace lumo
