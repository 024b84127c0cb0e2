#include "ui/document_views.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "ui/design_tokens.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumo {

// ---- segments as a table ------------------------------------------------------------

SegmentTableModel::SegmentTableModel(EditorController& controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller) {
    refresh();
}

void SegmentTableModel::refresh() {
    const XliffDocument* document = m_controller.document();
    const int rows = document ? int(document->segments().size()) : 0;
    if (document != m_document || rows != m_rows) {
        beginResetModel();
        m_document = document;
        m_rows = rows;
        endResetModel();
        return;
    }
    if (rows > 0) Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount_ - 1));
}

int SegmentTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int SegmentTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant SegmentTableModel::data(const QModelIndex& index, int role) const {
    const XliffDocument* document = m_controller.document();
    if (!document || !index.isValid() || index.row() >= int(document->segments().size())) return {};
    const Segment& s = document->segments()[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (Column(index.column())) {
            case number: return messages::persianDigits(s.ordinal() + 1);
            case state: return displayName(s.state());
            // English reads left to right inside the right-to-left table.
            case source: return QString(QChar(0x2066) + s.sourceText() + QChar(0x2069));
            case target: return s.targetText();
            case reading: return s.targetText().trimmed().isEmpty() ? s.sourceText() : s.targetText();
            case columnCount_: break;
        }
    }
    if (role == Qt::ForegroundRole && index.column() == state) return stateBadgeColors(s.state()).foreground;
    if (role == Qt::BackgroundRole && index.column() == state) return stateBadgeColors(s.state()).background;
    if (role == Qt::ForegroundRole && index.column() == number) return Tokens::colors().textFaint;
    if (role == Qt::TextAlignmentRole && index.column() <= state) return int(Qt::AlignCenter);
    if (role == Qt::TextAlignmentRole && index.column() == source) return int(Qt::AlignLeft | Qt::AlignVCenter);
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
        case reading:
        case columnCount_: break;
    }
    return {};
}

SegmentListView::SegmentListView(EditorController& controller, SegmentTableModel& model, QWidget* parent)
    : QTableView(parent), m_controller(controller) {
    setModel(&model);
    setColumnHidden(SegmentTableModel::reading, true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(34);
    horizontalHeader()->setSectionResizeMode(SegmentTableModel::number, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(SegmentTableModel::state, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(SegmentTableModel::source, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(SegmentTableModel::target, QHeaderView::Stretch);
    setColumnWidth(SegmentTableModel::number, 44);
    setColumnWidth(SegmentTableModel::state, 96);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        const XliffDocument* document = m_controller.document();
        if (m_following || !document || !current.isValid()) return;
        if (current.row() < int(document->segments().size()))
            m_controller.setActiveSegment(&document->segments()[size_t(current.row())]);
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &SegmentListView::followActive);
}

void SegmentListView::followActive() {
    const Segment* active = m_controller.activeSegment();
    const XliffDocument* document = m_controller.document();
    if (!active || !document) return;
    const int row = int(active - document->segments().data());
    if (row < 0 || row >= model()->rowCount() || currentIndex().row() == row) return;
    m_following = true;
    setCurrentIndex(model()->index(row, SegmentTableModel::source));
    scrollTo(currentIndex());
    m_following = false;
}

QListView* createReadingView(SegmentTableModel& model, QWidget* parent) {
    auto* view = new QListView(parent);
    view->setModel(&model);
    view->setModelColumn(SegmentTableModel::reading);
    view->setWordWrap(true);
    view->setUniformItemSizes(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setSpacing(metrics::spaceXs);
    return view;
}

// ---- QA findings ----------------------------------------------------------------------

void QualityList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

QualityList::QualityList(EditorController& controller, QWidget* parent) : QWidget(parent), m_controller(controller) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(metrics::spaceL, metrics::spaceM, metrics::spaceL, metrics::spaceM);
    auto* row = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("muted"));
    row->addWidget(m_summary, 1);
    m_run = new QPushButton(messages::runQaAction(), this);
    m_run->setProperty("variant", QStringLiteral("outlined"));
    connect(m_run, &QPushButton::clicked, this, [this] { m_controller.runQa(); });
    row->addWidget(m_run);
    column->addLayout(row);
    m_list = new QListWidget(this);
    m_list->setWordWrap(true);
    column->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const XliffDocument* document = m_controller.document();
        const int index = item->data(Qt::UserRole).toInt();
        if (document && index >= 0 && index < int(document->segments().size()))
            m_controller.setActiveSegment(&document->segments()[size_t(index)]);
    });
    refresh();
}

void QualityList::refresh() {
    const std::optional<QaReport>& report = m_controller.qaReport();
    m_run->setEnabled(m_controller.document() && !m_controller.busy());
    if (!report) m_summary->setText(messages::qaNotRunYet());
    else if (report->isClean()) m_summary->setText(messages::qaNoIssues());
    else m_summary->setText(messages::qaSummary(report->errorCount(), report->warningCount()));
    // The findings are listed only while they can be seen.
    if (!isVisible()) return;
    m_list->clear();
    if (!report) return;
    for (const QaSegmentResult* result : report->withIssues())
        for (const QaIssue& issue : result->issues) {
            auto* item = new QListWidgetItem(messages::qaFinding(result->index + 1, issue.message), m_list);
            item->setData(Qt::UserRole, result->index);
            item->setForeground(issue.severity == QaSeverity::error ? Tokens::colors().danger
                                                                    : Tokens::colors().warning);
        }
}

}  // namespace lumo
