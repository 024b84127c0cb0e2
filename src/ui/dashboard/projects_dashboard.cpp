#include "ui/dashboard/projects_dashboard.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/icons.h"

#include <QAction>
#include <QBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QToolTip>

namespace lumo {

// ---- model ----------------------------------------------------------------------

void ProjectListModel::setProjects(std::vector<ProjectSummary> projects) {
    beginResetModel();
    m_projects = std::move(projects);
    endResetModel();
}

int ProjectListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ProjectSummary& p = m_projects[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return p.name;
        case IdRole: return p.id;
        default: return {};
    }
}

// ---- card delegate ----------------------------------------------------------------

ProjectCardDelegate::ProjectCardDelegate(const ProjectListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_cardSize(metrics::cardWidth, metrics::cardHeight) {}

const ProjectSummary& ProjectCardDelegate::summaryOf(const QModelIndex& index) const {
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(index.model());
    return m_model.project(proxy ? proxy->mapToSource(index).row() : index.row());
}

CardGeometry ProjectCardDelegate::geometry(const QRect& cell, Qt::LayoutDirection direction) const {
    CardGeometry g;
    const int gap = metrics::cardGap / 2;
    g.card = QRect(cell.topLeft() + QPoint(gap, gap), m_cardSize);
    const int pad = metrics::spaceL;
    const QRect inner = g.card.adjusted(pad, pad - 4, -pad, -pad + 4);
    // Places a box `lead` pixels from the leading edge (the right, right to left).
    const auto at = [&](int lead, int top, int width, int height) {
        const int x = direction == Qt::RightToLeft ? inner.right() - lead - width + 1 : inner.left() + lead;
        return QRect(x, top, width, height);
    };
    const int w = inner.width();
    int y = inner.top();
    g.remove = at(w - 32, y, 32, 32);
    g.name = at(0, y, w - 40, 32);
    y += 32;
    g.file = at(0, y, w, 22);
    y += 28;
    g.chips = at(0, y, w, 24);
    g.progress = at(0, inner.bottom() - 44, w, 4);
    g.open = at(w - 72, inner.bottom() - 32, 72, 32);
    g.progressText = at(0, inner.bottom() - 32, w - 80, 32);
    return g;
}

QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return m_cardSize + QSize(metrics::cardGap, metrics::cardGap);
}

void ProjectCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const ProjectSummary& p = summaryOf(index);
    const Palette& c = Tokens::colors();
    const CardGeometry g = geometry(option.rect, option.direction);
    const bool rtl = option.direction == Qt::RightToLeft;
    // Absolute: the painter of a right-to-left view would mirror a plain AlignRight back to the left.
    const Qt::Alignment leading = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->setPen(QPen(focused ? c.brand : c.line, 1));
    painter->setBrush(c.surface);
    painter->drawRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radiusCard,
                             metrics::radiusCard);

    QFont bold = option.font;
    bold.setBold(true);
    bold.setPointSize(metrics::fontBody + 1);
    painter->setFont(bold);
    painter->setPen(c.text);
    painter->drawText(g.name, leading, QFontMetrics(bold).elidedText(p.name, Qt::ElideRight, g.name.width()));
    painter->drawPixmap(g.remove.adjusted(7, 7, -7, -7),
                        iconPixmap(IconName::trash, c.textMuted, 18, painter->device()->devicePixelRatioF()));

    QFont small = option.font;
    small.setPointSize(metrics::fontSmall);
    painter->setFont(small);
    painter->setPen(c.textFaint);
    // File names read left to right whatever the page's direction.
    const QString file = QFontMetrics(small).elidedText(p.fileName, Qt::ElideMiddle, g.file.width());
    painter->drawText(g.file, leading, file);

    // Language chips: source, arrow, target.
    const QString codes[2] = {p.sourceLang.toUpper(), p.targetLang.value_or(QStringLiteral("fa")).toUpper()};
    const QFontMetrics fm(small);
    int lead = 0;
    for (int i = 0; i < 2; ++i) {
        const int width = fm.horizontalAdvance(codes[i]) + 16;
        const int x = rtl ? g.chips.right() - lead - width + 1 : g.chips.left() + lead;
        const QRect chip(x, g.chips.top(), width, g.chips.height() - 2);
        painter->setPen(c.line);
        painter->setBrush(c.surfaceMuted);
        painter->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter->setPen(c.textMuted);
        painter->drawText(chip, Qt::AlignCenter, codes[i]);
        lead += width + 4;
        if (i == 0) {
            const int ax = rtl ? g.chips.right() - lead - 16 + 1 : g.chips.left() + lead;
            painter->drawPixmap(QRect(ax, g.chips.top() + 3, 16, 16),
                                iconPixmap(IconName::arrow, c.textFaint, 16, painter->device()->devicePixelRatioF())
                                    .transformed(rtl ? QTransform() : QTransform().scale(-1, 1)));
            lead += 20;
        }
    }

    // Progress: translated over segments, 0 segments counting as 1.
    const double share = qBound(0.0, double(p.translatedCount) / double(qMax(1, p.segmentCount)), 1.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c.surfaceMuted);
    painter->drawRoundedRect(g.progress, 2, 2);
    if (share > 0) {
        QRect done = g.progress;
        const int width = int(g.progress.width() * share);
        if (rtl) done.setLeft(g.progress.right() - width + 1);
        else done.setWidth(width);
        painter->setBrush(c.brand);
        painter->drawRoundedRect(done, 2, 2);
    }
    painter->setPen(c.textMuted);
    painter->drawText(g.progressText, leading, messages::progressOf(p.translatedCount, p.segmentCount));
    QFont button = option.font;
    button.setBold(true);
    painter->setFont(button);
    painter->setPen(c.brand);
    painter->drawText(g.open, Qt::AlignCenter, messages::continueProject());
    painter->restore();
}

