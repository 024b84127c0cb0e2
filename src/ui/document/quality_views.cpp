/*
 * Builds the QA dialog and the document-quality view from the controller's QA report, sharing
 * helpers for chips, tiles and layout clearing. Both refresh by emptying a layout and rebuilding
 * it from qaReport(). With no report, the dialog shows a busy bar and the view shows a not-run
 * notice. A clean report shows the no-issues line, and any other report shows one QaTile per
 * segment with issues. A tile's callback runs goToSegment, which checks the index, switches the
 * page to the editor and makes the segment active. Fix all commits the page's open edit, shows
 * pendingQaFixes in a modal preview and applies them only if the translator accepts.
 */
#include "ui/document/quality_views.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/editor_page.h"
#include "ui/theme/icons.h"
#include "ui/shell/notice.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace lumo {

namespace {

// The dialog's scroll area is fixed at 760 by 460. The fix preview uses three quarters of the
// width and half the height as its minimum, which is 570 by 230.
constexpr int kDialogWidth = 760;
constexpr int kDialogHeight = 460;
constexpr int kToolbarHeight = 40;

// Info breaks out of the switch to the shared return, which also catches any value the switch does
// not name.
QColor severityColour(QaSeverity severity) {
    const Palette& p = Tokens::colors();
    switch (severity) {
        case QaSeverity::error: return p.danger;
        case QaSeverity::warning: return p.warning;
        case QaSeverity::info: break;
    }
    return p.info;
}

// The text keeps the full colour, the fill uses it at 8% opacity and the border at 25%. Both are
// written as #AARRGGBB so the alpha reaches the style sheet.
QString pillStyle(QColor colour) {
    QColor fill = colour;
    fill.setAlphaF(0.08f);
    QColor border = colour;
    border.setAlphaF(0.25f);
    return QStringLiteral("color:%1;background:%2;border:1px solid %3;border-radius:%4px;padding:2px 10px;")
        .arg(colour.name(), fill.name(QColor::HexArgb), border.name(QColor::HexArgb))
        .arg(metrics::radiusChip);
}

// Empties a layout in place. Each widget is hidden at once, so it leaves the screen before the
// deferred deleteLater runs. Each nested layout has its widgets stripped one level deep, and the
// layout items themselves are deleted directly.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                if (child->widget()) child->widget()->deleteLater();
                delete child;
            }
        }
        delete item;
    }
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("divider", true);
    return line;
}

