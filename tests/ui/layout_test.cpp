// The page's layout follows the window's width exactly at the breakpoints.

#include "page_fixture.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/editor_commands.h"
#include "ui/shell/notice.h"
#include "ui/dashboard/projects_dashboard.h"
#include "ui/shell/ribbon.h"
#include "ui/shell/status_bar.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QToolButton>

namespace lumo::test {
namespace {

struct WidthCase {
    int width;
    bool sidebar;        // shown (wide and expanded)
    int sidebarWidth;    // when shown
    bool labels;         // sidebar entries show their labels
    bool menuButton;     // compact header: menu and drawer
    bool compactStatus;  // no error text or path in the status bar
    bool stackedDashboard;
    bool narrowRibbon;
};

const WidthCase kWidths[] = {
    {1440, true, 212, true, false, false, false, false},  //
    {1180, true, 212, true, false, false, false, false},  //
    {1179, true, 64, false, false, false, false, false},  //
    {900, true, 64, false, false, false, false, false},   //
    {899, false, 0, false, true, true, false, false},     //
    {640, false, 0, false, true, true, false, false},     //
    {639, false, 0, false, true, true, true, false},      //
    {600, false, 0, false, true, true, true, false},      //
    {599, false, 0, false, true, true, true, true},       //
};

TEST(LayoutTest, ShellStatusBarDashboardAndRibbonFollowTheWidth) {
    PageFixture f;
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(c.width);
        f.page->resize(c.width, 800);
        QApplication::processEvents();
        AppShell& shell = f.page->shell();
        EXPECT_EQ(shell.sidebar()->isVisible(), c.sidebar);
        if (c.sidebar) {
            EXPECT_EQ(shell.sidebar()->width(), c.sidebarWidth);
            EXPECT_EQ(shell.sidebarEntry(ShellSection::memory)->toolButtonStyle() == Qt::ToolButtonTextBesideIcon,
                      c.labels);
        }
        EXPECT_EQ(shell.menuButton()->isVisible(), c.menuButton);
        EXPECT_EQ(f.page->statusBar().pathLabel()->isVisible(), !c.compactStatus);
        EXPECT_EQ(f.page->statusBar().errorLabel()->isVisible(), !c.compactStatus);
        EXPECT_EQ(f.page->dashboard().stacked(), c.stackedDashboard);
        EXPECT_EQ(f.page->dashboard().sampleButton()->isVisible(), !c.stackedDashboard);
        EXPECT_EQ(f.page->ribbon().narrow(), c.narrowRibbon);
        // Narrow: icons alone, never a label cut in the middle of a word; the label is the tooltip.
        for (const QToolButton* button : f.page->ribbon().findChildren<QToolButton*>()) {
            if (!button->defaultAction()) continue;
            EXPECT_EQ(button->toolButtonStyle() == Qt::ToolButtonIconOnly, c.narrowRibbon);
            EXPECT_FALSE(button->toolTip().isEmpty());
        }
        // Scrolling sideways or not, the buttons and captions show whole:
        // the scroll bar takes room of its own (made once it shows).
        QApplication::processEvents();
        const Ribbon& ribbon = f.page->ribbon();
        EXPECT_GE(ribbon.viewport()->height(), ribbon.widget()->sizeHint().height());
    }
}

TEST(LayoutTest, TheDrawerOpensFromTheMenuAndAnEntryClosesIt) {
    PageFixture f(800, 700);
    AppShell& shell = f.page->shell();
    EXPECT_FALSE(shell.drawerOpen());
    shell.menuButton()->click();
    EXPECT_TRUE(shell.drawerOpen());
    // The memory entry without a document: the drawer closes and the notice tells why.
    shell.drawerEntry(ShellSection::memory)->click();
    EXPECT_FALSE(shell.drawerOpen());
    EXPECT_EQ(f.page->notices().current(), messages::memoryNeedsDocument());
    // Widening the window puts the sidebar back and the drawer away.
    shell.menuButton()->click();
    f.page->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_FALSE(shell.drawerOpen());
}

TEST(LayoutTest, TheMemoryPanelSlotNeedsTwelveHundredPixels) {
    PageFixture f;
    f.openDocument();
    f.page->setTmPanel(new QLabel(QStringLiteral("memory")));
    struct Case {
        int width;
        bool shown;
    };
    for (const Case c : {Case{1440, true}, Case{1200, true}, Case{1199, false}, Case{1100, false}}) {
        SCOPED_TRACE(c.width);
        f.page->resize(c.width, 800);
        QApplication::processEvents();
        EXPECT_EQ(f.page->tmPanelShown(), c.shown);
    }
    // The memory section switches it off and on.
    f.page->resize(1440, 800);
    f.page->shell().sidebarEntry(ShellSection::memory)->click();
    EXPECT_FALSE(f.page->tmPanelShown());
    f.page->shell().sidebarEntry(ShellSection::memory)->click();
    EXPECT_TRUE(f.page->tmPanelShown());
    // Too narrow for it: the entry says why and leaves the switch as it was.
    f.page->resize(1100, 800);
    QApplication::processEvents();
    f.page->shell().sidebarEntry(ShellSection::memory)->click();
    EXPECT_EQ(f.page->notices().current(), messages::memoryNeedsWiderWindow());
    f.page->resize(1440, 800);
    QApplication::processEvents();
    EXPECT_TRUE(f.page->tmPanelShown());
}

}  // namespace
}  // namespace lumo::test