bool ProjectCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const ProjectSummary& p = summaryOf(index);
    const CardGeometry g = geometry(option.rect, option.direction);
    const QPoint at = mouse->position().toPoint();
    if (g.remove.contains(at)) {
        Q_EMIT deleteRequested(p.id, p.name);
        return true;
    }
    if (g.open.contains(at)) {
        Q_EMIT openRequested(p.id);
        return true;
    }
    return false;
}

bool ProjectCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    const CardGeometry g = geometry(option.rect, option.direction);
    if (event->type() == QEvent::ToolTip && g.remove.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), messages::deleteProjectTooltip(), view);
        return true;
    }
    if (event->type() == QEvent::ToolTip && g.file.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), summaryOf(index).fileName, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- dashboard ---------------------------------------------------------------------

ProjectsDashboard::ProjectsDashboard(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(metrics::spaceXl, metrics::spaceXl, metrics::spaceXl, 0);
    column->setSpacing(metrics::spaceL);

    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header->setSpacing(metrics::spaceM);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(messages::dashboardTitle(), this);
    title->setObjectName(QStringLiteral("dashTitle"));
    auto* subtitle = new QLabel(messages::dashboardSubtitle(), this);
    subtitle->setObjectName(QStringLiteral("muted"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    m_header->addLayout(titles, 1);
    m_actions = new QBoxLayout(QBoxLayout::LeftToRight);
    m_actions->setSpacing(metrics::spaceS);
    m_sample = new QPushButton(messages::sampleFile(), this);
    m_sample->setProperty("variant", QStringLiteral("text"));
    m_package = new QPushButton(messages::openLumoPackage(), this);
    m_package->setProperty("variant", QStringLiteral("outlined"));
    m_new = new QPushButton(messages::newProject(), this);
    m_new->setProperty("variant", QStringLiteral("filled"));
    for (QPushButton* b : {m_sample, m_package, m_new}) m_actions->addWidget(b);
    m_header->addLayout(m_actions);
    column->addLayout(m_header);
    connect(m_sample, &QPushButton::clicked, this, &ProjectsDashboard::openSample);
    connect(m_package, &QPushButton::clicked, this, &ProjectsDashboard::openPackage);
    connect(m_new, &QPushButton::clicked, this, &ProjectsDashboard::newProject);

    m_filter = new QLineEdit(this);
    m_filter->setProperty("dense", true);
    m_filter->setPlaceholderText(messages::filterProjects());
    m_filter->setMaximumWidth(360);
    column->addWidget(m_filter);
    // The filter's clear button draws Lumo's own icon (the style's one is
    // looked up in the desktop's icon theme, on disk, at start).
    m_clearFilter = m_filter->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clearFilter->setVisible(false);
    connect(m_clearFilter, &QAction::triggered, m_filter, &QLineEdit::clear);

    m_model = new ProjectListModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_delegate = new ProjectCardDelegate(*m_model, this);
    connect(m_delegate, &ProjectCardDelegate::openRequested, this, &ProjectsDashboard::openProject);
    connect(m_delegate, &ProjectCardDelegate::deleteRequested, this, &ProjectsDashboard::deleteProject);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearFilter->setVisible(!text.isEmpty());
        m_proxy->setFilterFixedString(text.trimmed());
        showBody();
    });

    m_body = new QStackedWidget(this);
    m_cards = new QListView(m_body);
    m_cards->setObjectName(QStringLiteral("dashboardCards"));
    m_cards->setModel(m_proxy);
    m_cards->setItemDelegate(m_delegate);
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setFlow(QListView::LeftToRight);
    m_cards->setWrapping(true);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setMovement(QListView::Static);
    m_cards->setUniformItemSizes(true);
    m_cards->setSelectionMode(QAbstractItemView::SingleSelection);
    m_cards->setFrameShape(QFrame::NoFrame);
    m_cards->setMouseTracking(true);
    m_cards->installEventFilter(this);
    connect(m_cards, &QListView::activated, this,
            [this](const QModelIndex& index) { Q_EMIT openProject(index.data(ProjectListModel::IdRole).toString()); });
    m_noMatch = new QLabel(messages::noProjectMatches(), m_body);
    m_noMatch->setObjectName(QStringLiteral("emptyText"));
    m_noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The line shows until the body is chosen: the cards, hidden until then,
    // are laid out once, for the list they show.
    m_body->addWidget(m_noMatch);
    m_body->addWidget(m_cards);
    column->addWidget(m_body, 1);
    setAvailableWidth(1200);
}