// Builds four chips in a fixed order: errors, warnings, info, fixable. Each is a label named
// qaChip, which is the name summaryTexts looks for.
QWidget* summaryChips(const QaReport& report, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const Palette& p = Tokens::colors();
    const std::pair<QString, QColor> chips[] = {
        {messages::qaErrorChip(report.errorCount()), p.danger},
        {messages::qaWarningChip(report.warningCount()), p.warning},
        {messages::qaInfoChip(report.infoCount()), p.info},
        {messages::qaFixableChip(report.fixableCount()), p.success},
    };
    for (const auto& [text, colour] : chips) {
        auto* chip = new QLabel(text, row);
        chip->setObjectName(QStringLiteral("qaChip"));
        chip->setStyleSheet(pillStyle(colour));
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return row;
}

// A finding's tile: a click, Enter or Space goes to its segment.
class QaTile : public QFrame {
public:
    // StrongFocus lets Tab reach the tile, so it can be triggered from the keyboard with Enter or
    // Space.
    QaTile(std::function<void()> go, QWidget* parent) : QFrame(parent), m_go(std::move(go)) {
        setObjectName(QStringLiteral("qaTile"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(messages::qaGoToSegment());
        setAccessibleName(messages::qaGoToSegment());
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The jump fires only when the left button is released inside the tile, so pressing and
        // then dragging off the tile cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_go();
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space: m_go(); return;
            // Any other key goes to the base class, which leaves it to propagate to the parent.
            default: QFrame::keyPressEvent(event);
        }
    }

private:
    std::function<void()> m_go;
};

// One segment with findings: its number, a bar in the worst severity's colour, the issues.
QWidget* segmentTile(const QaSegmentResult& result, bool persianNumber, const std::function<void(int)>& go,
                     QWidget* parent) {
    // The index and a copy of go are captured by value, so the tile's callback does not depend on
    // result outliving it.
    const int index = result.index;
    auto* tile = new QaTile([go, index] { go(index); }, parent);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, metrics::spaceXs, 0, metrics::spaceXs);
    // Numbers are shown one-based, so index 4 shows as 5, in the form given by
    // messages::persianDigits when persianNumber is set.
    auto* number = new QLabel(persianNumber ? messages::persianDigits(result.index + 1)
                                            : QString::number(result.index + 1),
                              tile);
    number->setFixedWidth(36);
    number->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(number);
    auto* bar = new QFrame(tile);
    bar->setFixedSize(3, 18);
    // The bar takes the colour of result.worst(), while each issue line below takes the colour of
    // its own severity.
    bar->setStyleSheet(QStringLiteral("background:%1;").arg(severityColour(result.worst()).name()));
    row->addWidget(bar, 0, Qt::AlignTop);
    auto* issues = new QVBoxLayout;
    for (const QaIssue& issue : result.issues) {
        auto* line = new QLabel(messages::qaIssueLine(issue.message, issue.code), tile);
        line->setObjectName(QStringLiteral("qaIssue"));
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color:%1;").arg(severityColour(issue.severity).name()));
        issues->addWidget(line);
    }
    row->addLayout(issues, 1);
    // The sparkle icon is added only for results where isFixable() holds, aligned to the top next
    // to the issue lines.
    if (result.isFixable()) {
        auto* fixable = new QLabel(tile);
        fixable->setObjectName(QStringLiteral("qaFixable"));
        fixable->setPixmap(iconPixmap(IconName::sparkle, Tokens::colors().success, 16, tile->devicePixelRatioF()));
        fixable->setToolTip(messages::qaFixableTooltip());
        row->addWidget(fixable, 0, Qt::AlignTop);
    }
    return tile;
}

// One tile per segment with findings, divided; `go` takes a tile's segment index.
void addTiles(const QaReport& report, bool persianNumbers, const std::function<void(int)>& go, QVBoxLayout* layout,
              QWidget* parent) {
    // Dividers go only between tiles, never before the first tile or after the last.
    bool first = true;
    for (const QaSegmentResult* result : report.withIssues()) {
        if (!first) layout->addWidget(divider(parent));
        first = false;
        layout->addWidget(segmentTile(*result, persianNumbers, go, parent));
    }
}

// Makes segment `index` the active one and shows it in the grid.
void goToSegment(EditorPage& page, int index) {
    EditorController& controller = page.controller();
    const XliffDocument* document = controller.document();
    // If there is no document, or the index is outside its segments, nothing happens and the view
    // is not switched either.
    if (!document || index < 0 || index >= int(document->segments().size())) return;
    page.setView(DocumentView::editor);
    controller.setActiveSegment(&document->segments()[size_t(index)]);
}

// What fixing all will write, segment by segment; true when the translator goes on.
bool confirmFixes(QWidget* parent, const std::vector<QaFixEdit>& edits) {
    // The dialog lives on the stack. exec blocks until Apply or Cancel, and the dialog and all its
    // children are destroyed when the function returns.
    QDialog confirm(parent);
    confirm.setObjectName(QStringLiteral("qaFixPreview"));
    confirm.setWindowTitle(messages::qaFixPreviewTitle(qint64(edits.size())));
    auto* column = new QVBoxLayout(&confirm);
    auto* title = new QLabel(messages::qaFixPreviewTitle(qint64(edits.size())), &confirm);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);
    auto* scroll = new QScrollArea(&confirm);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(kDialogWidth * 3 / 4, kDialogHeight / 2);
    auto* list = new QWidget(scroll);
    auto* lines = new QVBoxLayout(list);
    for (const QaFixEdit& edit : edits) {
        // Lines are one-based like the tiles, so edit.index 0 reads as segment 1. The widening to
        // qint64 happens before the one is added.
        auto* line = new QLabel(messages::qaFixPreviewLine(qint64(edit.index) + 1, edit.before, edit.after), list);
        line->setObjectName(QStringLiteral("qaFixLine"));
        line->setWordWrap(true);
        // The text is selectable, so a before or after value can be copied from the preview.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(line);
        // A divider follows every line, including the last one.
        lines->addWidget(divider(list));
    }
    lines->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* apply = new QPushButton(messages::qaFixApply(), &confirm);
    apply->setObjectName(QStringLiteral("qaFixApply"));
    // Apply is the default button, so Enter confirms the fixes.
    apply->setDefault(true);
    auto* cancel = new QPushButton(messages::cancel(), &confirm);
    cancel->setProperty("variant", QStringLiteral("outlined"));
    actions->addWidget(apply);
    actions->addWidget(cancel);
    column->addLayout(actions);
    QObject::connect(apply, &QPushButton::clicked, &confirm, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &confirm, &QDialog::reject);
    // Escape or closing the window counts as rejected, so only Apply returns true.
    return confirm.exec() == QDialog::Accepted;
}

}  // namespace

