/*
 * Builds the translation-memory side panel and the score badge used on its match cards. The
 * constructor lays out a header with the pair count, a thin search bar, an error line, a hint for
 * when no segment is active, and the content: the active source, a scrolling list of match cards
 * and the memory commands. Each time the page emits refreshed, refresh redraws the panel from the
 * controller and replaces every card. insertMatch, whether from a card's button or from Ctrl+1 to
 * Ctrl+9, reads the controller's matches by position at the moment it runs. Import, align and
 * pretranslate are coroutines that check the panel still exists after their await before showing a
 * notice.
 */
#include "ui/document/tm_panel.h"

#include "app/editor_controller.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/editor_page.h"
#include "ui/theme/icons.h"
#include "ui/shell/notice.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace lumo {

namespace {

constexpr int kCardGap = 6;
// Nine shortcuts, Ctrl+1 to Ctrl+9, reach match indices 0 to 8.
constexpr int kShortcutMatches = 9;

// Returns true if any character lies in the Unicode Arabic block, U+0600 to U+06FF, which also
// holds the Persian letters. Characters in the supplement blocks do not count.
bool hasArabicScript(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) return true;
    return false;
}

QString badgeStyle(const QColor& foreground, const QColor& background) {
    return QStringLiteral("color:%1;background:%2;border-radius:%3px;padding:1px 8px;")
        .arg(foreground.name(), background.name())
        .arg(metrics::radiusChip);
}

}  // namespace

MatchBadge matchBadge(double score) {
    const MatchBand band = matchBand(score);
    const BadgeColors colours = matchBadgeColors(band);
    const QString text = band == MatchBand::exact ? messages::tmExact() : messages::tmPercent(std::lround(score * 100));
    return {text, colours.foreground, colours.background};
}

TmPanel::TmPanel(EditorPage& page, QWidget* parent)
    : QFrame(parent), m_page(page), m_controller(page.controller()) {
    setObjectName(QStringLiteral("tmPanel"));
    setFixedWidth(metrics::tmPanelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(metrics::spaceM, metrics::spaceM, metrics::spaceM, metrics::spaceM);
    column->setSpacing(metrics::spaceS);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::memory, Tokens::colors().brand, 18, devicePixelRatioF()));
    header->addWidget(icon);
    auto* title = new QLabel(messages::tmTitle(), this);
    title->setObjectName(QStringLiteral("sectionTitle"));
    header->addWidget(title, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("tmCount"));
    header->addWidget(m_count);
    column->addLayout(header);

    // An indeterminate, text-free bar 3 pixels high, shown only while the controller is searching.
    m_searching = new QProgressBar(this);
    m_searching->setRange(0, 0);
    m_searching->setTextVisible(false);
    m_searching->setFixedHeight(3);
    column->addWidget(m_searching);
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_hint = new QLabel(messages::tmHint(), this);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setObjectName(QStringLiteral("muted"));
    // The hint and the content both have stretch 1, but refresh shows only one of them at a time.
    column->addWidget(m_hint, 1);

    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(metrics::spaceS);
    m_source = new QLabel(m_content);
    m_source->setObjectName(QStringLiteral("tmSource"));
    m_source->setWordWrap(true);
    content->addWidget(m_source);
    auto* scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardHolder = new QWidget(scroll);
    m_cardList = new QVBoxLayout(m_cardHolder);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    m_cardList->setSpacing(kCardGap);
    // m_empty stays in the card list, and cards are inserted ahead of it by index, so it always
    // sits after the last card.
    m_empty = new QLabel(m_cardHolder);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("muted"));
    m_cardList->addWidget(m_empty);
    m_cardList->addStretch(1);
    scroll->setWidget(m_cardHolder);
    content->addWidget(scroll, 1);

    // Makes an outlined button inside the content that calls handler when clicked.
    const auto command = [this, content](const QString& text, auto handler) {
        auto* button = new QPushButton(text, m_content);
        button->setProperty("variant", QStringLiteral("outlined"));
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    content->addWidget(command(messages::tmAddPair(), [this] { addPair(); }));
    auto* tmx = new QHBoxLayout;
    tmx->addWidget(command(messages::tmImportTmx(), [this] { importTmx(); }));
    tmx->addWidget(command(messages::tmExportTmx(), [this] { exportTmx(); }));
    content->addLayout(tmx);
    content->addWidget(command(messages::tmAlign(), [this] { align(); }));
    content->addWidget(command(messages::tmPretranslate(), [this] { pretranslate(); }));
    content->addWidget(command(messages::tmReport(), [this] { saveReport(); }));
    column->addWidget(m_content, 1);

    // Ctrl+1…9 reach the matches from anywhere in the window, the target field included.
    for (int n = 0; n < kShortcutMatches; ++n) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + n)));
        // WindowShortcut lets the keys fire wherever the focus is in this window. Each action
        // calls insertMatch with its own n, so Ctrl+1 gives 0.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, n] { insertMatch(n); });
        m_page.addAction(action);
    }
    connect(&m_page, &EditorPage::refreshed, this, &TmPanel::refresh);
    refresh();
}