QWidget* ProjectsDashboard::emptyState() {
    if (m_empty) return m_empty;
    auto* empty = new QWidget(m_body);
    auto* column = new QVBoxLayout(empty);
    column->addStretch();
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptyIcon);
    auto* text = new QLabel(messages::noProjectsYet(), empty);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* create = new QPushButton(messages::newProject(), empty);
    create->setProperty("variant", QStringLiteral("filled"));
    auto* open = new QPushButton(messages::openLumoPackage(), empty);
    open->setProperty("variant", QStringLiteral("outlined"));
    connect(create, &QPushButton::clicked, this, &ProjectsDashboard::newProject);
    connect(open, &QPushButton::clicked, this, &ProjectsDashboard::openPackage);
    row->addWidget(create);
    row->addWidget(open);
    row->addStretch();
    column->addLayout(row);
    column->addStretch(2);
    m_empty = empty;
    m_body->addWidget(m_empty);
    refreshIcons();
    return m_empty;
}

void ProjectsDashboard::setProjects(std::vector<ProjectSummary> projects) {
    // The same list again keeps the cards, the scroll position and the focus.
    if (projects == m_model->projects()) return;
    const QString current = m_cards->currentIndex().data(ProjectListModel::IdRole).toString();
    m_model->setProjects(std::move(projects));
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        if (m_proxy->index(row, 0).data(ProjectListModel::IdRole).toString() == current)
            m_cards->setCurrentIndex(m_proxy->index(row, 0));
    showBody();
}

int ProjectsDashboard::visibleProjectCount() const { return m_proxy->rowCount(); }

void ProjectsDashboard::showBody() {
    m_bodyChosen = isVisible();
    if (!m_bodyChosen) return;
    const bool none = m_model->rowCount() == 0;
    m_filter->setVisible(!none);
    m_body->setCurrentWidget(none ? emptyState() : m_proxy->rowCount() == 0 ? static_cast<QWidget*>(m_noMatch) : m_cards);
}

void ProjectsDashboard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_bodyChosen) showBody();
}

void ProjectsDashboard::setAvailableWidth(int width) {
    m_stacked = width < metrics::stackedDashboardBelow;
    m_header->setDirection(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_actions->setDirection(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_sample->setVisible(!m_stacked);
    for (QPushButton* b : {m_package, m_new})
        b->setSizePolicy(m_stacked ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_filter->setMaximumWidth(m_stacked ? QWIDGETSIZE_MAX : 360);
    // Cards keep their size while they fit; narrower pages get narrower cards.
    const int room = qMax(200, width - 2 * metrics::spaceXl - metrics::cardGap - 12);
    const QSize card = m_stacked ? QSize(qMin(metrics::cardWidthNarrow, room), metrics::cardHeightNarrow)
                                 : QSize(qMin(metrics::cardWidth, room), metrics::cardHeight);
    m_delegate->setCardSize(card);
    m_cards->setGridSize(card + QSize(metrics::cardGap, metrics::cardGap));
    m_cards->doItemsLayout();
}

void ProjectsDashboard::refreshIcons() {
    if (m_emptyIcon)
        m_emptyIcon->setPixmap(iconPixmap(IconName::folder, Tokens::colors().textFaint, 56, devicePixelRatioF()));
    m_clearFilter->setIcon(lumoIcon(IconName::close, Tokens::colors().textMuted));
    m_cards->viewport()->update();
}

bool ProjectsDashboard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_cards && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_cards->currentIndex();
        if (key->key() == Qt::Key_Delete && current.isValid()) {
            Q_EMIT deleteProject(current.data(ProjectListModel::IdRole).toString(), current.data().toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumo
