/*
 * Builds the open document's area: a column of view tabs, filter bar, find bar and a stack of
 * views, with the memory-panel slot beside it in the same row. The constructor wires the grid,
 * bars, tabs and preview to the page's signals, so a page refresh reaches each of them. Views live
 * in three slots indexed by DocumentView; setView swaps a slot's widget, and refresh chooses which
 * one is in front, whether the grid's bars show and whether the memory slot shows. One
 * SegmentTableModel feeds the preview's reading list and is refreshed with every area refresh.
 */
#include "ui/document/document_area.h"

#include "ui/document/document_preview.h"
#include "ui/document/document_tabs.h"
#include "ui/document/document_views.h"
#include "ui/shell/editor_page.h"
#include "ui/shell/notice.h"
#include "ui/document/quality_views.h"
#include "ui/grid/filter_bar.h"
#include "ui/grid/find_bar.h"
#include "ui/grid/segment_grid.h"
#include "ui/document/tm_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QStackedWidget>

namespace lumo {

DocumentArea::DocumentArea(EditorPage& page, QWidget* parent) : QWidget(parent), m_page(page) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    m_tabs = new DocumentTabs(this);
    column->addWidget(m_tabs);
    EditorController& controller = page.controller();
    m_grid = new SegmentGrid(controller, this);
    m_filterBar = new FilterBar(controller, *m_grid, this);
    column->addWidget(m_filterBar);
    m_findBar = new FindBar(controller, *m_grid, this);
    column->addWidget(m_findBar);
    // The find bar's notices go to the page's notice area; the page is the connection's context,
    // so the connection ends with the page.
    connect(m_findBar, &FindBar::notice, &page, [&page](const QString& text) { page.notices().show(text); });
    m_views = new QStackedWidget(this);
    // Stretch factor 1 gives the views all the height the tabs and bars leave.
    column->addWidget(m_views, 1);
    row->addLayout(column, 1);
    m_tmSlot = new QWidget(this);
    auto* tm = new QHBoxLayout(m_tmSlot);
    tm->setContentsMargins(0, 0, 0, 0);
    tm->setSpacing(0);
    // The divider is the first item in the slot's layout; setTmPanel adds each panel after it.
    auto* line = new QFrame(m_tmSlot);
    line->setProperty("vdivider", true);
    tm->addWidget(line);
    // Stays hidden until refresh is asked to show an installed panel.
    m_tmSlot->hide();
    row->addWidget(m_tmSlot);
    connect(m_tabs, &DocumentTabs::viewChosen, &page, &EditorPage::setView);

    // Made before the preview because the reading view built for it needs this model.
    m_segments = new SegmentTableModel(controller, this);
    // Another document takes the filter before the grid follows the active segment into it.
    connect(&page, &EditorPage::refreshed, m_filterBar, &FilterBar::refresh);
    connect(&page, &EditorPage::refreshed, m_grid, &SegmentGrid::followActive);
    connect(&page, &EditorPage::commitEdits, m_grid, &SegmentGrid::commitEdits);
    connect(m_grid, &SegmentGrid::aiRequested, &page, [&page] { page.aiSuggestion(); });
    connect(m_grid, &SegmentGrid::stateRequested, &page, &EditorPage::setSegmentState);
    // A negative step undoes; zero or any positive step redoes.
    connect(m_grid, &SegmentGrid::historyRequested, &page, [&page](int step) { step < 0 ? page.undo() : page.redo(); });
    connect(m_grid, &SegmentGrid::addTermRequested, &page,
            [&page](const QString& selection) { page.addTermFromSelection(selection); });
    // The grid is the editor slot's first widget; setView brings it to the front only if the page
    // is already on the editor view.
    setView(DocumentView::editor, m_grid);
    auto* preview = new PreviewView(controller, createReadingView(*m_segments, m_views), m_views);
    connect(&page, &EditorPage::refreshed, preview, &PreviewView::refresh);
    setView(DocumentView::preview, preview);
    // Created without a parent; adding it to the stack in setView gives it one.
    setView(DocumentView::quality, new QualityView(page));
    setTmPanel(new TmPanel(page, m_tmSlot));
    refreshIcons();
}

void DocumentArea::setView(DocumentView view, QWidget* widget) {
    // A reference into the array, so the assignment below installs the widget in the slot.
    QWidget*& slot = m_viewWidgets[int(view)];
    // Installing the same widget again would remove it from the stack and delete it later while it
    // is still in the slot.
    if (slot == widget) return;
    if (slot) {
        m_views->removeWidget(slot);
        // Deleted on a later event-loop pass; if this was the grid, m_grid then turns null and
        // grid() returns null.
        slot->deleteLater();
    }
    slot = widget;
    m_views->addWidget(widget);
    if (view == m_page.view()) m_views->setCurrentWidget(widget);
}

void DocumentArea::setTmPanel(QWidget* panel) {
    // m_tmPanel is a QPointer, so a panel destroyed elsewhere reads as null here; hiding first
    // keeps the old panel out of sight until it is deleted.
    if (m_tmPanel) {
        m_tmPanel->hide();
        m_tmPanel->deleteLater();
    }
    m_tmPanel = panel;
    m_tmSlot->layout()->addWidget(panel);
}

// Visibility relative to the page, so the answer does not depend on whether the window itself is
// on screen.
bool DocumentArea::tmPanelShown() const { return m_tmSlot->isVisibleTo(&m_page); }

void DocumentArea::refresh(DocumentView view, int qaIssues, bool showTmPanel) {
    m_views->setCurrentWidget(m_viewWidgets[int(view)]);
    // The bars work on the grid: they show with the editor view.
    const bool editing = view == DocumentView::editor && m_grid && m_viewWidgets[int(view)] == m_grid;
    if (m_filterBar->isVisibleTo(this) != editing) m_filterBar->setVisible(editing);
    // The find bar is only ever hidden here, never shown.
    if (!editing && m_findBar->isVisibleTo(this)) m_findBar->hide();
    // Resets the model when the document or its segment count changed; otherwise it only marks all
    // cells changed.
    m_segments->refresh();
    m_tabs->setState(view, qaIssues);
    // The slot stays hidden whenever no panel is installed or the panel was destroyed, even if
    // showing is asked for.
    m_tmSlot->setVisible(showTmPanel && m_tmPanel);
}

void DocumentArea::refreshIcons() { m_tabs->refreshIcons(); }

void DocumentArea::applySettings(int fontSize, bool showTags) {
    // Once the grid has been replaced, the settings have nothing to apply to.
    if (!m_grid) return;
    m_grid->setFontSize(fontSize);
    m_grid->setShowTags(showTags);
}

}  // namespace lumo
