#pragma once
// The ribbon: three groups of command buttons (file, translation, export),
// each over its caption, separated by thin lines; it scrolls sideways when
// the window is too narrow and, below 600 pixels, its buttons become
// narrower with larger icons.

#include "ui/widgets/fitted_scroll_area.h"

class QAction;
class QToolButton;

namespace lumo {

class EditorCommands;

class Ribbon : public FittedScrollArea {
    Q_OBJECT
public:
    Ribbon(EditorCommands& commands, QWidget* parent = nullptr);
    // Narrow below 600 logical pixels of window width.
    void setNarrow(bool narrow);
    bool narrow() const { return m_narrow; }
    QToolButton* button(const QAction* action) const;
    // As high as the buttons over their captions; as wide as it is let.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QToolButton*> m_buttons;
    bool m_narrow = false;
};

}  // namespace lumo
