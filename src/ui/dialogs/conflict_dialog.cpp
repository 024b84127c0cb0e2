/*
 * Shows the controller's synchronisation conflicts as a scrolling list, one entry per conflict
 * with the source text, the local and server targets and two buttons that settle it. The
 * constructor builds the fixed frame (title row, scroll area, empty label, close button), then
 * calls refresh, which it also connects, queued, to the controller's changed signal. Each refresh
 * reads the conflict list afresh, throws away every entry widget and rebuilds them through entry,
 * so the dialog keeps no conflict data of its own. An entry's buttons hold only the unit id and
 * resolve through the controller, whose change then triggers the next refresh.
 */
#include "ui/dialogs/conflict_dialog.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/shell/editor_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumo {

namespace {

// Caps for the opening size; the constructor also keeps the dialog no larger than the page.
constexpr int kMaxWidth = 720;
constexpr int kMaxHeight = 420;
// Fixed caption width, also taken off the text width in twoLines so the cut text fits beside the
// caption.
constexpr int kSideLabelWidth = 78;

// At most two lines of `text`, cut with an ellipsis; "—" when empty.
QLabel* twoLines(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    const QString shown = text.isEmpty() ? messages::emptyText() : text;
    const QFontMetrics metrics(label->font());
    // Text column width: 720 − 78 − 80 = 562 pixels. Eliding to twice that, 1124 pixels of one
    // running line, gives roughly two wrapped lines.
    const int width = kMaxWidth - kSideLabelWidth - 80;
    // simplified() folds newlines and runs of spaces into single spaces, so the width is measured
    // as one line before it wraps.
    label->setText(metrics.elidedText(shown.simplified(), Qt::ElideRight, 2 * width));
    label->setWordWrap(true);
    // The height cap stops wrapping at word boundaries from growing the label past two lines plus
    // a small margin.
    label->setMaximumHeight(2 * metrics.lineSpacing() + 4);
    // The tooltip carries the full uncut text; for empty input it is empty, not the placeholder.
    label->setToolTip(text);
    return label;
}

// One labelled version row: a bar styled by its object name, a fixed-width muted caption, and the
// two-line text taking the remaining space.
QWidget* side(const QString& label, const QString& text, const char* barName, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QFrame(row);
    bar->setObjectName(QString::fromLatin1(barName));
    auto* caption = new QLabel(label, row);
    caption->setObjectName(QStringLiteral("muted"));
    caption->setFixedWidth(kSideLabelWidth);
    layout->addWidget(bar);
    layout->addWidget(caption);
    layout->addWidget(twoLines(text, row), 1);
    return row;
}

}  // namespace

ConflictDialog::ConflictDialog(EditorPage& page) : QDialog(&page), m_page(page) {
    setModal(true);
    // Opens at the page's size capped to 720 by 420, e.g. a 1000×300 page gives 720×300; the lower
    // bound 0 keeps both values non-negative.
    resize(qBound(0, page.width(), kMaxWidth), qBound(0, page.height(), kMaxHeight));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::spaceXl, metrics::spaceL, metrics::spaceXl, metrics::spaceL);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(IconName::twoArrows, Tokens::colors().brand, 20, devicePixelRatioF()));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    titleRow->addWidget(icon);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    layout->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    // Kept so refresh can show or hide the whole scroll area.
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_entries = new QVBoxLayout(m_list);
    m_entries->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);
    // The empty label and the scroll area share the stretch; refresh makes exactly one of them
    // visible.
    m_empty = new QLabel(messages::noConflictsLeft(), this);
    m_empty->setObjectName(QStringLiteral("accent"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);

    auto* close = variantButton(messages::closeAction(), "text", this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(close);
    layout->addLayout(actions);

    // Queued: the entry whose button settled a conflict is replaced after its click.
    connect(&page.controller(), &EditorController::changed, this, &ConflictDialog::refresh, Qt::QueuedConnection);
    // First fill; later fills come only through the queued changed signal.
    refresh();
}

int ConflictDialog::entryCount() const {
    // Counts by object name, so dividers and the stretch are not counted; only entry boxes carry
    // that name, and deleted entries have already left m_list's children.
    return int(m_list->findChildren<QWidget*>(QStringLiteral("conflictEntry")).size());
}

void ConflictDialog::refresh() {
    const auto& conflicts = m_page.controller().conflicts();
    setWindowTitle(messages::conflictsTitle(conflicts.size()));
    m_title->setText(windowTitle());
    // Empties the layout completely, the trailing stretch included, whose widget() is null.
    // Deleting each widget removes it from m_list at once.
    while (QLayoutItem* item = m_entries->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Dividers go only between entries: three conflicts give entry, divider, entry, divider,
    // entry.
    for (int i = 0; i < conflicts.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(m_list);
            divider->setProperty("divider", true);
            m_entries->addWidget(divider);
        }
        m_entries->addWidget(entry(i));
    }
    // The stretch holds a short list at the top of the scroll area.
    m_entries->addStretch();
    m_scroll->setVisible(!conflicts.isEmpty());
    m_empty->setVisible(conflicts.isEmpty());
}

// index must be valid in the controller's current list; refresh passes only indexes below its
// size.
QWidget* ConflictDialog::entry(int index) {
    const SyncConflict& conflict = m_page.controller().conflicts()[index];
    auto* box = new QWidget(m_list);
    box->setObjectName(QStringLiteral("conflictEntry"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, metrics::spaceS, 0, metrics::spaceS);
    auto* number = new QLabel(messages::conflictSegment(conflict.ordinal), box);
    number->setObjectName(QStringLiteral("caption"));
    layout->addWidget(number);
    layout->addWidget(twoLines(conflict.sourceText, box));
    layout->addWidget(side(messages::myVersion(), conflict.localTarget, "mineBar", box));
    layout->addWidget(side(messages::serverVersion(), conflict.serverTarget, "serverBar", box));
    auto* buttons = new QHBoxLayout;
    auto* mine = variantButton(messages::keepMine(), "outlined", box);
    auto* server = variantButton(messages::serverVersion(), "filled", box);
    buttons->addStretch();
    buttons->addWidget(mine);
    buttons->addWidget(server);
    layout->addLayout(buttons);
    // The lambdas capture their own copy of the id rather than the conflict reference, which
    // points into the controller's list.
    const QString unitId = conflict.unitId;
    // false keeps the local target, true takes the server's; the controller's change then rebuilds
    // the list without this entry.
    connect(mine, &QPushButton::clicked, this, [this, unitId] { m_page.controller().resolveConflict(unitId, false); });
    connect(server, &QPushButton::clicked, this, [this, unitId] { m_page.controller().resolveConflict(unitId, true); });
    return box;
}

}  // namespace lumo
