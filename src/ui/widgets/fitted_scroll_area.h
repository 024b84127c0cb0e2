#pragma once
// A scroll area that follows what it holds: whenever its widget asks to be
// laid out again (a child added, hidden or resized, a text or font changed,
// the first styling included), the area tells its own layout that its size
// hint may have changed, and a resizable area fits its widget again. Qt's
// scroll area does neither: a layout that sizes the area from its widget kept
// the size it first computed, cutting off what was added or restyled after;
// and a widget whose minimum changed inside an area of the same size kept its
// old size, cut off when it grew, and left wider than the area with no
// scroll bar (its start out of view) when it shrank.

#include <QScrollArea>

namespace lumo {

class FittedScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumo
