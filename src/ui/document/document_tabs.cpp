/*
 * Builds the tab strip from the kTabs table: three checkable tool buttons in table order, a QA
 * badge right after the quality tab, and a divider beneath. A click only emits viewChosen. The
 * checked tab, the badge and the icon colours come from setState, which DocumentArea::refresh
 * calls with the view in front and the issue count.
 */
#include "ui/document/document_tabs.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace lumo {

namespace {

struct TabSpec {
    DocumentView view;
    // A function, so each label's text is fetched when its button is built.
    QString (*label)();
    IconName icon;
};

// Each entry's position must equal its view's enum value, because tab() and m_tabs are indexed by
// int(view) while buttons are built in table order.
const TabSpec kTabs[3] = {
    {DocumentView::editor, &messages::tabEdit, IconName::pencil},
    {DocumentView::preview, &messages::tabPreview, IconName::eye},
    {DocumentView::quality, &messages::tabQuality, IconName::checklist},
};

}  // namespace

DocumentTabs::DocumentTabs(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("documentTabs"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(metrics::documentTabsHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(metrics::spaceS, 4, metrics::spaceS, 0);
    row->setSpacing(2);
    outer->addLayout(row, 1);
    for (int i = 0; i < 3; ++i) {
        auto* tab = new QToolButton(this);
        tab->setProperty("tab", true);
        tab->setCheckable(true);
        tab->setText(kTabs[i].label());
        tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tab->setIconSize(QSize(16, 16));
        tab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        const DocumentView view = kTabs[i].view;
        // The view is captured by value, so each button reports its own view.
        connect(tab, &QToolButton::clicked, this, [this, view] { Q_EMIT viewChosen(view); });
        m_tabs[i] = tab;
        row->addWidget(tab);
        if (view == DocumentView::quality) {
            m_badge = new QLabel(this);
            m_badge->setProperty("badge", QStringLiteral("warning"));
            row->addWidget(m_badge);
        }
    }
    // The stretch keeps the tabs packed at the start of the row.
    row->addStretch();
    auto* line = new QFrame(this);
    line->setProperty("divider", true);
    outer->addWidget(line);
    // Starts on the editor view with zero issues, so the badge begins hidden.
    setState(DocumentView::editor, 0);
}

QToolButton* DocumentTabs::tab(DocumentView view) const { return m_tabs[int(view)]; }

void DocumentTabs::setState(DocumentView view, int qaIssues) {
    m_view = view;
    for (int i = 0; i < 3; ++i) m_tabs[i]->setChecked(kTabs[i].view == view);
    // Hidden for zero or a negative count; the text is set anyway through messages::persianDigits.
    m_badge->setVisible(qaIssues >= 1);
    m_badge->setText(messages::persianDigits(qaIssues));
    refreshIcons();
}

void DocumentTabs::refreshIcons() {
    const Palette& p = Tokens::colors();
    for (int i = 0; i < 3; ++i)
        m_tabs[i]->setIcon(lumoIcon(kTabs[i].icon, kTabs[i].view == m_view ? p.brand : p.textMuted));
}

}  // namespace lumo
