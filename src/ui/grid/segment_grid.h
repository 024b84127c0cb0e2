#pragma once
// The translation grid: one row per segment of the controller's document.
// Rows are painted by SegmentRowPainter, which also measures them; only the
// active row carries live widgets (its selectable source cell and the target
// editor), laid over its cells. Windows at least 760 pixels wide show the
// columns "#", state, source and target under a header, however narrow the
// grid itself is; narrower ones stack each row (number and state, source,
// target).
//
// Only the rows in view are laid out. The others keep a height estimated
// from their text until they come into view; the view holds its place by the
// row at its top, so rows measured on the way never make it jump.
//
// A filter narrows the rows to some of the segments (setRows); a row's number
// is then its place among them, not the segment's position in the document.
// The active row is the controller's active segment when the filter lets it
// through; otherwise no row is active and the editor keeps its segment
// committed and out of sight.
//
// The active row is always the controller's active segment. Before the
// editor leaves a segment (another row, another document, a command that
// reads targets) it commits; text that does not decode stays with its row,
// with its error, until the segment changes.

#include "domain/segment.h"
#include "ui/grid/row_heights.h"
#include "ui/grid/segment_row_painter.h"
#include "ui/grid/target_editor.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QTextEdit>
#include <QTextLayout>

class QLabel;

namespace lumo {

class EditorController;
class XliffDocument;

// The active row's source: selectable, highlighted, with its context menu.
class SourceCell : public QTextEdit {
    Q_OBJECT
public:
    explicit SourceCell(QWidget* parent = nullptr);
    // The source in placeholder form, its tags as chips; the highlights are
    // ranges of the placeholder form.
    void setSource(const QString& text, const QList<QTextLayout::FormatRange>& highlights, const ChipTags& tags);
    // The selection in placeholder form.
    QString selectedText() const;
    // Measured on a copy of the text, never on the shown one: setting the
    // shown text's width lays it out again and repaints the cell, and the
    // grid under it, whose paint measures the cell again, forever.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // The context menu's actions for the current selection (the menu adds
    // the usual text items after them).
    QList<QAction*> segmentActions(QObject* parent);

Q_SIGNALS:
    void aiRequested();
    void addTermRequested(const QString& selection);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The last measure: for this width, text revision and font.
    struct Measured {
        int width = -1;
        int revision = -1;
        QFont font;
        int height = 0;
    };
    mutable Measured m_measured;
};

class SegmentGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit SegmentGrid(EditorController& controller, QWidget* parent = nullptr);

    // Follows the controller: another document, the active row (committing
    // the editor's segment first), scrolled into view with the caret in its
    // target when the focus was in the grid or nowhere; rows in view whose
    // segment changed are measured again when painted.
    void followActive();
    // Commits the live editor (the page asks before any command reads targets).
    void commitEdits();
    void setFontSize(int points);
    void setShowTags(bool show);
    // The segments shown, by position in the document, ascending; absent:
    // every segment. The view keeps the active segment in sight.
    void setRows(std::optional<std::vector<size_t>> positions);
    int rowCount() const;
    // To the next (+1) or previous (-1) shown row from the active segment
    // (from where it lies when the filter hides it); false at either end.
    bool step(int step);
    // Marks the hits of a search in the rows (none: no marks).
    void setSearch(std::shared_ptr<const TextFinder> finder, SearchField in);
    // The segment position a row shows, and the row that shows a position
    // (-1 when the filter hides it).
    size_t positionOf(int row) const { return m_rows ? (*m_rows)[size_t(row)] : size_t(row); }
    int rowOfPosition(size_t position) const;

    EditorController& controller() const { return m_controller; }
    TargetEditor* editor() const { return m_editor; }
    SourceCell* sourceCell() const { return m_source; }
    int activeRow() const { return m_activeRow; }
    // Rows stack by the window's width, not the grid's: a window of at least
    // 760 pixels keeps the header and the two columns beside any panel.
    bool stacked() const { return window()->width() < gridWideFrom; }
    int fontSize() const { return m_fontSize; }
    bool showTags() const { return m_showTags; }
    // Text a row was left with that does not decode, with its error (kept
    // by segment, so a filter that hides the row keeps it too).
    std::optional<TargetDraft> draftOf(int row) const;
    const Segment* segmentAt(int row) const;
    // Where a row lies in viewport coordinates (it may lie outside the
    // viewport), and the row at a viewport y (-1 where there is none).
    QRect rowRect(int row) const;
    int rowAt(int y) const;
    // Scrolls as little as brings the whole row into view (its top, when it
    // is taller than the view).
    void scrollToRow(int row);

Q_SIGNALS:
    void aiRequested();
    void addTermRequested(const QString& selection);
    // The translator chose a state for a row from its state cell's menu.
    void stateRequested(const Segment& segment, SegmentState state);
    // The target field passed an undo (-1) or redo (+1) on to the document.
    void historyRequested(int step);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Brings the row heights up to date with the document, the width and the
    // font, measures the rows in view and sets the scroll bar to match.
    void layOut();
    void measureRow(int row);
    void paintRows();
    void placeWidgets();
    void keepDraft();
    void forgetRow(int row);
    RowTarget targetOf(int row, const Segment& segment) const;
    std::pair<int, int> activeContentHeights();
    int scrollValue() const { return int(m_heights.top(m_anchorRow) + m_anchorOffset); }
    void anchorAt(std::int64_t y);

    EditorController& m_controller;
    SegmentRowPainter m_painter;
    QWidget* m_header = nullptr;
    TargetEditor* m_editor = nullptr;
    SourceCell* m_source = nullptr;
    const XliffDocument* m_document = nullptr;
    int m_activeRow = -1;
    int m_fontSize = 0;
    bool m_showTags = true;
    bool m_following = false;
    bool m_settingBar = false;
    QHash<size_t, TargetDraft> m_drafts;  // by segment position
    std::optional<std::vector<size_t>> m_rows;

    RowHeights m_heights;
    // Per row, the segment revision its height was measured at; 0 while estimated.
    std::vector<quint64> m_measuredAt;
    const XliffDocument* m_laidOutDocument = nullptr;
    // The view's place: the row at its top, and how far that row starts above it.
    int m_anchorRow = 0;
    int m_anchorOffset = 0;
    QRect m_placedRow;  // where the active row was when its widgets were placed
};

}  // namespace lumo
