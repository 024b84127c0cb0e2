#include "ui/segment_grid.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "ui/design_tokens.h"
#include "ui/document_views.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolTip>

namespace lumo {

namespace {

constexpr int kNumberWidth = 44;
constexpr int kStateWidth = 96;
constexpr int kPad = metrics::spaceS;
constexpr int kHeaderHeight = 30;
constexpr int kMaxAddTermLength = 80;

QRect mirrored(Qt::LayoutDirection direction, const QRect& outer, const QRect& logical) {
    return QStyle::visualRect(direction, outer, logical);
}

// Lays the text out in lines of `width`; the height it takes.
int layoutLines(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool ltr = directionFor(layout.text()) == TextDirection::leftToRight;
    option.setTextDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    option.setAlignment((ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return std::max(int(std::ceil(y)), QFontMetrics(layout.font()).height());
}

QString sourceOf(const Segment& segment) { return sourceDisplay(segment); }

// What a row that is not active shows in its target cell.
struct TargetText {
    QString text;
    QString error;
};

}  // namespace

RowCells rowCells(const QRect& rect, bool stacked, Qt::LayoutDirection direction, int sourceHeight,
                  int targetHeight, int badgeHeight) {
    RowCells cells;
    if (!stacked) {
        const int rest = rect.width() - kNumberWidth - kStateWidth - 1;
        const int sourceWidth = rest / 2;
        const int x0 = rect.left();
        const QRect number(x0, rect.top(), kNumberWidth, rect.height());
        const QRect state(number.right() + 1, rect.top(), kStateWidth, rect.height());
        const QRect source(state.right() + 1, rect.top(), sourceWidth, rect.height());
        const QRect divider(source.right() + 1, rect.top(), 1, rect.height());
        const QRect target(divider.right() + 1, rect.top(), rect.right() - divider.right(), rect.height());
        cells.number = mirrored(direction, rect, number.adjusted(0, kPad, 0, -kPad));
        cells.state = mirrored(direction, rect, QRect(state.left() + kPad, rect.top() + kPad, kStateWidth - 2 * kPad,
                                                      badgeHeight));
        cells.source = mirrored(direction, rect, source.adjusted(kPad, kPad, -kPad, -kPad));
        cells.divider = mirrored(direction, rect, divider);
        cells.target = mirrored(direction, rect, target.adjusted(kPad, kPad, -kPad, -kPad));
        return cells;
    }
    const int inner = rect.width() - 2 * kPad;
    int y = rect.top() + kPad;
    const QRect number(rect.left() + kPad, y, kNumberWidth, badgeHeight);
    const QRect state(number.right() + 1, y, kStateWidth - 2 * kPad, badgeHeight);
    y += badgeHeight + kPad;
    const QRect source(rect.left() + kPad, y, inner, sourceHeight);
    y += sourceHeight + kPad;
    const QRect divider(rect.left(), y, rect.width(), 1);
    y += 1 + kPad;
    const QRect target(rect.left() + kPad, y, inner, targetHeight);
    cells.number = mirrored(direction, rect, number);
    cells.state = mirrored(direction, rect, state);
    cells.source = mirrored(direction, rect, source);
    cells.divider = divider;
    cells.target = mirrored(direction, rect, target);
    return cells;
}

int rowHeight(bool stacked, int sourceHeight, int targetHeight, int badgeHeight) {
    if (!stacked) return std::max({sourceHeight, targetHeight, badgeHeight}) + 2 * kPad + 1;
    return kPad + badgeHeight + kPad + sourceHeight + kPad + 1 + kPad + targetHeight + kPad + 1;
}

QList<QTextLayout::FormatRange> termHighlights(const std::vector<TermHit>& hits) {
    QList<QTextLayout::FormatRange> ranges;
    const Palette& p = Tokens::colors();
    for (const TermHit& hit : hits) {
        QColor colour = hit.term.forbidden ? p.danger : p.brand;
        QTextCharFormat format;
        format.setForeground(colour);
        colour.setAlphaF(0.10f);
        format.setBackground(colour);
        format.setFontUnderline(true);
        format.setUnderlineStyle(QTextCharFormat::DotLine);
        ranges.append({int(hit.start), int(hit.end - hit.start), format});
    }
    return ranges;
}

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
}

void SourceCell::setSource(const QString& text, const QList<QTextLayout::FormatRange>& highlights) {
    if (toPlainText() == text && document()->property("highlights").toInt() == highlights.size()) return;
    setPlainText(text);
    document()->setProperty("highlights", int(highlights.size()));
    const bool ltr = directionFor(text) == TextDirection::leftToRight;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    option.setAlignment((ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
    document()->setDefaultTextOption(option);
    for (const QTextLayout::FormatRange& range : highlights) {
        QTextCursor cursor(document());
        cursor.setPosition(range.start);
        cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(range.format);
    }
}

int SourceCell::heightForWidth(int width) const {
    QTextDocument* doc = document();
    doc->setTextWidth(width);
    return int(std::ceil(doc->size().height()));
}

QList<QAction*> SourceCell::segmentActions(QObject* parent) {
    QList<QAction*> actions;
    auto* ai = new QAction(messages::aiForSegment(), parent);
    connect(ai, &QAction::triggered, this, &SourceCell::aiRequested);
    actions.append(ai);
    const QString selection = textCursor().selectedText().trimmed();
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

// ---- painting and measuring rows --------------------------------------------------------

SegmentRowDelegate::SegmentRowDelegate(SegmentGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

namespace {

QFont cellFont(const SegmentGrid& grid) {
    QFont font = grid.font();
    if (grid.fontSize() > 0) font.setPixelSize(grid.fontSize());
    return font;
}

QFont smallFont(const SegmentGrid& grid) {
    QFont font = grid.font();
    font.setPointSize(metrics::fontSmall);
    return font;
}

int badgeHeight(const SegmentGrid& grid) { return QFontMetrics(smallFont(grid)).height() + 6; }

TargetText targetTextOf(const SegmentGrid& grid, int row, const Segment& segment) {
    if (const std::optional<TargetDraft> draft = grid.draftOf(row)) return {draft->text, draft->error};
    return {editorText(segment), {}};
}

int textHeight(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    return layoutLines(layout, width);
}

// Heights of the source and target contents of a row at the grid's width, laid out exactly.
std::pair<int, int> contentHeights(const SegmentGrid& grid, int row, const Segment& segment, int width) {
    const RowCells probe = rowCells(QRect(0, 0, width, 1000), grid.stacked(), Qt::LeftToRight, 0, 0, badgeHeight(grid));
    const int sourceWidth = probe.source.width();
    const int targetWidth = probe.target.width();
    if (row == grid.activeRow() && grid.editor()->segment()) {
        return {grid.sourceCell()->heightForWidth(sourceWidth), grid.editor()->heightForWidth(targetWidth)};
    }
    const QFont font = cellFont(grid);
    const TargetText target = targetTextOf(grid, row, segment);
    int targetHeight = textHeight(target.text.isEmpty() ? QStringLiteral(" ") : target.text, font, targetWidth);
    if (!target.error.isEmpty()) targetHeight += textHeight(target.error, smallFont(grid), targetWidth);
    return {textHeight(sourceOf(segment), font, sourceWidth), targetHeight};
}

}  // namespace

// The height of text that has not been laid out: the lines its characters
// take at the font's average width. A row keeps this estimate until it is
// painted, so a long document is laid out without shaping every row's text.
int SegmentRowDelegate::TextEstimate::height(qsizetype length, int width) const {
    const int lines = std::max(1, int(std::ceil(qreal(length) * charWidth / std::max(1, width))));
    return std::max(int(std::ceil(lines * lineHeight)), minHeight);
}

SegmentRowDelegate::TextEstimate SegmentRowDelegate::TextEstimate::of(const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.averageCharWidth(), metrics.height() + metrics.leading(), QFontMetrics(font).height()};
}

const SegmentRowDelegate::EstimateBasis& SegmentRowDelegate::basis(int width) const {
    EstimateBasis& b = m_basis;
    const bool stacked = m_grid.stacked();
    if (b.width != width || b.stacked != stacked || b.fontSize != m_grid.fontSize() || !(b.gridFont == m_grid.font())) {
        b.width = width;
        b.stacked = stacked;
        b.fontSize = m_grid.fontSize();
        b.gridFont = m_grid.font();
        b.badge = badgeHeight(m_grid);
        const RowCells probe = rowCells(QRect(0, 0, width, 1000), stacked, Qt::LeftToRight, 0, 0, b.badge);
        b.sourceWidth = probe.source.width();
        b.targetWidth = probe.target.width();
        b.cell = TextEstimate::of(cellFont(m_grid));
        b.small = TextEstimate::of(smallFont(m_grid));
    }
    return b;
}

int SegmentRowDelegate::estimatedHeight(int row, const Segment& segment, int width) const {
    const EstimateBasis& b = basis(width);
    const TargetText target = targetTextOf(m_grid, row, segment);
    int targetHeight = b.cell.height(std::max<qsizetype>(1, target.text.size()), b.targetWidth);
    if (!target.error.isEmpty()) targetHeight += b.small.height(target.error.size(), b.targetWidth);
    return rowHeight(b.stacked, b.cell.height(sourceOf(segment).size(), b.sourceWidth), targetHeight, b.badge);
}

void SegmentRowDelegate::forgetHeight(int row) {
    if (row >= 0 && row < int(m_heights.size())) m_heights[size_t(row)] = Measured();
}

QSize SegmentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    Q_UNUSED(option);
    const int row = index.row();
    const Segment* segment = m_grid.segmentAt(row);
    const int width = m_grid.viewport()->width();
    if (!segment) return {width, 0};
    const bool active = row == m_grid.activeRow();
    // The active row is measured exactly; any other row is estimated until it is painted.
    if (active) {
        const auto [source, target] = contentHeights(m_grid, row, *segment, width);
        return {width, rowHeight(m_grid.stacked(), source, target, badgeHeight(m_grid))};
    }
    if (const Measured* known = measured(row, width, segment->changeCount())) return {width, known->height};
    const int height = estimatedHeight(row, *segment, width);
    remember(row, {width, segment->changeCount(), height, false});
    return {width, height};
}

const SegmentRowDelegate::Measured* SegmentRowDelegate::measured(int row, int width, int changeCount) const {
    if (row < 0 || row >= int(m_heights.size())) return nullptr;
    const Measured& known = m_heights[size_t(row)];
    return known.width == width && known.changeCount == changeCount ? &known : nullptr;
}

void SegmentRowDelegate::remember(int row, const Measured& measured) const {
    if (row >= int(m_heights.size())) m_heights.resize(size_t(m_grid.model()->rowCount()));
    if (row < int(m_heights.size())) m_heights[size_t(row)] = measured;
}

void SegmentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Segment* segment = m_grid.segmentAt(index.row());
    if (!segment) return;
    const Palette& p = Tokens::colors();
    const QRect rect = option.rect;
    const bool active = index.row() == m_grid.activeRow();
    const bool stacked = m_grid.stacked();
    painter->save();
    painter->fillRect(rect, active ? p.surfaceMuted : p.surface);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), p.line);