void TmPanel::refresh() {
    const Palette& p = Tokens::colors();
    m_count->setText(messages::tmPairs(m_controller.tmEntryCount()));
    // The badge style is set again on every refresh, so it follows the current palette.
    m_count->setStyleSheet(badgeStyle(p.brandDeep, p.brandSoft));
    m_searching->setVisible(m_controller.tmSearching());
    const std::optional<QString>& error = m_controller.tmError();
    m_error->setVisible(error.has_value());
    // With no error, the label is both hidden and emptied.
    m_error->setText(error.value_or(QString()));
    m_error->setStyleSheet(QStringLiteral("color:%1;").arg(p.danger.name()));

    const Segment* active = m_controller.activeSegment();
    m_hint->setVisible(!active);
    m_content->setVisible(active);
    // With no active segment the method stops here, so the old cards stay in the hidden content
    // until a segment is active again.
    if (!active) return;
    const QString source = active->sourceText();
    m_source->setText(source);
    // A source with Arabic-script letters is laid out right to left and right-aligned; any other
    // source is laid out left to right.
    m_source->setLayoutDirection(hasArabicScript(source) ? Qt::RightToLeft : Qt::LeftToRight);
    m_source->setAlignment(hasArabicScript(source) ? Qt::AlignRight : Qt::AlignLeft);
    // The source is capped at three lines plus 2 pixels, so a long source cannot crowd out the
    // matches.
    m_source->setMaximumHeight(3 * m_source->fontMetrics().lineSpacing() + 2);

    for (QFrame* card : cards()) {
        m_cardList->removeWidget(card);
        // The card is marked dropped so cards() skips it, because findChildren still returns it
        // until deleteLater runs.
        card->setProperty("dropped", true);
        card->hide();  // out of sight now, not when the event loop gets to deleting it
        card->deleteLater();
    }
    const std::vector<TmMatch>& matches = m_controller.tmMatches();
    for (size_t i = 0; i < matches.size(); ++i)
        m_cardList->insertWidget(int(i), buildCard(matches[i], int(i)));
    m_empty->setVisible(matches.empty());
    // The label shows only when there are no matches. It says searching while a search runs and no
    // match otherwise.
    m_empty->setText(m_controller.tmSearching() ? messages::tmSearching() : messages::tmNoMatch());
}

QList<QFrame*> TmPanel::cards() const {
    QList<QFrame*> found;
    // Only direct children named matchCard count, minus those marked dropped, so cards waiting for
    // deletion are never included.
    for (QFrame* card : m_cardHolder->findChildren<QFrame*>(QStringLiteral("matchCard"), Qt::FindDirectChildrenOnly))
        if (!card->property("dropped").toBool()) found.append(card);
    return found;
}

