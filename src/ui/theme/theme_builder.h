#pragma once
// The toolkit's theme made from the tokens: a Fusion palette and one style
// sheet. Widgets pick their look through object names and the "variant"
// property the style sheet knows (filled, outlined, text, danger buttons;
// cards; chips; the error banner; notices).

#include "ui/theme/design_tokens.h"

#include <QPalette>
#include <QString>

class QApplication;

namespace lumo {

struct Theme {
    Brightness brightness;
    QPalette palette;
    QString styleSheet;
};

// Builds the theme of one brightness from its palette. Like the frame's
// start-up it leaves Tokens at that brightness; the caller sets the final one.
Theme buildTheme(Brightness brightness);

// Sets Tokens to the theme's brightness and gives the application its
// palette and style sheet (the Fusion style is set once, here).
void applyTheme(QApplication& app, const Theme& theme);

}  // namespace lumo