    const auto [sourceHeight, targetHeight] = contentHeights(m_grid, index.row(), *segment, rect.width());
    const int badge = badgeHeight(m_grid);
    if (!active) {
        // The row in view is measured exactly now; a height that differs from its
        // estimate lays the rows out again (once, after this paint).
        const int exact = rowHeight(stacked, sourceHeight, targetHeight, badge);
        const int row = index.row();
        const Measured* known = measured(row, rect.width(), segment->changeCount());
        if (!known || !known->exact) {
            remember(row, {rect.width(), segment->changeCount(), exact, true});
            if (exact != rect.height()) m_grid.relayoutSoon();
        }
    }
    const RowCells cells = rowCells(rect, stacked, m_grid.layoutDirection(), sourceHeight, targetHeight, badge);
    painter->fillRect(cells.divider, p.line);

    // Number, with a marker for the unit's note.
    painter->setFont(smallFont(m_grid));
    painter->setPen(p.textFaint);
    QString number = messages::persianDigits(segment->ordinal() + 1);
    if (segment->note() && !segment->note()->isEmpty()) number += QStringLiteral(" ✎");
    painter->drawText(cells.number, Qt::AlignHCenter | Qt::AlignTop, number);

    // State badge: a dot and the label on the state's tint.
    const BadgeColors colours = stateBadgeColors(segment->state());
    const QString label = displayName(segment->state());
    const QFontMetrics small(smallFont(m_grid));
    QRect pill = cells.state;
    pill.setWidth(std::min(pill.width(), small.horizontalAdvance(label) + 22));
    pill = QStyle::visualRect(m_grid.layoutDirection(), cells.state, pill);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colours.background);
    painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->setBrush(colours.foreground);
    const int dotX = m_grid.layoutDirection() == Qt::RightToLeft ? pill.right() - 10 : pill.left() + 6;
    painter->drawEllipse(QPoint(dotX + 2, pill.center().y()), 3, 3);
    painter->setPen(colours.foreground);
    painter->drawText(pill.adjusted(12, 0, -12, 0), Qt::AlignCenter, label);