// ---- the dialog ------------------------------------------------------------------------

QaDialog::QaDialog(EditorPage& page) : QDialog(&page), m_page(page), m_controller(page.controller()) {
    setObjectName(QStringLiteral("qaDialog"));
    setWindowTitle(messages::qaDialogTitle());
    auto* column = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::checklist, Tokens::colors().brand, 20, devicePixelRatioF()));
    title->addWidget(icon);
    auto* titleText = new QLabel(messages::qaDialogTitle(), this);
    titleText->setObjectName(QStringLiteral("dialogTitle"));
    title->addWidget(titleText, 1);
    column->addLayout(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fixed size keeps the dialog the same size whether it shows the busy bar, a clean line or
    // many tiles.
    scroll->setFixedSize(kDialogWidth, kDialogHeight);
    m_body = new QWidget(scroll);
    m_bodyLayout = new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    m_closeOnGo = new QCheckBox(messages::qaCloseOnGo(), this);
    m_closeOnGo->setObjectName(QStringLiteral("qaCloseOnGo"));
    // The box starts checked, so going to a segment closes the dialog unless the translator
    // unticks it.
    m_closeOnGo->setChecked(true);
    actions->addWidget(m_closeOnGo);
    actions->addStretch(1);
    m_report = new QPushButton(messages::qaReportAction(), this);
    m_report->setProperty("variant", QStringLiteral("outlined"));
    m_fixAll = new QPushButton(this);
    auto* close = new QPushButton(messages::closeAction(), this);
    close->setProperty("variant", QStringLiteral("outlined"));
    actions->addWidget(m_report);
    actions->addWidget(m_fixAll);
    actions->addWidget(close);
    column->addLayout(actions);
    connect(m_report, &QPushButton::clicked, this, &QaDialog::saveReport);
    connect(m_fixAll, &QPushButton::clicked, this, &QaDialog::fixAll);
    // Close accepts, just as a go with closeOnGo ticked does, so the dialog's result does not tell
    // the two apart.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Every controller change rebuilds the body, so a report that finishes while the dialog is
    // open replaces the busy bar.
    connect(&m_controller, &EditorController::changed, this, &QaDialog::refresh);
    // The first refresh fills the body before the dialog is ever shown.
    refresh();
}

void QaDialog::refresh() {
    // The body is rebuilt from scratch each time, and no findings are kept between refreshes.
    clearLayout(m_bodyLayout);
    const std::optional<QaReport>& report = m_controller.qaReport();
    m_report->setEnabled(report.has_value());
    // The fix count comes from the controller rather than the report and is read even while there
    // is no report. A count of zero disables the button.
    m_fixAll->setText(messages::qaFixAll(m_controller.qaFixableCount()));
    m_fixAll->setEnabled(m_controller.qaFixableCount() > 0);
    if (!report) {
        auto* busy = new QProgressBar(m_body);
        // A range of 0 to 0 makes the bar indeterminate while the report is still missing.
        busy->setRange(0, 0);
        m_bodyLayout->addWidget(busy);
        m_bodyLayout->addStretch(1);
        return;
    }
    m_bodyLayout->addWidget(summaryChips(*report, m_body));
    m_bodyLayout->addWidget(divider(m_body));
    if (report->isClean()) {
        auto* clean = new QLabel(messages::qaNoIssues(), m_body);
        clean->setStyleSheet(QStringLiteral("color:%1;").arg(Tokens::colors().success.name()));
        m_bodyLayout->addWidget(clean);
    } else {
        // The dialog numbers its tiles in Persian digits; the quality view passes false instead.
        addTiles(*report, true, [this](int index) { goTo(index); }, m_bodyLayout, m_body);
    }
    m_bodyLayout->addStretch(1);
}

