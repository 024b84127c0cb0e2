#pragma once
// The strip at the bottom of the shell: a spinner while busy, the info cells,
// the sync cell (label, conflict badge, tooltip) and, unless compact, the
// error text and the current file's path. Holds no state: setState draws it.

#include "ui/shell/page_state.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace lumo {

class CellScroll;
class Spinner;

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    void setState(const StatusBarState& state);
    // Icons follow the theme.
    void refreshIcons();

    QToolButton* syncCell() const { return m_sync; }
    QLabel* conflictBadge() const { return m_conflicts; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* pathLabel() const { return m_path; }
    QStringList infoTexts() const;

Q_SIGNALS:
    void syncPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    StatusBarState m_state;
    bool m_stateShown = false;  // a state was shown once
    CellScroll* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_cellsLayout;
    Spinner* m_busy;
    Spinner* m_syncSpinner;
    QToolButton* m_sync;
    QLabel* m_conflicts;
    QLabel* m_error;
    QLabel* m_path;
    QList<QWidget*> m_cells;
};

}  // namespace lumo
