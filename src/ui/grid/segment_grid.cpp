#include "ui/grid/segment_grid.h"

#include "app/editor_controller.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "ui/theme/design_tokens.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <memory>
#include <QMimeData>

namespace lumo {

namespace {

constexpr int kPad = metrics::spaceS;
constexpr int kMaxAddTermLength = 80;

QFont smallFontOf(const QFont& font) {
    QFont small = font;
    small.setPointSize(metrics::fontSmall);
    return small;
}

}  // namespace

// ---- the active row's source -----------------------------------------------------------

SourceCell::SourceCell(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("sourceCell"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    TagChipRenderer::install(*document());
}

void SourceCell::setSource(const QString& text, const QList<QTextLayout::FormatRange>& highlights,
                           const ChipTags& tags) {
    if (chipText(*document()) == text && document()->property("highlights").toInt() == highlights.size()) return;
    clear();
    document()->setProperty("highlights", int(highlights.size()));
    const bool ltr = directionFor(text) == TextDirection::leftToRight;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    option.setAlignment((ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
    document()->setDefaultTextOption(option);
    QTextCursor cursor(document());
    insertChipText(cursor, text, tags);
    for (const QTextLayout::FormatRange& range : highlights) {
        cursor.setPosition(positionOfTextOffset(*document(), range.start));
        cursor.setPosition(positionOfTextOffset(*document(), range.start + range.length), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(range.format);
    }
    // The cell shows its text from the start, never scrolled to where the insertion ended.
    moveCursor(QTextCursor::Start);
}

QString SourceCell::selectedText() const { return chipText(textCursor()); }

bool SourceCell::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A chip names its tag.
        showChipToolTip(*this, *static_cast<QHelpEvent*>(event));
        return true;
    }
    return QTextEdit::event(event);
}

QMimeData* SourceCell::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(selectedText());
    return data;
}

int SourceCell::heightForWidth(int width) const {
    const QTextDocument* shown = document();
    if (m_measured.width != width || m_measured.revision != shown->revision() || m_measured.font != font()) {
        const std::unique_ptr<QTextDocument> copy(shown->clone());
        TagChipRenderer::install(*copy);  // chips take their width in the copy too
        copy->setTextWidth(width);
        m_measured = {width, shown->revision(), font(), int(std::ceil(copy->size().height()))};
    }
    return m_measured.height;
}

QList<QAction*> SourceCell::segmentActions(QObject* parent) {
    QList<QAction*> actions;
    auto* ai = new QAction(messages::aiForSegment(), parent);
    connect(ai, &QAction::triggered, this, &SourceCell::aiRequested);
    actions.append(ai);
    const QString selection = selectedText().trimmed();
    if (!selection.isEmpty() && selection.size() <= kMaxAddTermLength) {
        auto* add = new QAction(messages::addSelectionToGlossary(selection), parent);
        connect(add, &QAction::triggered, this, [this, selection] { Q_EMIT addTermRequested(selection); });
        actions.append(add);
    }
    return actions;
}

void SourceCell::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    const QList<QAction*> own = segmentActions(menu);
    menu->insertActions(first, own);
    if (first) menu->insertSeparator(first);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---- the grid ----------------------------------------------------------------------------

SegmentGrid::SegmentGrid(EditorController& controller, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_controller(controller),
      m_painter([this](int row, const Segment& s) { return targetOf(row, s); },
                [this](const QString& text) { return m_controller.termHitsFor(text); }) {
    setObjectName(QStringLiteral("segmentGrid"));
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("gridHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    const auto column = [this, header](const QString& text, int width, int stretch) {
        auto* label = new QLabel(text, m_header);
        label->setObjectName(QStringLiteral("muted"));
        label->setContentsMargins(kPad, 0, kPad, 0);
        label->setAlignment(width ? Qt::AlignCenter : Qt::AlignLeading | Qt::AlignVCenter);
        if (width) label->setFixedWidth(width);
        header->addWidget(label, stretch);
    };
    column(messages::columnNumber(), gridNumberWidth, 0);
    column(messages::columnState(), gridStateWidth, 0);
    column(messages::columnSource(), 0, 1);
    column(messages::columnTarget(), 0, 1);

    m_source = new SourceCell(viewport());
    m_source->hide();
    connect(m_source, &SourceCell::aiRequested, this, &SegmentGrid::aiRequested);
    connect(m_source, &SourceCell::addTermRequested, this, &SegmentGrid::addTermRequested);
    m_editor = new TargetEditor(controller, viewport());
    m_editor->hide();
    connect(m_editor, &TargetEditor::activated, this, [this] {
        if (const Segment* s = m_editor->segment()) m_controller.setActiveSegment(s);
    });
    connect(m_editor, &TargetEditor::stepRequested, this, [this](int s) { step(s); });
    connect(m_editor, &TargetEditor::historyRequested, this, &SegmentGrid::historyRequested);
    connect(m_editor, &TargetEditor::heightChanged, this, [this] {
        if (m_editor->segment() && !m_following) {
            placeWidgets();
            viewport()->update();
        }
    });
    followActive();
}

int SegmentGrid::rowCount() const {
    const XliffDocument* document = m_controller.document();
    if (!document) return 0;
    return m_rows ? int(m_rows->size()) : int(document->segments().size());
}

int SegmentGrid::rowOfPosition(size_t position) const {
    if (!m_rows) return int(position);
    const auto found = std::lower_bound(m_rows->begin(), m_rows->end(), position);
    return found != m_rows->end() && *found == position ? int(found - m_rows->begin()) : -1;
}

void SegmentGrid::setRows(std::optional<std::vector<size_t>> positions) {
    if (positions == m_rows) return;
    m_rows = std::move(positions);
    m_laidOutDocument = nullptr;  // every row is measured again
    m_activeRow = -2;             // followActive finds the active row among the new ones
    followActive();
}

bool SegmentGrid::step(int step) {
    const XliffDocument* document = m_controller.document();
    const int rows = rowCount();
    if (!document || rows == 0) return false;
    const Segment* active = m_controller.activeSegment();
    int row = 0;
    if (!active) {
        row = step > 0 ? 0 : rows - 1;
    } else if (m_activeRow >= 0 || !m_rows) {
        row = (m_activeRow >= 0 ? m_activeRow : int(active - document->segments().data())) + step;
    } else {
        // The active segment is hidden: the first shown row past it.
        const size_t at = size_t(active - document->segments().data());
        const auto after = std::upper_bound(m_rows->begin(), m_rows->end(), at);
        row = int(after - m_rows->begin()) + (step > 0 ? 0 : -1);
    }
    if (row < 0 || row >= rows) return false;
    m_editor->commit();
    m_controller.setActiveSegment(segmentAt(row));
    return true;
}

void SegmentGrid::setSearch(std::shared_ptr<const TextFinder> finder, SearchField in) {
    m_painter.setSearch(std::move(finder), in);
    viewport()->update();
}

const Segment* SegmentGrid::segmentAt(int row) const {
    const XliffDocument* document = m_controller.document();
    if (!document || row < 0 || row >= rowCount()) return nullptr;
    const size_t position = positionOf(row);
    return position < document->segments().size() ? &document->segments()[position] : nullptr;
}

std::optional<TargetDraft> SegmentGrid::draftOf(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    const auto found = m_drafts.constFind(positionOf(row));
    const Segment* s = segmentAt(row);
    if (found == m_drafts.constEnd() || !s || s->revision() != found->revision) return std::nullopt;
    return *found;
}

RowTarget SegmentGrid::targetOf(int row, const Segment& segment) const {
    if (const std::optional<TargetDraft> draft = draftOf(row)) return {draft->text, draft->error};
    return {editorText(segment), {}};
}

void SegmentGrid::setFontSize(int points) {
    if (points == m_fontSize) return;
    m_fontSize = points;
    QFont font = m_source->font();
    font.setPixelSize(points);
    m_source->setFont(font);
    m_editor->setFontSize(points);
    placeWidgets();
    viewport()->update();
}

void SegmentGrid::setShowTags(bool show) {
    if (show == m_showTags) return;
    m_showTags = show;
    m_editor->setShowTags(show);
}

void SegmentGrid::commitEdits() { m_editor->commit(); }

void SegmentGrid::forgetRow(int row) {
    if (row < 0 || row >= int(m_measuredAt.size())) return;
    m_measuredAt[size_t(row)] = 0;
    m_painter.forget(row);
}

void SegmentGrid::keepDraft() {
    const int position = m_editor->row();
    if (position < 0) return;
    if (const std::optional<TargetDraft> draft = m_editor->draft()) m_drafts.insert(size_t(position), *draft);
    else m_drafts.remove(size_t(position));
    forgetRow(rowOfPosition(size_t(position)));
}

void SegmentGrid::followActive() {
    if (m_following) return;
    m_following = true;
    const XliffDocument* document = m_controller.document();
    if (document != m_document) {
        // The document the editor held is gone: nothing of it can be written.
        m_editor->unbind();
        m_drafts.clear();
        m_document = document;
        m_activeRow = -1;
        m_anchorRow = 0;
        m_anchorOffset = 0;
    }
    const Segment* active = m_controller.activeSegment();
    const int position = active && document ? int(active - document->segments().data()) : -1;
    const int row = position >= 0 ? rowOfPosition(size_t(position)) : -1;
    const int held = m_editor->row();  // the segment position the editor holds, -1 for none
    const bool moved = row != m_activeRow || held != (row >= 0 ? position : -1);
    if (moved) {
        // The editor commits before it lets go of its segment (another one, or
        // its own hidden by the filter); text that does not decode stays with it.
        if (held >= 0 && (held != position || row < 0)) {
            m_editor->commit();
            keepDraft();
        }
        m_activeRow = row;
        if (row < 0) m_editor->unbind();
        else if (held != position) m_editor->bind(document, position, draftOf(row));
        else m_editor->sync();
    } else {
        m_editor->sync();
    }
    if (const Segment* s = segmentAt(m_activeRow)) {
        const QString source = sourceDisplay(*s);
        m_source->setSource(source, termHighlights(m_controller.termHitsFor(source)),
                            chipTagsOf(InlineCodec::fromRuns(s->source())));
    }
    if (moved && m_activeRow >= 0) {
        scrollToRow(m_activeRow);
        QWidget* focus = QApplication::focusWidget();
        if (isVisible() && (!focus || focus == this || isAncestorOf(focus)))
            m_editor->field()->setFocus(Qt::OtherFocusReason);
    }
    placeWidgets();
    viewport()->update();
    m_following = false;
}

// ---- layout -----------------------------------------------------------------------------

std::pair<int, int> SegmentGrid::activeContentHeights() {
    return {m_source->heightForWidth(m_painter.sourceWidth()), m_editor->heightForWidth(m_painter.targetWidth())};
}

void SegmentGrid::measureRow(int row) {
    const Segment* s = segmentAt(row);
    if (!s) return;
    if (row == m_activeRow && m_editor->segment()) {
        // The live widgets' heights, which change as the translator types.
        const auto [source, target] = activeContentHeights();
        m_heights.setHeight(row, rowHeight(m_painter.metrics().stacked, source, target, m_painter.badgeHeight()));
        m_measuredAt[size_t(row)] = 0;  // measured again once it is not active
        return;
    }
    if (m_measuredAt[size_t(row)] == s->revision()) return;
    m_heights.setHeight(row, m_painter.measure(row, *s));
    m_measuredAt[size_t(row)] = s->revision();
}

void SegmentGrid::anchorAt(std::int64_t y) {
    m_anchorRow = std::max(0, m_heights.rowAt(y));
    m_anchorOffset = int(std::max<std::int64_t>(0, y - m_heights.top(m_anchorRow)));
}

void SegmentGrid::layOut() {
    QFont cell = font();
    if (m_fontSize > 0) cell.setPixelSize(m_fontSize);
    const bool newMetrics = m_painter.setMetrics({viewport()->width(), stacked(), cell, smallFontOf(font())});
    m_painter.setTerms(m_controller.glossaryTerms());
    const XliffDocument* document = m_controller.document();
    const int rows = rowCount();
    if (newMetrics || document != m_laidOutDocument || rows != m_heights.count()) {
        // Another document, width or filter: every row starts again from its
        // estimate, the view keeping the row at its top.
        std::vector<int> heights(static_cast<size_t>(rows));
        for (int row = 0; row < rows; ++row) heights[size_t(row)] = m_painter.estimate(*segmentAt(row));
        m_heights.reset(std::move(heights));
        m_measuredAt.assign(size_t(rows), 0);
        m_laidOutDocument = document;
        m_anchorRow = std::clamp(m_anchorRow, 0, std::max(0, rows - 1));
        m_anchorOffset = 0;
    }
    const int viewHeight = viewport()->height();
    int maximum = 0;
    if (rows > 0) {
        // Measuring the rows in view can change where the end lies: at most a
        // few rounds settle it, as each measures the rows the last brought in.
        for (int round = 0; round < 3; ++round) {
            measureRow(m_anchorRow);
            m_anchorOffset = std::clamp(m_anchorOffset, 0, std::max(0, m_heights.height(m_anchorRow) - 1));
            std::int64_t y = -m_anchorOffset;
            for (int row = m_anchorRow; row < rows && y < viewHeight; ++row) {
                measureRow(row);
                y += m_heights.height(row);
            }
            maximum = int(std::max<std::int64_t>(0, m_heights.total() - viewHeight));
            if (scrollValue() <= maximum) break;
            anchorAt(maximum);
        }
        m_painter.keepOnly(m_anchorRow, m_heights.rowAt(scrollValue() + viewHeight));
    }
    QScrollBar* bar = verticalScrollBar();
    m_settingBar = true;
    bar->setRange(0, maximum);
    bar->setPageStep(viewHeight);
    bar->setValue(rows > 0 ? scrollValue() : 0);
    m_settingBar = false;
}

QRect SegmentGrid::rowRect(int row) const {
    if (row < 0 || row >= m_heights.count()) return {};
    return QRect(0, int(m_heights.top(row) - scrollValue()), viewport()->width(), m_heights.height(row));
}

int SegmentGrid::rowAt(int y) const {
    const std::int64_t at = scrollValue() + std::int64_t(y);
    if (m_heights.count() == 0 || at < 0 || at >= m_heights.total()) return -1;
    return m_heights.rowAt(at);
}

void SegmentGrid::scrollToRow(int row) {
    layOut();
    if (row < 0 || row >= m_heights.count()) return;
    measureRow(row);
    const int viewHeight = viewport()->height();
    const std::int64_t top = m_heights.top(row);
    const int height = m_heights.height(row);
    if (top < scrollValue() || height >= viewHeight) {
        m_anchorRow = row;
        m_anchorOffset = 0;
    } else if (top + height > scrollValue() + viewHeight) {
        // The rows above it that come into view are measured first, so the
        // row ends exactly at the bottom.
        std::int64_t filled = height;
        for (int above = row - 1; above >= 0 && filled < viewHeight; --above) {
            measureRow(above);
            filled += m_heights.height(above);
        }
        anchorAt(m_heights.top(row) + height - viewHeight);
    }
    layOut();
}

void SegmentGrid::placeWidgets() {
    const bool wide = !stacked();
    const int headerHeight = wide ? gridHeaderHeight : 0;
    if (viewportMargins().top() != headerHeight) setViewportMargins(0, headerHeight, 0, 0);
    m_header->setVisible(wide);
    m_header->setGeometry(frameWidth(), frameWidth(), viewport()->width(), gridHeaderHeight);
    layOut();
    m_placedRow = rowRect(m_activeRow);
    if (!m_editor->segment() || m_activeRow < 0) {
        m_editor->hide();
        m_source->hide();
        return;
    }
    QRect rect = rowRect(m_activeRow);
    // A row scrolled away keeps its editor, and the text in it, just out of sight.
    if (rect.bottom() < 0) rect.moveBottom(-1);
    else if (rect.top() >= viewport()->height()) rect.moveTop(viewport()->height());
    const auto [sourceHeight, targetHeight] = activeContentHeights();
    const RowCells cells = rowCells(rect, stacked(), layoutDirection(), sourceHeight, targetHeight,
                                    m_painter.badgeHeight());
    m_source->setGeometry(QRect(cells.source.topLeft(), QSize(cells.source.width(), sourceHeight)));
    m_editor->setGeometry(QRect(cells.target.topLeft(), QSize(cells.target.width(), targetHeight)));
    m_source->show();
    m_editor->show();
}

void SegmentGrid::paintRows() {
    layOut();
    // Rows measured just now moved the active row: its widgets follow once this paint is done.
    if (rowRect(m_activeRow) != m_placedRow) QTimer::singleShot(0, this, [this] { placeWidgets(); });
    QPainter painter(viewport());
    const int rows = m_heights.count();
    const int viewHeight = viewport()->height();
    for (int row = m_anchorRow; row < rows; ++row) {
        const QRect rect = rowRect(row);
        if (rect.top() >= viewHeight) break;
        const bool active = row == m_activeRow && m_editor->segment();
        const auto [sourceHeight, targetHeight] = active ? activeContentHeights() : std::pair(0, 0);
        const size_t position = positionOf(row);
        const RowMarks marks{m_controller.repetitions().isRepeated(position), m_controller.isPropagated(position)};
        m_painter.paint(painter, rect, layoutDirection(), row, *segmentAt(row), marks, active, sourceHeight, targetHeight);
    }
    const int end = rows > 0 ? rowRect(rows - 1).bottom() + 1 : 0;
    if (end < viewHeight) painter.fillRect(QRect(0, end, viewport()->width(), viewHeight - end), Tokens::colors().surface);
}

// ---- events -------------------------------------------------------------------------------

void SegmentGrid::scrollContentsBy(int, int) {
    if (m_settingBar) return;
    anchorAt(verticalScrollBar()->value());
    placeWidgets();
    viewport()->update();
}

void SegmentGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    placeWidgets();
}

void SegmentGrid::mousePressEvent(QMouseEvent* event) {
    const Segment* s = segmentAt(rowAt(event->position().toPoint().y()));
    if (!s) return;
    if (s != m_editor->segment()) {
        m_editor->commit();
        m_controller.setActiveSegment(s);
    }
    m_editor->field()->setFocus(Qt::MouseFocusReason);
}

// The state cell's menu: the states a translator sets by hand, the row's own checked.
void SegmentGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Delivered through the viewport: the position is the viewport's already.
    const QPoint at = event->pos();
    const int row = rowAt(at.y());
    const Segment* s = segmentAt(row);
    if (!s) return;
    const RowCells cells = rowCells(rowRect(row), stacked(), layoutDirection(), 0, 0, m_painter.badgeHeight());
    if (!cells.state.adjusted(-kPad, -kPad, kPad, kPad).contains(at)) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const SegmentState state : kConfirmableStates) {
        QAction* action = menu->addAction(displayName(state));
        action->setCheckable(true);
        action->setChecked(s->state() == state);
        action->setEnabled(!s->locked());
        const SegmentRef ref = s->ref();
        connect(action, &QAction::triggered, this, [this, row, ref, state] {
            // The row is looked up again: the document may have changed while the menu was open.
            if (const Segment* now = segmentAt(row); now && now->ref() == ref) Q_EMIT stateRequested(*now, state);
        });
    }
    // The document's history, as Ctrl+Z and Ctrl+Y walk it.
    menu->addSeparator();
    QAction* undo = menu->addAction(messages::commandUndo());
    undo->setShortcut(QKeySequence::Undo);
    undo->setEnabled(m_controller.canUndo());
    connect(undo, &QAction::triggered, this, [this] { Q_EMIT historyRequested(-1); });
    QAction* redo = menu->addAction(messages::commandRedo());
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setEnabled(m_controller.canRedo());
    connect(redo, &QAction::triggered, this, [this] { Q_EMIT historyRequested(+1); });
    menu->popup(event->globalPos());
}

bool SegmentGrid::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
            paintRows();
            return true;
        case QEvent::ToolTip: {
            // A unit's note shows as the tooltip of its row.
            auto* help = static_cast<QHelpEvent*>(event);
            const Segment* s = segmentAt(rowAt(help->pos().y()));
            if (s && s->note() && !s->note()->isEmpty())
                QToolTip::showText(help->globalPos(), messages::noteMarkerTooltip(*s->note()), this);
            else
                QToolTip::hideText();
            return true;
        }
        default:
            return QAbstractScrollArea::viewportEvent(event);
    }
}

}  // namespace lumo
