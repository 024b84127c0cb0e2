#include "ui/grid/filter_bar.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "ui/grid/segment_grid.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/icons.h"
#include "ui/widgets/widget_state.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace lumo {

namespace {

constexpr int kTypingPauseMs = 200;
constexpr int kControlHeight = 30;

QAction* choice(QMenu* menu, QActionGroup* group, const QString& text, int value) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setData(value);
    group->addAction(action);
    return action;
}

}  // namespace

FilterBar::FilterBar(EditorController& controller, SegmentGrid& grid, QWidget* parent)
    : QFrame(parent), m_controller(controller), m_grid(grid) {
    setObjectName(QStringLiteral("filterBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::spaceS, 4, metrics::spaceS, 4);
    row->setSpacing(4);

    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("filterState"));
    m_state->addItem(messages::filterAllStates(), int(StateFilter::any));
    m_state->addItem(messages::filterNotConfirmed(), int(StateFilter::notConfirmed));
    const std::pair<SegmentState, StateFilter> states[] = {
        {SegmentState::initial, StateFilter::initial},       {SegmentState::draft, StateFilter::draft},
        {SegmentState::translated, StateFilter::translated}, {SegmentState::reviewed, StateFilter::reviewed},
        {SegmentState::approved, StateFilter::approved}};
    for (const auto& [state, filter] : states) m_state->addItem(displayName(state), int(filter));
    row->addWidget(m_state);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("filterText"));
    m_text->setPlaceholderText(messages::filterTextPlaceholder());
    m_text->setClearButtonEnabled(true);
    row->addWidget(m_text, 1);

    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("filterMore"));
    m_more->setText(messages::filterMore());
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setAutoRaise(true);
    auto* menu = new QMenu(m_more);
    m_qaMenu = menu->addMenu(messages::filterQa());
    m_qa = new QActionGroup(this);
    QMenu* bands = menu->addMenu(messages::filterBand());
    m_band = new QActionGroup(this);
    choice(bands, m_band, messages::filterAny(), int(MatchBandFilter::any))->setChecked(true);
    choice(bands, m_band, messages::filterBandExact(), int(MatchBandFilter::exact));
    choice(bands, m_band, messages::filterBand95(), int(MatchBandFilter::from95));
    choice(bands, m_band, messages::filterBand85(), int(MatchBandFilter::from85));
    choice(bands, m_band, messages::filterBandUnfilled(), int(MatchBandFilter::unfilled));
    menu->addSeparator();
    const auto toggle = [menu](const QString& text) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        return action;
    };
    m_repetitions = toggle(messages::filterRepetitions());
    m_locked = toggle(messages::filterLocked());
    m_changed = toggle(messages::filterChanged());
    m_more->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &FilterBar::rebuildQaRules);
    rebuildQaRules();
    row->addWidget(m_more);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("muted"));
    row->addWidget(m_count);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("filterClear"));
    m_clear->setToolTip(messages::filterClear());
    m_clear->setIcon(lumoIcon(IconName::close, Tokens::colors().textMuted));
    m_clear->setAutoRaise(true);
    row->addWidget(m_clear);
    // A strip over the grid, not a form: its controls keep to one short line.
    for (QWidget* control : std::initializer_list<QWidget*>{m_state, m_text}) control->setFixedHeight(kControlHeight);

    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, &FilterBar::apply);
    connect(m_text, &QLineEdit::textChanged, m_typing, qOverload<>(&QTimer::start));
    connect(m_state, &QComboBox::currentIndexChanged, this, &FilterBar::apply);
    for (QActionGroup* group : {m_qa, m_band}) connect(group, &QActionGroup::triggered, this, &FilterBar::apply);
    for (QAction* action : {m_repetitions, m_locked, m_changed}) connect(action, &QAction::toggled, this, &FilterBar::apply);
    connect(m_clear, &QToolButton::clicked, this, &FilterBar::clear);
    apply();
}

void FilterBar::rebuildQaRules() {
    const int checked = m_qa->checkedAction() ? m_qa->checkedAction()->data().toInt() : -1;
    const QString checkedRule = m_qa->checkedAction() ? m_qa->checkedAction()->property("rule").toString() : QString();
    m_qaMenu->clear();
    for (QAction* action : m_qa->actions()) m_qa->removeAction(action);
    choice(m_qaMenu, m_qa, messages::filterAny(), int(QaFilter::any));
    choice(m_qaMenu, m_qa, messages::filterQaErrors(), int(QaFilter::errors));
    choice(m_qaMenu, m_qa, messages::filterQaWarnings(), int(QaFilter::warnings));
    // One entry per rule the last QA run found.
    QStringList rules;
    if (const auto& report = m_controller.qaReport())
        for (const QaSegmentResult& result : report->results)
            for (const QaIssue& issue : result.issues)
                if (!rules.contains(issue.code)) rules << issue.code;
    if (!rules.isEmpty()) m_qaMenu->addSeparator();
    for (const QString& rule : rules) choice(m_qaMenu, m_qa, rule, int(QaFilter::rule))->setProperty("rule", rule);
    for (QAction* action : m_qa->actions())
        if (action->data().toInt() == std::max(0, checked) && action->property("rule").toString() == checkedRule)
            action->setChecked(true);
}

SegmentFilter FilterBar::filter() const {
    SegmentFilter f;
    f.state = StateFilter(m_state->currentData().toInt());
    f.text = m_text->text();
    if (const QAction* qa = m_qa->checkedAction()) {
        f.qa = QaFilter(qa->data().toInt());
        f.qaRule = qa->property("rule").toString();
    }
    if (const QAction* band = m_band->checkedAction()) f.band = MatchBandFilter(band->data().toInt());
    f.repetitionsOnly = m_repetitions->isChecked();
    f.lockedOnly = m_locked->isChecked();
    f.changedOnly = m_changed->isChecked();
    return f;
}

void FilterBar::setFilter(const SegmentFilter& f) {
    m_setting = true;
    m_state->setCurrentIndex(std::max(0, m_state->findData(int(f.state))));
    m_text->setText(f.text);
    rebuildQaRules();
    for (QAction* action : m_qa->actions())
        if (action->data().toInt() == int(f.qa) && action->property("rule").toString() == f.qaRule) action->setChecked(true);
    for (QAction* action : m_band->actions())
        if (action->data().toInt() == int(f.band)) action->setChecked(true);
    m_repetitions->setChecked(f.repetitionsOnly);
    m_locked->setChecked(f.lockedOnly);
    m_changed->setChecked(f.changedOnly);
    m_setting = false;
    apply();
}

void FilterBar::apply() {
    if (m_setting) return;
    m_typing->stop();
    m_document = m_controller.document();
    const SegmentFilter f = filter();
    const bool narrowed = !f.isEmpty() && m_document;
    std::vector<size_t> rows = narrowed ? m_controller.filterRows(f) : std::vector<size_t>{};
    const int total = m_document ? int(m_document->segments().size()) : 0;
    m_count->setText(narrowed ? messages::nOfM(int(rows.size()), total) : QString());
    setShown(m_clear, narrowed);
    m_grid.setRows(narrowed ? std::optional(std::move(rows)) : std::nullopt);
}

void FilterBar::clear() { setFilter({}); }

void FilterBar::refresh() {
    if (m_controller.document() != m_document) apply();
}

}  // namespace lumo
