#pragma once
// The open document's part of the editor page: the view tabs above the views
// (the translation grid, the preview, the quality list) and the memory panel
// beside them. The page makes it when a document is first shown, or in the
// first idle moment after start, so the window's first frame does not wait
// for it.
//
// Each view has a slot: installing a widget in a slot replaces (and deletes
// later) the one there. The grid is the editor slot's first widget; grid() is
// null once another editor view was installed.

#include "ui/shell/page_state.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace lumo {

class DocumentTabs;
class EditorPage;
class FilterBar;
class FindBar;
class SegmentGrid;
class SegmentTableModel;

class DocumentArea : public QWidget {
    Q_OBJECT
public:
    DocumentArea(EditorPage& page, QWidget* parent);

    DocumentTabs& tabs() { return *m_tabs; }
    SegmentGrid* grid() const { return m_grid; }
    // The find bar and the filter bar over the grid (shown with the editor view).
    FindBar& findBar() { return *m_findBar; }
    FilterBar& filterBar() { return *m_filterBar; }

    void setView(DocumentView view, QWidget* widget);
    QWidget* view(DocumentView view) const { return m_viewWidgets[int(view)]; }
    void setTmPanel(QWidget* panel);
    bool tmPanelShown() const;

    // Redraws from the controller: the view in front, the QA count on its tab,
    // and whether the memory panel shows.
    void refresh(DocumentView view, int qaIssues, bool showTmPanel);
    void refreshIcons();
    // The editor's font size and tag display from the settings.
    void applySettings(int fontSize, bool showTags);

private:
    EditorPage& m_page;
    DocumentTabs* m_tabs;
    QStackedWidget* m_views;
    FindBar* m_findBar;
    FilterBar* m_filterBar;
    QWidget* m_viewWidgets[3] = {};
    QWidget* m_tmSlot;
    QPointer<QWidget> m_tmPanel;
    SegmentTableModel* m_segments;
    QPointer<SegmentGrid> m_grid;
};

}  // namespace lumo