    // The live widgets draw the active row's cells.
    if (!active || !m_grid.editor()->segment()) {
        const QFont font = cellFont(m_grid);
        QTextLayout source(sourceOf(*segment), font);
        layoutLines(source, cells.source.width());
        const QList<QTextLayout::FormatRange> highlights =
            termHighlights(m_grid.controller().termHitsFor(source.text()));
        painter->setPen(p.text);
        source.draw(painter, cells.source.topLeft(), QVector<QTextLayout::FormatRange>(highlights.begin(), highlights.end()));

        const TargetText target = targetTextOf(m_grid, index.row(), *segment);
        QTextLayout text(target.text, font);
        const int height = layoutLines(text, cells.target.width());
        painter->setPen(p.text);
        text.draw(painter, cells.target.topLeft());
        if (!target.error.isEmpty()) {
            painter->setFont(smallFont(m_grid));
            painter->setPen(p.danger);
            painter->drawText(cells.target.adjusted(0, height, 0, 0), Qt::AlignLeading | Qt::TextWordWrap, target.error);
        }
    }
    painter->restore();
}

// ---- the grid ----------------------------------------------------------------------------

SegmentGrid::SegmentGrid(EditorController& controller, SegmentTableModel& model, QWidget* parent)
    : QListView(parent), m_controller(controller) {
    setObjectName(QStringLiteral("segmentGrid"));
    setModel(&model);
    m_delegate = new SegmentRowDelegate(*this);
    setItemDelegate(m_delegate);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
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
    column(messages::columnNumber(), kNumberWidth, 0);
    column(messages::columnState(), kStateWidth, 0);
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
    connect(m_editor, &TargetEditor::heightChanged, this, [this] {
        if (m_editor->segment() && !m_following) remeasure();
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &SegmentGrid::followActive);
    followActive();
}

const Segment* SegmentGrid::segmentAt(int row) const {
    const XliffDocument* document = m_controller.document();
    if (!document || row < 0 || row >= int(document->segments().size())) return nullptr;
    return &document->segments()[size_t(row)];
}

std::optional<TargetDraft> SegmentGrid::draftOf(int row) const {
    const auto found = m_drafts.constFind(row);
    const Segment* s = segmentAt(row);
    if (found == m_drafts.constEnd() || !s || s->changeCount() != found->revision) return std::nullopt;
    return *found;
}

void SegmentGrid::setFontSize(int points) {
    if (points == m_fontSize) return;
    m_fontSize = points;
    QFont font = m_source->font();
    font.setPixelSize(points);
    m_source->setFont(font);
    m_editor->setFontSize(points);
    m_delegate->forgetHeights();
    remeasure();
}

void SegmentGrid::setShowTags(bool show) {
    if (show == m_showTags) return;
    m_showTags = show;
    m_editor->setShowTags(show);
}

void SegmentGrid::commitEdits() { m_editor->commit(); }

void SegmentGrid::keepDraft() {
    const int row = m_editor->row();
    if (row < 0) return;
    if (const std::optional<TargetDraft> draft = m_editor->draft()) m_drafts.insert(row, *draft);
    else m_drafts.remove(row);
    m_delegate->forgetHeight(row);
}

qint64 SegmentGrid::documentRevision() const {
    const XliffDocument* document = m_controller.document();
    if (!document) return -1;
    qint64 sum = 0;
    for (const Segment& s : document->segments()) sum += s.changeCount() + int(s.state());
    return sum;
}

void SegmentGrid::followActive() {
    if (m_following) return;
    m_following = true;
    const XliffDocument* document = m_controller.document();
    if (document != m_document) {
        // The document the editor held is gone: nothing of it can be written.
        m_editor->unbind();
        m_drafts.clear();
        m_delegate->forgetHeights();
        m_document = document;
        m_activeRow = -1;
    }
    const Segment* active = m_controller.activeSegment();
    const int row = active && document ? int(active - document->segments().data()) : -1;
    bool moved = false;
    if (row != m_activeRow) {
        // The editor commits before it leaves its segment; text that does not decode stays with its row.
        m_editor->commit();
        keepDraft();
        m_activeRow = row;
        if (row >= 0) m_editor->bind(document, row, draftOf(row));
        else m_editor->unbind();
        moved = true;
    } else {
        m_editor->sync();
    }
    if (const Segment* s = segmentAt(m_activeRow))
        m_source->setSource(sourceDisplay(*s), termHighlights(m_controller.termHitsFor(sourceDisplay(*s))));
    const qint64 revision = documentRevision();
    if (moved || revision != m_revision) {
        m_revision = revision;
        doItemsLayout();
    }
    if (moved && m_activeRow >= 0) {
        scrollTo(model()->index(m_activeRow, 0), QAbstractItemView::EnsureVisible);
        placeWidgets();
        QWidget* focus = QApplication::focusWidget();
        if (isVisible() && (!focus || focus == this || isAncestorOf(focus)))
            m_editor->field()->setFocus(Qt::OtherFocusReason);
    }
    placeWidgets();
    viewport()->update();
    m_following = false;
}

void SegmentGrid::remeasure() {
    doItemsLayout();
    placeWidgets();
}

void SegmentGrid::placeWidgets() {
    if (!m_header || !m_editor || !m_source) return;  // still being built
    const bool wide = !stacked();
    m_header->setVisible(wide);
    if (viewportMargins().top() != (wide ? kHeaderHeight : 0)) setViewportMargins(0, wide ? kHeaderHeight : 0, 0, 0);
    m_header->setGeometry(frameWidth(), frameWidth(), viewport()->width(), kHeaderHeight);

    const Segment* s = m_editor->segment();
    if (!s || m_activeRow < 0) {
        m_editor->hide();
        m_source->hide();
        return;
    }
    const QRect rect = visualRect(model()->index(m_activeRow, 0));
    const int width = rect.width() > 0 ? rect.width() : viewport()->width();
    const RowCells probe = rowCells(QRect(0, 0, width, 1000), !wide, Qt::LeftToRight, 0, 0, badgeHeight(*this));
    const int sourceHeight = m_source->heightForWidth(probe.source.width());
    const int targetHeight = m_editor->heightForWidth(probe.target.width());
    const RowCells cells = rowCells(rect, !wide, layoutDirection(), sourceHeight, targetHeight, badgeHeight(*this));
    m_source->setGeometry(QRect(cells.source.topLeft(), QSize(cells.source.width(), sourceHeight)));
    m_editor->setGeometry(QRect(cells.target.topLeft(), QSize(cells.target.width(), targetHeight)));
    // A row scrolled far away keeps its editor, and the text in it, out of sight.
    m_source->show();
    m_editor->show();
}

void SegmentGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const Segment* s = segmentAt(index.row());
    if (!s) return;
    if (index.row() != m_activeRow) {
        m_editor->commit();
        m_controller.setActiveSegment(s);
    }
    m_editor->field()->setFocus(Qt::MouseFocusReason);
}

