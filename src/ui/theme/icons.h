#pragma once
// Lumo's line icons and pictures, drawn from small SVG sources in the colours
// of the tokens. Icons are made for the brightness in force, so screens ask
// for them again when the theme changes.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace lumo {

enum class IconName {
    folder, memory, book, gear, addFile, openFolder, save, sparkle, twoArrows, download, share,
    pencil, eye, checklist, cloudSync, person, sun, moon, menu, close, error, trash, upload, arrow, copy,
    undo, redo, search,
};

// One icon: `color` when enabled, the faint text colour when disabled.
QIcon lumoIcon(IconName name, const QColor& color);
// The picture at `logicalSize` for a screen of `devicePixelRatio`.
QPixmap iconPixmap(IconName name, const QColor& color, int logicalSize, qreal devicePixelRatio);

// The logos of assets/branding, `height` logical pixels high; the word of the
// full logo is drawn in the brand-deep colour of the brightness in force.
QPixmap logoPixmap(int height, qreal devicePixelRatio);
QPixmap squareLogoPixmap(int height, qreal devicePixelRatio);
// The program's window icon, from the square logo.
QIcon windowIcon();

}  // namespace lumo