void QaDialog::goTo(int index) {
    goToSegment(m_page, index);
    // Accepting closes the modal dialog after the jump. When the box is unticked, the dialog stays
    // open for the next finding.
    if (m_closeOnGo->isChecked()) accept();
}

QStringList QaDialog::summaryTexts() const {
    QStringList texts;
    // isVisibleTo skips chips from a body that was already cleared. clearLayout hides them at
    // once, but until deleteLater runs, findChildren still returns them.
    for (QLabel* chip : m_body->findChildren<QLabel*>(QStringLiteral("qaChip")))
        if (chip->isVisibleTo(m_body)) texts.append(chip->text());
    return texts;
}

void QaDialog::saveReport() {
    bool saved = false;
    // A std::exception from the export gives the same not-saved notice as a false return.
    try {
        saved = m_controller.exportQaReport();
    } catch (const std::exception&) {
        saved = false;
    }
    m_page.notices().show(saved ? messages::qaReportSaved() : messages::qaReportNotSaved());
}

void QaDialog::fixAll() {
    // The page's open edit is committed first, so the pending fixes are computed from the text as
    // typed.
    m_page.commitFirst();
    const std::vector<QaFixEdit> edits = m_controller.pendingQaFixes();
    // With no edits there is no preview and no notice. If the translator cancels, nothing changes.
    if (edits.empty() || !confirmFixes(this, edits)) return;
    // The notice shows the count that applyAllQaFixes returns, not the number of edits previewed.
    const int changed = m_controller.applyAllQaFixes();
    m_page.notices().show(messages::qaSegmentsFixed(changed));
}

// ---- the document-quality view ------------------------------------------------------------

QualityView::QualityView(EditorPage& page) : QWidget(&page), m_page(page), m_controller(page.controller()) {
    setObjectName(QStringLiteral("qualityView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(metrics::spaceL, metrics::spaceXs, metrics::spaceL, metrics::spaceM);
    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(kToolbarHeight);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    auto* run = new QPushButton(messages::runQaAction(), toolbar);
    run->setProperty("variant", QStringLiteral("outlined"));
    auto* full = new QPushButton(messages::qaFullReport(), toolbar);
    full->setObjectName(QStringLiteral("qaFullReport"));
    full->setProperty("variant", QStringLiteral("outlined"));
    // Compact, so that both fit the toolbar's height.
    for (QPushButton* button : {run, full}) {
        button->setProperty("dense", true);
        tools->addWidget(button, 0, Qt::AlignVCenter);
    }
    tools->addStretch(1);
    column->addWidget(toolbar);
    // Running QA commits the open edit first, so the check includes it. The new report is drawn
    // when the page next emits refreshed.
    connect(run, &QPushButton::clicked, this, [this] {
        m_page.commitFirst();
        m_controller.runQa();
    });
    // The full report opens through the page's dialog runner under the name qa, rather than by
    // building a QaDialog here.
    connect(full, &QPushButton::clicked, this, [this] { m_page.dialogs().run(QStringLiteral("qa")); });

    m_empty = new QLabel(this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("muted"));
    column->addWidget(m_empty);
    m_emptyRun = new QPushButton(messages::runQaAction(), this);
    // The empty-state button clicks the toolbar's run button, so both buttons share one handler.
    connect(m_emptyRun, &QPushButton::clicked, run, &QPushButton::click);
    column->addWidget(m_emptyRun, 0, Qt::AlignHCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    connect(&m_page, &EditorPage::refreshed, this, &QualityView::refresh);
    refresh();
}

void QualityView::refresh() {
    const std::optional<QaReport>& report = m_controller.qaReport();
    // With no report, the notice and the run button show. With a clean report, only the no-issues
    // notice shows. With findings, neither shows and only the tiles remain.
    m_emptyRun->setVisible(!report);
    m_empty->setVisible(!report || report->isClean());
    m_empty->setText(!report ? messages::qaNotRunYet() : messages::qaNoIssues());
    // The findings are laid out only while they can be seen.
    if (!isVisible()) return;
    // While the view is hidden, the old tiles stay in place until a refresh arrives while it is
    // visible.
    clearLayout(m_listLayout);
    // Without a report the list is left empty. A stretch is added in every case, so tiles stack
    // from the top.
    if (report) addTiles(*report, false, [this](int index) { goToSegment(m_page, index); }, m_listLayout, m_list);
    m_listLayout->addStretch(1);
}

}  // namespace lumo