// The state cell's menu: the states a translator sets by hand, the row's own checked.
void SegmentGrid::contextMenuEvent(QContextMenuEvent* event) {
    // Delivered through the viewport: the position is the viewport's already.
    const QPoint at = event->pos();
    const QModelIndex index = indexAt(at);
    const Segment* s = segmentAt(index.row());
    if (!s) return;
    const RowCells cells = rowCells(visualRect(index), stacked(), layoutDirection(), 0, 0, badgeHeight(*this));
    if (!cells.state.adjusted(-kPad, -kPad, kPad, kPad).contains(at)) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const SegmentState state : kConfirmableStates) {
        QAction* action = menu->addAction(displayName(state));
        action->setCheckable(true);
        action->setChecked(s->state() == state);
        action->setEnabled(!s->locked());
        const SegmentRef ref = s->ref();
        const int row = index.row();
        connect(action, &QAction::triggered, this, [this, row, ref, state] {
            // The row is looked up again: the document may have changed while the menu was open.
            if (const Segment* now = segmentAt(row); now && now->ref() == ref) Q_EMIT stateRequested(*now, state);
        });
    }
    menu->popup(event->globalPos());
}

void SegmentGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    placeWidgets();
}

void SegmentGrid::updateGeometries() {
    QListView::updateGeometries();
    placeWidgets();
}

// A unit's note shows as the tooltip of its row.
bool SegmentGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Segment* s = segmentAt(indexAt(help->pos()).row());
        if (s && s->note() && !s->note()->isEmpty()) QToolTip::showText(help->globalPos(), messages::noteMarkerTooltip(*s->note()), this);
        else QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void SegmentGrid::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    placeWidgets();
}

}  // namespace lumo