QFrame* TmPanel::buildCard(const TmMatch& match, int n) {
    const Palette& p = Tokens::colors();
    auto* card = new QFrame(m_cardHolder);
    card->setObjectName(QStringLiteral("matchCard"));
    // QLabel derives from QFrame, so a bare QFrame rule would also border the labels inside the
    // card. The id selector limits the rule to the card itself.
    card->setStyleSheet(QStringLiteral("QFrame#matchCard{border:1px solid %1;border-radius:%2px;background:%3;}")
                            .arg(p.line.name())
                            .arg(metrics::radiusCard)
                            .arg(p.surface.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(metrics::spaceS, metrics::spaceS, metrics::spaceS, metrics::spaceS);
    column->setSpacing(metrics::spaceXs);
    auto* top = new QHBoxLayout;
    const MatchBadge badge = matchBadge(match.score);
    auto* badgeLabel = new QLabel(badge.text, card);
    badgeLabel->setObjectName(QStringLiteral("matchBadge"));
    badgeLabel->setStyleSheet(badgeStyle(badge.foreground, badge.background));
    top->addWidget(badgeLabel);
    top->addStretch(1);
    auto* insert = new QPushButton(messages::tmInsert(), card);
    insert->setObjectName(QStringLiteral("matchInsert"));
    insert->setProperty("variant", QStringLiteral("outlined"));
    // The button keeps the index n, not the match, so a click inserts whatever match is at n at
    // that moment.
    connect(insert, &QPushButton::clicked, this, [this, n] { insertMatch(n); });
    top->addWidget(insert);
    column->addLayout(top);
    auto* source = new QLabel(card);
    source->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps left meaning left even under a right-to-left layout.
    source->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    source->setObjectName(QStringLiteral("muted"));
    // The elision width is derived from the panel's fixed width minus four medium spaces; it is
    // not measured from the label.
    const int width = metrics::tmPanelWidth - 4 * metrics::spaceM;
    source->setText(source->fontMetrics().elidedText(match.entry.sourceText, Qt::ElideRight, width));
    column->addWidget(source);
    auto* target = new QLabel(match.entry.targetText, card);
    target->setWordWrap(true);
    // The target wraps but is capped at three lines plus 2 pixels.
    target->setMaximumHeight(3 * target->fontMetrics().lineSpacing() + 2);
    column->addWidget(target);
    return card;
}

void TmPanel::insertMatch(int n) {
    const std::vector<TmMatch>& matches = m_controller.tmMatches();
    // An index past the current matches, such as Ctrl+5 with only three matches, does nothing.
    if (n < 0 || n >= int(matches.size())) return;
    // The match replaces the target, typed text included: the segment changed under the editor.
    const TmMatch match = matches[size_t(n)];
    // A returned string is a refusal and is shown as a notice. An empty result means the match was
    // applied, and no notice is shown.
    if (const std::optional<QString> refusal = m_controller.applyTmMatch(match)) m_page.notices().show(*refusal);
}

void TmPanel::addPair() {
    // The open edit is committed first, so the pair added holds the text as typed.
    m_page.commitFirst();
    const std::optional<QString> refusal = m_controller.addActiveToTm();
    // When there is no refusal, the pair-added notice is shown instead.
    m_page.notices().show(refusal.value_or(messages::tmPairAdded()));
}

// userMessage turns the exception into the notice's text.
void TmPanel::fail(const std::exception& failure) { m_page.notices().show(userMessage(failure)); }

QCoro::Task<> TmPanel::importTmx() {
    // The QPointer guards the resume: if the panel is destroyed while the await is pending,
    // neither a notice nor an error is shown.
    QPointer<TmPanel> self(this);
    try {
        auto import = m_controller.importTmx();
        const std::optional<TmxImportResult> result = co_await std::move(import);
        // An empty result ends without any notice.
        if (!self || !result) co_return;
        m_page.notices().show(messages::tmxImportedCounts(result->imported, result->duplicates, result->skipped));
    } catch (const std::exception& e) {
        if (self) fail(e);
    }
}

void TmPanel::exportTmx() {
    try {
        // A false return shows nothing. Only success and an exception lead to a notice.
        if (m_controller.exportTmx()) m_page.notices().show(messages::tmxSaved());
    } catch (const std::exception& e) {
        fail(e);
    }
}

QCoro::Task<> TmPanel::align() {
    QPointer<TmPanel> self(this);
    try {
        auto run = m_controller.importAlignedText();
        const std::optional<AlignmentImportResult> result = co_await std::move(run);
        if (!self || !result) co_return;
        m_page.notices().show(messages::tmAligned(result->imported, result->skipped, result->confidence));
    } catch (const std::exception& e) {
        if (self) fail(e);
    }
}

QCoro::Task<> TmPanel::pretranslate() {
    // The open edit is committed before the run starts, so the pretranslation works on the current
    // target.
    m_page.commitFirst();
    QPointer<TmPanel> self(this);
    auto run = m_controller.pretranslateFromTm();
    // Unlike import and align, this coroutine catches no exceptions, so any exception from the run
    // ends up in the returned task.
    const PretranslateReport report = co_await std::move(run);
    // The notice appears only if the panel still exists and the controller holds a pretranslation
    // report afterwards.
    if (!self || !m_controller.pretranslateReport()) co_return;
    m_page.notices().show(messages::tmPretranslated(report.filled, report.percent(),
                                                    report.noMatch, report.alreadyTranslated, report.tagged));
}

void TmPanel::saveReport() {
    bool saved = false;
    try {
        saved = m_controller.exportPretranslateReport();
    } catch (const std::exception& e) {
        // An exception shows its own message and skips the saved or run-first notice.
        fail(e);
        return;
    }
    // No report yet, or a cancelled save: the same notice either way.
    m_page.notices().show(saved ? messages::csvReportSaved() : messages::runPretranslateFirst());
}

}  // namespace lumo
