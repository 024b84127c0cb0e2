/*
 * Re-runs the style's polish on a widget, and changes visibility only when needed.
 */
#include "ui/widgets/widget_state.h"

#include <QStyle>
#include <QWidget>

namespace lumo {

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void setShown(QWidget* widget, bool shown) {
    if (widget->isHidden() != shown) return;
    widget->setVisible(shown);
}

}  // namespace lumo
