#include "ui/widgets/fitted_scroll_area.h"

#include <QEvent>

namespace lumo {

bool FittedScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // The area's own layout request sizes a resizable widget to the
        // viewport, or to the widget's minimum when that is larger.
        if (widgetResizable()) {
            QEvent refit(QEvent::LayoutRequest);
            QScrollArea::event(&refit);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace lumo
