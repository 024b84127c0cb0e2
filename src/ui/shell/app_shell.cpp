/*
 * Builds the shell every page sits in: a sidebar with the four section entries, then a column with
 * the header (menu button, logo, title, subtitle, progress, theme button, save chip and account
 * button), a thin progress line, and the ribbon, body and status bar the page hands over. For
 * narrow windows it also builds a drawer holding the same entries, with a scrim behind it.
 * setState takes the page's ShellState, checks the current section's entry in both lists, fills
 * the header and then calls layoutForWidth and refreshIcons. setWindowWidth repeats that layout
 * only when the width class changes. Entry, theme and account clicks leave as signals. The drawer
 * and scrim are placed by hand, outside the layouts.
 */
#include "ui/shell/app_shell.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/icons.h"
#include "ui/widgets/widget_state.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

namespace lumo {

namespace {

// The label is a function, so each entry's text is fetched from messages when the entry is built.
struct SectionEntry {
    ShellSection section;
    QString (*label)();
    IconName icon;
};

// The entry lists are built in this order and looked up by int(section) in sidebarEntry and
// drawerEntry, so the order has to follow ShellSection's numbering; the loops over four entries
// depend on this count.
const SectionEntry kSections[4] = {
    {ShellSection::projects, &messages::sectionProjects, IconName::folder},
    {ShellSection::memory, &messages::sectionMemory, IconName::memory},
    {ShellSection::glossary, &messages::sectionGlossary, IconName::book},
    {ShellSection::settings, &messages::sectionSettings, IconName::gear},
};

// An upper bound only: placeDrawer takes the smaller of this and the shell's width.
constexpr int kDrawerWidth = 280;

// A bare frame tagged with a "divider" or "vdivider" property; its look comes only from styling
// that matches that property.
QFrame* divider(QWidget* parent, bool vertical = false) {
    auto* line = new QFrame(parent);
    line->setProperty(vertical ? "vdivider" : "divider", true);
    return line;
}

}  // namespace

// The drawer and scrim are made last, as children kept out of every layout. setState(m_state) runs
// in full even though the state is still the default, because m_stateShown is false until then.
AppShell::AppShell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("canvas"));
    setAttribute(Qt::WA_StyledBackground);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildSidebar();
    root->addWidget(m_sidebar);
    m_sidebarLine = divider(this, true);
    root->addWidget(m_sidebarLine);
    m_column = new QVBoxLayout;
    m_column->setSpacing(0);
    root->addLayout(m_column, 1);
    m_column->addWidget(buildHeader());
    m_column->addWidget(divider(this));
    // A second bar, under the header's divider, that mirrors the header's progress value and is
    // shown and hidden alongside it.
    m_headerLine = new QProgressBar(this);
    m_headerLine->setObjectName(QStringLiteral("headerLine"));
    m_headerLine->setTextVisible(false);
    // Progress is kept in thousandths, so a fraction of 0.4237 shows as 423.
    m_headerLine->setRange(0, 1000);
    m_column->addWidget(m_headerLine);
    buildDrawer();
    setState(m_state);
    layoutForWidth();
}

void AppShell::buildSidebar() {
    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(m_sidebar);
    column->setContentsMargins(metrics::spaceS, metrics::spaceL, metrics::spaceS, metrics::spaceL);
    column->setSpacing(metrics::spaceXs);
    m_sidebarLogo = new QLabel(m_sidebar);
    m_sidebarLogo->setAlignment(Qt::AlignCenter);
    column->addWidget(m_sidebarLogo);
    column->addSpacing(metrics::spaceL);
    for (const SectionEntry& item : kSections) {
        auto* entry = new QToolButton(m_sidebar);
        entry->setProperty("nav", true);
        entry->setCheckable(true);
        entry->setText(item.label());
        entry->setToolTip(item.label());
        entry->setIconSize(QSize(20, 20));
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        entry->setMinimumHeight(40);
        // Captured by value, so each lambda keeps its own entry's section.
        const ShellSection section = item.section;
        connect(entry, &QToolButton::clicked, this, [this, section] {
            setState(m_state);  // the checked entry follows the page, not the click
            Q_EMIT sectionChosen(section);
        });
        m_sidebarEntries << entry;
        column->addWidget(entry);
    }
    column->addStretch();
}

// The event filter on the scrim lets a press beside the drawer close it; both stay hidden until
// openDrawer.
void AppShell::buildDrawer() {
    m_scrim = new QWidget(this);
    m_scrim->setObjectName(QStringLiteral("scrim"));
    m_scrim->setAttribute(Qt::WA_StyledBackground);
    m_scrim->installEventFilter(this);
    m_scrim->hide();
    m_drawer = new QWidget(this);
    m_drawer->setObjectName(QStringLiteral("drawer"));
    m_drawer->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(m_drawer);
    column->setContentsMargins(metrics::spaceL, metrics::spaceL, metrics::spaceL, metrics::spaceL);
    column->setSpacing(metrics::spaceXs);
    auto* brand = new QHBoxLayout;
    m_drawerLogo = new QLabel(m_drawer);
    brand->addWidget(m_drawerLogo);
    auto* name = new QLabel(QStringLiteral("Lumo"), m_drawer);
    name->setObjectName(QStringLiteral("productName"));
    brand->addWidget(name);
    brand->addStretch();
    column->addLayout(brand);
    column->addWidget(divider(m_drawer));
    for (const SectionEntry& item : kSections) {
        auto* entry = new QToolButton(m_drawer);
        entry->setProperty("nav", true);
        entry->setCheckable(true);
        entry->setText(item.label());
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setIconSize(QSize(20, 20));
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        entry->setFixedHeight(metrics::drawerEntryHeight);
        const ShellSection section = item.section;
        connect(entry, &QToolButton::clicked, this, [this, section] {
            // The drawer closes first, so the page that answers sectionChosen shows without the
            // drawer over it.
            closeDrawer();
            setState(m_state);
            Q_EMIT sectionChosen(section);
        });
        m_drawerEntries << entry;
        column->addWidget(entry);
    }
    column->addStretch();
    m_drawer->hide();
}

QWidget* AppShell::buildHeader() {
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(metrics::spaceL, 0, metrics::spaceL, 0);
    row->setSpacing(metrics::spaceM);
    m_menu = new QToolButton(m_header);
    m_menu->setToolTip(messages::menu());
    m_menu->setIconSize(QSize(22, 22));
    connect(m_menu, &QToolButton::clicked, this, &AppShell::openDrawer);
    row->addWidget(m_menu);
    m_headerLogo = new QLabel(m_header);
    row->addWidget(m_headerLogo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(m_header);
    m_title->setObjectName(QStringLiteral("title"));
    // An ignored horizontal policy lets a long title be cut off instead of widening the header and
    // pushing the buttons out.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subtitle = new QLabel(m_header);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch();
    row->addLayout(titles, 1);
    m_progressBox = new QWidget(m_header);
    auto* progressRow = new QHBoxLayout(m_progressBox);
    progressRow->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_progressBox);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1000);
    m_progress->setFixedWidth(120);
    progressRow->addWidget(m_progress);
    m_progressText = new QLabel(m_progressBox);
    m_progressText->setObjectName(QStringLiteral("muted"));
    progressRow->addWidget(m_progressText);
    row->addWidget(m_progressBox);
    m_theme = new QToolButton(m_header);
    m_theme->setIconSize(QSize(20, 20));
    connect(m_theme, &QToolButton::clicked, this, &AppShell::themePressed);
    row->addWidget(m_theme);
    m_saveChip = new QLabel(m_header);
    m_saveChip->setObjectName(QStringLiteral("saveChip"));
    row->addWidget(m_saveChip);
    m_account = new QToolButton(m_header);
    m_account->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_account->setIconSize(QSize(16, 16));
    m_account->setMaximumWidth(metrics::accountChipMaxWidth);
    connect(m_account, &QToolButton::clicked, this, &AppShell::accountPressed);
    row->addWidget(m_account);
    return m_header;
}

// Each of these appends to the column, so the order of the calls sets the vertical order under the
// header line, and calling one twice adds a second widget.
void AppShell::setRibbon(QWidget* ribbon) {
    m_ribbon = ribbon;
    m_column->addWidget(ribbon);
    m_column->addWidget(divider(this));
}

void AppShell::setBody(QWidget* body) {
    m_body = body;
    m_column->addWidget(body, 1);
}

void AppShell::setStatusBar(QWidget* statusBar) {
    m_statusBar = statusBar;
    m_column->addWidget(statusBar);
}

QToolButton* AppShell::sidebarEntry(ShellSection section) const { return m_sidebarEntries[int(section)]; }
QToolButton* AppShell::drawerEntry(ShellSection section) const { return m_drawerEntries[int(section)]; }

void AppShell::setState(const ShellState& state) {
    // The page sets its state at every redraw; most leave the shell as it is.
    if (m_stateShown && state == m_state) return;
    m_stateShown = true;
    m_state = state;
    for (int i = 0; i < 4; ++i) {
        // A state without a section leaves every entry unchecked.
        const bool current = state.section && *state.section == kSections[i].section;
        m_sidebarEntries[i]->setChecked(current);
        m_drawerEntries[i]->setChecked(current);
    }
    // A label aligns by its text's first strong letter: a right-to-left mark
    // keeps a file name (isolated, so it reads whole) at the leading edge,
    // above its subtitle, and so does it keep "EN → FA" under the title.
    m_title->setText(QChar(0x200F) + messages::isolated(state.title));
    m_title->setToolTip(state.title);
    m_subtitle->setText(QChar(0x200F) + state.subtitle);
    if (state.progress) {
        // The fraction is clamped before scaling: 1.3 shows as 1000 and 0.25 as 250. Without a
        // progress value the bars keep their old value, and layoutForWidth hides them instead.
        m_progress->setValue(int(qBound(0.0, *state.progress, 1.0) * 1000));
        m_headerLine->setValue(m_progress->value());
    }
    m_progressText->setText(state.progressText);
    // As with progress, an absent unsaved flag leaves the chip's old text, and layoutForWidth
    // hides the chip.
    if (state.unsaved) {
        m_saveChip->setText(QStringLiteral("● ") +
                            (*state.unsaved ? messages::unsavedChanges() : messages::allSaved()));
        m_saveChip->setProperty("unsaved", *state.unsaved);
        repolish(m_saveChip);
    }
    // The object name picks the chip or sign-in look, and repolish makes the style take the new
    // name.
    m_account->setObjectName(state.signedIn ? QStringLiteral("accountChip") : QStringLiteral("accountSignIn"));
    repolish(m_account);
    // Visibility depends on the state (progress, unsaved, signedIn) as well as on the width, so
    // the layout runs again on every state that differs.
    layoutForWidth();
    refreshIcons();
}

void AppShell::setDark(bool dark) {
    m_dark = dark;
    m_theme->setToolTip(dark ? messages::lightMode() : messages::darkMode());
    refreshIcons();
}

void AppShell::setWindowWidth(int width) {
    // The class is compared before the width is stored, yet the width is always stored, because
    // layoutForWidth reads m_width later. Until the first setState every width lays out.
    const bool sameClass = m_stateShown && widthClassOf(width) == m_class;
    m_width = width;
    if (sameClass) return;
    layoutForWidth();
    refreshIcons();
}

