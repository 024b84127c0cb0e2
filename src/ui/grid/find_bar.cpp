#include "ui/grid/find_bar.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "ui/grid/segment_grid.h"
#include "ui/theme/icons.h"
#include "ui/theme/design_tokens.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumo {

namespace {

QToolButton* toolButton(QWidget* parent, const QString& text, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

FindBar::FindBar(EditorController& controller, SegmentGrid& grid, QWidget* parent)
    : QFrame(parent), m_controller(controller), m_grid(grid) {
    setObjectName(QStringLiteral("findBar"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(metrics::spaceS, 4, metrics::spaceS, 4);
    rows->setSpacing(4);

    auto* findRow = new QHBoxLayout;
    findRow->setSpacing(4);
    m_pattern = new QLineEdit(this);
    m_pattern->setObjectName(QStringLiteral("findPattern"));
    m_pattern->setPlaceholderText(messages::findPlaceholder());
    m_pattern->setClearButtonEnabled(true);
    findRow->addWidget(m_pattern, 1);
    m_in = new QComboBox(this);
    m_in->setObjectName(QStringLiteral("findIn"));
    m_in->addItem(messages::findInBoth(), int(SearchField::both));
    m_in->addItem(messages::findInSource(), int(SearchField::source));
    m_in->addItem(messages::findInTarget(), int(SearchField::target));
    findRow->addWidget(m_in);
    m_optionsButton = toolButton(this, messages::findOptions(), messages::findOptions());
    m_optionsButton->setObjectName(QStringLiteral("findOptions"));
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_optionsButton);
    const auto option = [menu](const QString& text, bool on) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(on);
        return action;
    };
    m_persianAware = option(messages::findPersianAware(), true);
    m_matchCase = option(messages::findMatchCase(), false);
    m_wholeWord = option(messages::findWholeWord(), false);
    m_regex = option(messages::findRegex(), false);
    m_optionsButton->setMenu(menu);
    findRow->addWidget(m_optionsButton);
    auto* previous = toolButton(this, QStringLiteral("▲"), messages::findPrevious());
    previous->setObjectName(QStringLiteral("findPrevious"));
    auto* next = toolButton(this, QStringLiteral("▼"), messages::findNext());
    next->setObjectName(QStringLiteral("findNext"));
    findRow->addWidget(previous);
    findRow->addWidget(next);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("muted"));
    m_count->setMinimumWidth(64);
    findRow->addWidget(m_count);
    auto* closeButton = toolButton(this, QString(), messages::closeFind());
    closeButton->setIcon(lumoIcon(IconName::close, Tokens::colors().textMuted));
    findRow->addWidget(closeButton);
    rows->addLayout(findRow);

    m_replaceRow = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(4);
    m_replacement = new QLineEdit(m_replaceRow);
    m_replacement->setObjectName(QStringLiteral("replacement"));
    m_replacement->setPlaceholderText(messages::replacePlaceholder());
    replaceRow->addWidget(m_replacement, 1);
    auto* replace = new QPushButton(messages::replaceOne(), m_replaceRow);
    replace->setObjectName(QStringLiteral("replaceOne"));
    replace->setProperty("variant", QStringLiteral("outlined"));
    auto* replaceAllButton = new QPushButton(messages::replaceEvery(), m_replaceRow);
    replaceAllButton->setObjectName(QStringLiteral("replaceAll"));
    replaceAllButton->setProperty("variant", QStringLiteral("outlined"));
    replaceRow->addWidget(replace);
    replaceRow->addWidget(replaceAllButton);
    rows->addWidget(m_replaceRow);
    for (QWidget* control : std::initializer_list<QWidget*>{m_pattern, m_in, m_replacement}) control->setFixedHeight(30);
    hide();

    connect(m_pattern, &QLineEdit::textChanged, this, &FindBar::search);
    connect(m_in, &QComboBox::currentIndexChanged, this, &FindBar::search);
    for (QAction* action : {m_persianAware, m_matchCase, m_wholeWord, m_regex})
        connect(action, &QAction::toggled, this, &FindBar::search);
    connect(m_pattern, &QLineEdit::returnPressed, this, [this] { step(+1); });
    connect(m_replacement, &QLineEdit::returnPressed, this, &FindBar::replaceCurrent);
    connect(previous, &QToolButton::clicked, this, [this] { step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { step(+1); });
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    connect(replace, &QPushButton::clicked, this, &FindBar::replaceCurrent);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(&m_controller, &EditorController::segmentsChanged, this, [this] {
        if (isVisible()) refreshHits();
    });
}

FindOptions FindBar::options() const {
    return {m_matchCase->isChecked(), m_wholeWord->isChecked(), m_regex->isChecked(), m_persianAware->isChecked()};
}

SearchField FindBar::searchIn() const { return SearchField(m_in->currentData().toInt()); }

void FindBar::open(bool withReplace) {
    QString selected;
    if (m_grid.editor()->field()->hasFocus()) selected = chipText(m_grid.editor()->field()->textCursor());
    else if (m_grid.sourceCell()->hasFocus()) selected = m_grid.sourceCell()->selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) m_pattern->setText(selected);
    m_replaceRow->setVisible(withReplace);
    show();
    m_pattern->setFocus(Qt::ShortcutFocusReason);
    m_pattern->selectAll();
    search();
}

void FindBar::close() {
    hide();
    m_grid.setSearch(nullptr, SearchField::both);
    m_grid.editor()->field()->setFocus(Qt::OtherFocusReason);
}

void FindBar::search() {
    m_finder = m_pattern->text().isEmpty() ? nullptr : std::make_shared<TextFinder>(m_pattern->text(), options());
    m_current = -1;
    refreshHits();
    m_grid.setSearch(m_finder && m_finder->finds() ? m_finder : nullptr, searchIn());
}

void FindBar::refreshHits() {
    const std::optional<SegmentHit> was =
        m_current >= 0 && size_t(m_current) < m_hits.size() ? std::optional(m_hits[size_t(m_current)]) : std::nullopt;
    m_hits = m_finder ? m_controller.find(*m_finder, searchIn()) : std::vector<SegmentHit>{};
    m_current = -1;
    if (was) {
        const auto found = std::find(m_hits.begin(), m_hits.end(), *was);
        if (found != m_hits.end()) m_current = int(found - m_hits.begin());
    }
    showCount();
}

void FindBar::showCount() {
    if (m_finder && m_finder->error()) {
        m_count->setText(messages::findPatternBroken());
        m_count->setToolTip(*m_finder->error());
        return;
    }
    m_count->setToolTip({});
    if (!m_finder) m_count->clear();
    else if (m_hits.empty()) m_count->setText(messages::findNothing());
    else m_count->setText(messages::nOfM(m_current >= 0 ? m_current + 1 : 0, int(m_hits.size())));
}

void FindBar::step(int step) {
    if (m_hits.empty()) return;
    int index = 0;
    if (m_current >= 0) {
        index = (m_current + step + int(m_hits.size())) % int(m_hits.size());
    } else {
        // The first hit after the active segment going forward, the last before it going back.
        const Segment* active = m_controller.activeSegment();
        const size_t at = active ? size_t(active - m_controller.document()->segments().data()) : 0;
        if (step > 0) {
            const auto found = std::find_if(m_hits.begin(), m_hits.end(), [at](const SegmentHit& h) { return h.index >= at; });
            index = found == m_hits.end() ? 0 : int(found - m_hits.begin());
        } else {
            const auto found = std::find_if(m_hits.rbegin(), m_hits.rend(), [at](const SegmentHit& h) { return h.index <= at; });
            index = found == m_hits.rend() ? int(m_hits.size()) - 1 : int(m_hits.rend() - found) - 1;
        }
    }
    goTo(index);
}

void FindBar::goTo(int index) {
    m_current = index;
    const SegmentHit& hit = m_hits[size_t(index)];
    m_grid.commitEdits();
    const XliffDocument* document = m_controller.document();
    if (!document || hit.index >= document->segments().size()) return;
    m_controller.setActiveSegment(&document->segments()[hit.index]);
    m_grid.followActive();
    // The hit selected where the translator will act on it.
    QTextCursor cursor;
    if (hit.field == SearchField::target) cursor = m_grid.editor()->field()->textCursor();
    else cursor = m_grid.sourceCell()->textCursor();
    cursor.setPosition(int(hit.hit.start));
    cursor.setPosition(int(hit.hit.start + hit.hit.length), QTextCursor::KeepAnchor);
    if (hit.field == SearchField::target) m_grid.editor()->field()->setTextCursor(cursor);
    else m_grid.sourceCell()->setTextCursor(cursor);
    showCount();
}

void FindBar::replaceCurrent() {
    if (!m_finder || m_hits.empty()) return;
    m_grid.commitEdits();
    refreshHits();
    if (m_current < 0 || m_hits[size_t(m_current)].field != SearchField::target) {
        // Nothing chosen yet (or a source hit): the first press goes to a target hit.
        const auto next = std::find_if(m_hits.begin() + std::max(0, m_current), m_hits.end(),
                                       [](const SegmentHit& h) { return h.field == SearchField::target; });
        if (next != m_hits.end()) goTo(int(next - m_hits.begin()));
        return;
    }
    const SegmentHit hit = m_hits[size_t(m_current)];
    if (const std::optional<QString> refusal = m_controller.replaceHit(hit, *m_finder, m_replacement->text())) {
        Q_EMIT notice(*refusal);
        return;
    }
    refreshHits();
    // On to the next target hit after the one replaced.
    const auto next = std::find_if(m_hits.begin(), m_hits.end(), [&](const SegmentHit& h) {
        return h.field == SearchField::target && (h.index > hit.index || (h.index == hit.index && h.hit.start >= hit.hit.start));
    });
    if (next != m_hits.end()) goTo(int(next - m_hits.begin()));
    else showCount();
}

void FindBar::replaceAll() {
    if (!m_finder || !m_finder->finds()) return;
    m_grid.commitEdits();
    const ReplaceReport report = m_controller.replaceAll(*m_finder, m_replacement->text());
    Q_EMIT notice(messages::replacedEverywhere(report.replaced, report.segments, int(report.skipped.size())));
    refreshHits();
}

}  // namespace lumo
