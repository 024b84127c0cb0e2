#pragma once
// Small helpers for changing a widget's look and visibility cheaply.

class QWidget;

namespace lumo {

// Styles `widget` again after a property the style sheet matches on changed.
void repolish(QWidget* widget);

// Shows or hides `widget`, doing nothing when it is already so. A widget that
// is not hidden is already shown or shows with its parent; showing it again
// while the window is still being built would style it and lay out its
// contents at once, for a size that is not its final one.
void setShown(QWidget* widget, bool shown);

}  // namespace lumo