// Compact hides the sidebar, shows the menu button and header logo and shrinks the header.
// Expanded shows the sidebar wide with text beside its icons. The class between them keeps the
// sidebar narrow and icon-only. Leaving compact closes any open drawer.
void AppShell::layoutForWidth() {
    m_class = widthClassOf(m_width);
    const bool compact = m_class == WidthClass::compact;
    const bool expanded = m_class == WidthClass::expanded;
    setShown(m_sidebar, !compact);
    setShown(m_sidebarLine, !compact);
    m_sidebar->setFixedWidth(expanded ? metrics::sidebarExpanded : metrics::sidebarCollapsed);
    for (QToolButton* entry : m_sidebarEntries)
        entry->setToolButtonStyle(expanded ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    if (!compact) closeDrawer();
    setShown(m_menu, compact);
    setShown(m_headerLogo, compact);
    m_header->setFixedHeight(compact ? metrics::headerHeightCompact : metrics::headerHeight);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(compact ? metrics::fontTitleCompact : metrics::fontTitle);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    setShown(m_subtitle, !compact);
    setShown(m_progressBox, !compact && m_state.progress.has_value());
    setShown(m_headerLine, !compact && m_state.progress.has_value());
    setShown(m_saveChip, !compact && m_state.unsaved.has_value());
    // Signed in, the compact header shows no account text and the others show the email, or a
    // fallback when the email is empty. Signed out, every class shows the sign-in text.
    if (m_state.signedIn)
        m_account->setText(compact ? QString()
                                   : (m_state.accountEmail.isEmpty() ? messages::accountFallback()
                                                                      : m_state.accountEmail));
    else
        m_account->setText(messages::signIn());
    // An empty text would leave a blank gap beside the icon, so the button becomes icon-only.
    m_account->setToolButtonStyle(m_account->text().isEmpty() ? Qt::ToolButtonIconOnly
                                                              : Qt::ToolButtonTextBesideIcon);
}

void AppShell::refreshIcons() {
    const Palette& p = Tokens::colors();
    const qreal dpr = devicePixelRatioF();
    // A refresh that changed none of what the icons show leaves them be.
    QString key = QStringLiteral("%1 %2 %3 %4 %5").arg(int(m_class)).arg(m_dark).arg(m_state.signedIn).arg(dpr).arg(p.brand.name());
    for (const QToolButton* entry : m_sidebarEntries) key += entry->isChecked() ? u'1' : u'0';
    if (key == m_iconsKey) return;
    m_iconsKey = key;
    // Only the expanded sidebar shows the full logo; the others show the square one.
    m_sidebarLogo->setPixmap(m_class == WidthClass::expanded ? logoPixmap(metrics::logoHeight, dpr)
                                                             : squareLogoPixmap(metrics::logoSquareSidebar, dpr));
    m_drawerLogo->setPixmap(squareLogoPixmap(metrics::drawerLogoHeight, dpr));
    m_headerLogo->setPixmap(squareLogoPixmap(metrics::logoSquareHeader, dpr));
    for (int i = 0; i < 4; ++i) {
        const QColor color = m_sidebarEntries[i]->isChecked() ? p.brand : p.textMuted;
        m_sidebarEntries[i]->setIcon(lumoIcon(kSections[i].icon, color));
        m_drawerEntries[i]->setIcon(lumoIcon(kSections[i].icon, color));
    }
    m_menu->setIcon(lumoIcon(IconName::menu, p.textMuted));
    m_theme->setIcon(lumoIcon(m_dark ? IconName::sun : IconName::moon, p.textMuted));
    m_account->setIcon(lumoIcon(IconName::person, m_state.signedIn ? p.brandDeep : p.brand));
}

void AppShell::openDrawer() {
    // Outside the compact class there is no menu button, and the sidebar already holds the
    // entries.
    if (m_class != WidthClass::compact) return;
    placeDrawer();
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
    // Focus moves into the drawer, so the keyboard can pick an entry at once.
    m_drawerEntries.front()->setFocus();
}

void AppShell::closeDrawer() {
    m_drawer->hide();
    m_scrim->hide();
}

bool AppShell::drawerOpen() const { return m_drawer->isVisible(); }

void AppShell::placeDrawer() {
    m_scrim->setGeometry(rect());
    // In a right-to-left window 400 pixels wide, the drawer is 280 wide at x 120. In one 240 wide
    // it fills the whole width.
    const int width = qMin(kDrawerWidth, this->width());
    // The leading edge: the right, as the layout runs right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
    m_drawer->setGeometry(x, 0, width, height());
}

void AppShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize while the drawer is open keeps the scrim over the whole shell and the drawer at its
    // edge.
    if (drawerOpen()) placeDrawer();
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    // The press is consumed, so it closes the drawer and reaches nothing underneath.
    if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumo
