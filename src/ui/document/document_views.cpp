/*
 * Shows the controller's current segments as a table with number, state, source, target and
 * reading columns, reading them from the controller on every data call. refresh decides between a
 * full reset and a change signal over every cell. createReadingView lists the reading column with
 * ReadingRowDelegate, which paints each row as its number, a bar for reviewed or approved
 * segments, and the wrapped text.
 */
#include "ui/document/document_views.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "ui/theme/design_tokens.h"

#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace lumo {

// ---- segments as a table ------------------------------------------------------------

namespace {

// What the reading list shows of a segment: its translation, or its source until it has one.
QString readingText(const Segment& s) {
    // A target of only whitespace counts as no translation, so the source shows.
    QString target = s.targetText();
    return target.trimmed().isEmpty() ? s.sourceText() : target;
}

}  // namespace

SegmentTableModel::SegmentTableModel(EditorController& controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller) {
    refresh();
}

void SegmentTableModel::refresh() {
    const XliffDocument* document = m_controller.document();
    // With no open document the table has zero rows.
    const int rows = document ? int(document->segments().size()) : 0;
    // A new document or a different row count needs a reset; after one, views reread everything,
    // so nothing more is emitted.
    if (document != m_document || rows != m_rows) {
        beginResetModel();
        m_document = document;
        m_rows = rows;
        endResetModel();
        return;
    }
    // Same document and size: every cell is marked changed, since texts and states may have
    // changed; an empty table emits nothing.
    if (rows > 0) Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount_ - 1));
}

int SegmentTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int SegmentTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant SegmentTableModel::data(const QModelIndex& index, int role) const {
    const XliffDocument* document = m_controller.document();
    // Checked against the live segment count, because m_rows can lag behind until the next
    // refresh.
    if (!document || !index.isValid() || index.row() >= int(document->segments().size())) return {};
    const Segment& s = document->segments()[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (Column(index.column())) {
            // Ordinals count from zero, so the first segment shows as 1.
            case number: return messages::persianDigits(s.ordinal() + 1);
            case state: return displayName(s.state());
            // English reads left to right inside the right-to-left table.
            case source: return QString(QChar(0x2066) + s.sourceText() + QChar(0x2069));
            case target: return s.targetText();
            case reading: {
                // Each paragraph reads in its own direction: an English one keeps its
                // full stop at its end inside the right-to-left list.
                const QString text = readingText(s);
                return directionFor(text) == TextDirection::leftToRight ? QChar(0x2066) + text + QChar(0x2069) : text;
            }
            // The count enumerator is not a column; it falls through to the other roles.
            case columnCount_: break;
        }
    }
    // The state as an int for any column; the reading delegate reads it from the reading column.
    if (role == stateRole) return int(s.state());
    if (role == Qt::ForegroundRole && index.column() == state) return stateBadgeColors(s.state()).foreground;
    if (role == Qt::BackgroundRole && index.column() == state) return stateBadgeColors(s.state()).background;
    if (role == Qt::ForegroundRole && index.column() == number) return Tokens::colors().textFaint;
    // Relies on number coming before state in the column enum, so both are centred.
    if (role == Qt::TextAlignmentRole && index.column() <= state) return int(Qt::AlignCenter);
    if (role == Qt::TextAlignmentRole && index.column() == source) return int(Qt::AlignLeft | Qt::AlignVCenter);
    // Target and reading text sit on the right.
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SegmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (Column(section)) {
        case number: return messages::columnNumber();
        case state: return messages::columnState();
        case source: return messages::columnSource();
        case target: return messages::columnTarget();
        // The reading column has no header text.
        case reading:
        case columnCount_: break;
    }
    return {};
}

namespace {

constexpr int kNumberWidth = 40;
constexpr int kBarWidth = 3;

// Paints a reading row: number, reviewed bar, text; never a focus box.
class ReadingRowDelegate : public QStyledItemDelegate {
public:
    explicit ReadingRowDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Palette& p = Tokens::colors();
        // The parts are mirrored by the item's layout direction.
        const Parts parts = partsOf(option.rect, option.direction);
        painter->save();
        QFont small = option.font;
        small.setPointSize(metrics::fontSmall);
        painter->setFont(small);
        painter->setPen(p.textFaint);
        painter->drawText(parts.number, Qt::AlignHCenter | Qt::AlignTop,
                          index.sibling(index.row(), SegmentTableModel::number).data().toString());
        const auto state = SegmentState(index.data(SegmentTableModel::stateRole).toInt());
        // Other states paint no bar and leave its gap empty.
        if (state == SegmentState::reviewed || state == SegmentState::approved) painter->fillRect(parts.bar, p.brand);
        painter->setFont(option.font);
        painter->setPen(p.text);
        // AlignAbsolute keeps the text on the right side whatever the layout direction.
        painter->drawText(parts.text, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextWordWrap,
                          index.data().toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Rows take the list's whole width, whatever rectangle the list asks about.
        const int width = std::max(1, m_view->viewport()->width());
        // The 10000 px height only gives room; only the widths are used.
        const Parts parts = partsOf(QRect(0, 0, width, 10000), option.direction);
        const QRect text = QFontMetrics(option.font).boundingRect(
            QRect(0, 0, parts.text.width(), 10000), Qt::AlignRight | Qt::TextWordWrap, index.data().toString());
        // The wrapped text's height plus the same vertical padding partsOf takes off.
        return {width, text.height() + 2 * metrics::spaceXs};
    }

private:
    struct Parts {
        QRect number, bar, text;
    };
    QListView* m_view;
    // In reading order: the number, the bar, then the text, mirrored right to left.
    static Parts partsOf(const QRect& rect, Qt::LayoutDirection direction) {
        // For a 500 px row starting at 0: number 0..39, bar 40..42, text from 43 + spaceS, 457 - 2
        // * spaceS wide, ending spaceS short of the right edge.
        const QRect inner = rect.adjusted(0, metrics::spaceXs, 0, -metrics::spaceXs);
        const QRect number(inner.left(), inner.top(), kNumberWidth, inner.height());
        const QRect bar(number.right() + 1, inner.top(), kBarWidth, inner.height());
        const QRect text(bar.right() + 1 + metrics::spaceS, inner.top(),
                         inner.right() - bar.right() - metrics::spaceS * 2, inner.height());
        // visualRect mirrors each part within the row, so right to left the number sits at the
        // right edge.
        return {QStyle::visualRect(direction, rect, number), QStyle::visualRect(direction, rect, bar),
                QStyle::visualRect(direction, rect, text)};
    }
};

}  // namespace

QListView* createReadingView(SegmentTableModel& model, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setObjectName(QStringLiteral("readingView"));
    view->setModel(&model);
    // The list shows the reading column.
    view->setModelColumn(SegmentTableModel::reading);
    view->setWordWrap(true);
    // Rows wrap to different heights, so sizes cannot be uniform.
    view->setUniformItemSizes(false);
    // Adjust lays the rows out again when the list is resized, so the wrapped heights follow the
    // new width.
    view->setResizeMode(QListView::Adjust);
    // A reading list: no selection and no keyboard focus.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setItemDelegate(new ReadingRowDelegate(view));
    return view;
}

}  // namespace lumo
