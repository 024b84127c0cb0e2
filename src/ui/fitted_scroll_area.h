#pragma once
// A scroll area whose size hint follows what it holds: whenever its widget
// asks to be laid out again (a child added, hidden or resized, a text or font
// changed, the first styling included), the area tells its own layout that
// its size hint may have changed. Qt's scroll area does not, so a layout
// that sizes the area from its widget kept the size it first computed, and
// cut off what was added or restyled after.

#include <QScrollArea>

namespace lumo {

class FittedScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumo
