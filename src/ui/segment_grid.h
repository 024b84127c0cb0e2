#pragma once
// The translation grid: one row per segment of the controller's document.
// Rows are painted by SegmentRowDelegate, which also measures them; only the
// active row carries live widgets (its selectable source cell and the target
// editor), laid over its cells. Windows at least 760 pixels wide show the
// columns "#", state, source and target under a header; narrower ones stack
// each row (number and state, source, target).
//
// The active row is always the controller's active segment. Before the
// editor leaves a segment (another row, another document, a command that
// reads targets) it commits; text that does not decode stays with its row,
// with its error, until the segment changes.

#include "domain/segment.h"
#include "ui/target_editor.h"

#include <QFont>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTextLayout>

class QLabel;

namespace lumo {

class EditorController;
class SegmentTableModel;
class XliffDocument;
struct TermHit;

// Where each part of a row lies; the text rects are inset by the padding.
struct RowCells {
    QRect number;
    QRect state;
    QRect source;
    QRect target;
    QRect divider;  // the one-pixel line between source and target
};

inline constexpr int gridWideFrom = 760;

// The cells of a row of `rect` for content heights of the source and the
// target, in the given direction (columns mirrored right to left).
RowCells rowCells(const QRect& rect, bool stacked, Qt::LayoutDirection direction, int sourceHeight,
                  int targetHeight, int badgeHeight);
// Height of a row whose source and target need these heights.
int rowHeight(bool stacked, int sourceHeight, int targetHeight, int badgeHeight);

// The glossary hits of a text as formats: the brand colour (danger for a
// forbidden term) on a 10 % tint, dotted underline.
QList<QTextLayout::FormatRange> termHighlights(const std::vector<TermHit>& hits);

// The active row's source: selectable, highlighted, with its context menu.
class SourceCell : public QTextEdit {
    Q_OBJECT
public:
    explicit SourceCell(QWidget* parent = nullptr);
    void setSource(const QString& text, const QList<QTextLayout::FormatRange>& highlights);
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
};

class SegmentGrid;

// Rows that are not active keep their measured height until their segment,
// the width or the font changes, so laying out a long document again (a
// move of the active row) measures only what changed.
class SegmentRowDelegate : public QStyledItemDelegate {
public:
    explicit SegmentRowDelegate(SegmentGrid& grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void forgetHeights() { m_heights.clear(); }
    void forgetHeight(int row);

private:
    struct Measured {
        int width = -1;
        int changeCount = -1;
        int height = 0;
        bool exact = false;  // laid out when painted, not estimated from the text's length
    };
    // Lines of a text from its length at a font's average character width.
    struct TextEstimate {
        qreal charWidth = 0;
        qreal lineHeight = 0;
        int minHeight = 0;
        int height(qsizetype length, int width) const;
        static TextEstimate of(const QFont& font);
    };
    // What estimating every row needs, worked out once per width and font.
    struct EstimateBasis {
        int width = -1;
        bool stacked = false;
        int fontSize = -1;
        QFont gridFont;
        int badge = 0;
        int sourceWidth = 0;
        int targetWidth = 0;
        TextEstimate cell;
        TextEstimate small;
    };
    // The row's height measured at this width and change count, if any.
    const Measured* measured(int row, int width, int changeCount) const;
    void remember(int row, const Measured& measured) const;
    const EstimateBasis& basis(int width) const;
    int estimatedHeight(int row, const Segment& segment, int width) const;
    SegmentGrid& m_grid;
    mutable std::vector<Measured> m_heights;
    mutable EstimateBasis m_basis;
};

class SegmentGrid : public QListView {
    Q_OBJECT
public:
    SegmentGrid(EditorController& controller, SegmentTableModel& model, QWidget* parent = nullptr);

    // Follows the controller: the active row (committing the editor's
    // segment first), scrolled into view with the caret in its target when
    // the focus was in the grid or nowhere; changed rows measured again.
    void followActive();
    // Commits the live editor (the page asks before any command reads targets).
    void commitEdits();
    void setFontSize(int points);
    void setShowTags(bool show);

    EditorController& controller() const { return m_controller; }
    TargetEditor* editor() const { return m_editor; }
    SourceCell* sourceCell() const { return m_source; }
    int activeRow() const { return m_activeRow; }
    bool stacked() const { return viewport()->width() < gridWideFrom; }
    int fontSize() const { return m_fontSize; }
    bool showTags() const { return m_showTags; }
    // Text a row was left with that does not decode, with its error.
    std::optional<TargetDraft> draftOf(int row) const;
    const Segment* segmentAt(int row) const;
    // Lays the rows out again once control returns to the event loop (a row
    // measured at its first paint turned out another height than estimated).
    void relayoutSoon() { scheduleDelayedItemsLayout(); }

Q_SIGNALS:
    void aiRequested();
    void addTermRequested(const QString& selection);
    // The translator chose a state for a row from its state cell's menu.
    void stateRequested(const Segment& segment, SegmentState state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void placeWidgets();
    void keepDraft();
    void remeasure();
    qint64 documentRevision() const;

    EditorController& m_controller;
    // Null until the constructor has made them: Qt's own setters lay the
    // view out (and so place the widgets) before that.
    SegmentRowDelegate* m_delegate = nullptr;
    QWidget* m_header = nullptr;
    TargetEditor* m_editor = nullptr;
    SourceCell* m_source = nullptr;
    const XliffDocument* m_document = nullptr;
    int m_activeRow = -1;
    qint64 m_revision = -1;
    int m_fontSize = 0;
    bool m_showTags = true;
    bool m_following = false;
    QHash<int, TargetDraft> m_drafts;
};

}  // namespace lumo
