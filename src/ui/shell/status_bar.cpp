#include "ui/shell/status_bar.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/theme/icons.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/widget_state.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace lumo {

// The leading cells' scroll area: exactly as wide as its row, or, compact,
// as wide as the bar leaves it, scrolling. The row is measured when the bar
// is laid out, so its cells are measured once, styled, and not at every state.
class CellScroll final : public FittedScrollArea {
public:
    using FittedScrollArea::FittedScrollArea;
    // Called with every state; only a change of layout asks for a new one.
    void setCompact(bool compact) {
        const QSizePolicy::Policy across = compact ? QSizePolicy::Expanding : QSizePolicy::Fixed;
        if (compact == m_compact && sizePolicy().horizontalPolicy() == across) return;
        m_compact = compact;
        setSizePolicy(across, QSizePolicy::Preferred);
        updateGeometry();
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }
    QSize minimumSizeHint() const override { return m_compact ? QSize(0, sizeHint().height()) : sizeHint(); }

private:
    bool m_compact = false;
};

namespace {

QFrame* verticalLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("vdivider", true);
    line->setFixedHeight(12);
    return line;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(metrics::statusBarHeight + 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* topLine = new QFrame(this);
    topLine->setProperty("divider", true);
    outer->addWidget(topLine);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(metrics::spaceS, 0, metrics::spaceS, 0);
    bar->setSpacing(metrics::spaceS);
    outer->addLayout(bar);

    // The leading part scrolls sideways in the compact layout.
    m_scroll = new CellScroll(this);
    m_scroll->setObjectName(QStringLiteral("statusScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_row = new QWidget(m_scroll);
    m_row->setObjectName(QStringLiteral("statusBar"));
    m_scroll->setWidget(m_row);  // while empty: the scroll area measures what it is given
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::spaceS);
    m_busy = new Spinner(14, m_row);
    row->addWidget(m_busy);
    m_cellsLayout = new QHBoxLayout;
    m_cellsLayout->setSpacing(metrics::spaceS);
    row->addLayout(m_cellsLayout);
    row->addWidget(verticalLine(m_row));
    m_syncSpinner = new Spinner(14, m_row);
    row->addWidget(m_syncSpinner);
    m_sync = new QToolButton(m_row);
    m_sync->setObjectName(QStringLiteral("syncCell"));
    m_sync->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sync->setIconSize(QSize(14, 14));
    m_sync->setAutoRaise(true);
    connect(m_sync, &QToolButton::clicked, this, &StatusBar::syncPressed);
    row->addWidget(m_sync);
    m_conflicts = new QLabel(m_row);
    m_conflicts->setProperty("badge", QStringLiteral("danger"));
    row->addWidget(m_conflicts);
    row->addStretch();
    bar->addWidget(m_scroll);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("statusError"));
    m_error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_error, 1);
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("statusPath"));
    m_path->setLayoutDirection(Qt::LeftToRight);
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_path->setMaximumWidth(420);
    bar->addWidget(m_path, 1);
    setState(m_state);
}

QStringList StatusBar::infoTexts() const { return m_state.info; }

void StatusBar::refreshIcons() {
    const bool active = m_state.syncEnabled && !m_state.syncing;
    const Palette& p = Tokens::colors();
    m_sync->setIcon(lumoIcon(IconName::cloudSync, active ? p.brand : p.textFaint));
}

void StatusBar::setState(const StatusBarState& state) {
    // The page sets the state at every redraw; most leave the bar as it is.
    if (m_stateShown && state == m_state) return;
    m_stateShown = true;
    m_state = state;
    setShown(m_busy, state.busy);
    qDeleteAll(m_cells);
    m_cells.clear();
    for (int i = 0; i < state.info.size(); ++i) {
        if (i > 0) {
            m_cells << verticalLine(m_row);
            m_cellsLayout->addWidget(m_cells.back());
        }
        auto* cell = new QLabel(state.info[i], m_row);
        cell->setObjectName(QStringLiteral("statusCell"));
        m_cells << cell;
        m_cellsLayout->addWidget(cell);
    }
    setShown(m_syncSpinner, state.syncing);
    m_sync->setText(state.syncLabel);
    m_sync->setToolTip(state.syncTooltip);
    m_sync->setEnabled(state.syncEnabled && !state.syncing);
    m_sync->setProperty("active", state.syncEnabled && !state.syncing);
    repolish(m_sync);
    refreshIcons();
    setShown(m_conflicts, state.conflicts > 0);
    m_conflicts->setText(messages::persianDigits(state.conflicts));
    setShown(m_error, !state.compact);
    setShown(m_path, !state.compact);
    m_error->setToolTip(state.error.value_or(QString()));
    m_path->setToolTip(state.path.value_or(QString()));
    // Normal layout: the cells keep their width and the error fills the rest;
    // compact: the cells alone, scrolling sideways.
    m_scroll->setCompact(state.compact);
    elide();
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

void StatusBar::elide() {
    const QString error = m_state.error.value_or(QString());
    m_error->setText(m_error->fontMetrics().elidedText(error, Qt::ElideRight, m_error->width()));
    const QString path = m_state.path.value_or(QString());
    m_path->setText(m_path->fontMetrics().elidedText(path, Qt::ElideMiddle, m_path->width()));
}

}  // namespace lumo
