#pragma once
// The filter bar over the grid: which segments the grid shows, by state, by
// text (source or target, Persian-aware), and from its menu by QA findings,
// the band of the memory match pre-translation filled in, repetitions, lock
// and change since the project was opened. It shows how many segments pass
// ("n از m"); clearing it shows every segment with the active one in view.
// The filter is applied when it changes and when another document opens, not
// after each edit, so a row the translator just confirmed stays until the
// filter is applied again.

#include "app/segment_search.h"

#include <QFrame>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;

namespace lumo {

class EditorController;
class SegmentGrid;
class XliffDocument;

class FilterBar : public QFrame {
    Q_OBJECT
public:
    FilterBar(EditorController& controller, SegmentGrid& grid, QWidget* parent = nullptr);

    SegmentFilter filter() const;
    // Sets the controls to the filter and applies it.
    void setFilter(const SegmentFilter& filter);
    // Applies the filter now (the text field waits for a pause in typing).
    void apply();
    void clear();
    // Follows the controller: another document applies the filter again.
    void refresh();

    QComboBox* stateBox() const { return m_state; }
    QLineEdit* textField() const { return m_text; }
    QLabel* countLabel() const { return m_count; }

private:
    void rebuildQaRules();

    EditorController& m_controller;
    SegmentGrid& m_grid;
    QComboBox* m_state;
    QLineEdit* m_text;
    QToolButton* m_more;
    QMenu* m_qaMenu;
    QActionGroup* m_qa;
    QActionGroup* m_band;
    QAction* m_repetitions;
    QAction* m_locked;
    QAction* m_changed;
    QLabel* m_count;
    QToolButton* m_clear;
    QTimer* m_typing;
    const XliffDocument* m_document = nullptr;
    bool m_setting = false;
};

}  // namespace lumo
