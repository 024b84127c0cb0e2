#pragma once
// The frame around every state of the editor page: navigation (a sidebar at
// the leading edge, labelled from 1180 pixels, icons only from 900, a drawer
// behind the header's menu button below that), the header (title, progress,
// theme button, save chip, account chip), the ribbon, the body and the status
// bar. Holds no state of its own: setState draws what the page gives it, and
// the layout follows the window's width (setWindowWidth).

#include "ui/shell/page_state.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace lumo {

class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(QWidget* parent = nullptr);

    // The slots the page fills once.
    void setRibbon(QWidget* ribbon);
    void setBody(QWidget* body);
    void setStatusBar(QWidget* statusBar);

    void setState(const ShellState& state);
    void setDark(bool dark);
    void setWindowWidth(int width);
    WidthClass widthClass() const { return m_class; }
    void refreshIcons();

    // For keyboard use and tests.
    void openDrawer();
    void closeDrawer();
    bool drawerOpen() const;
    QWidget* sidebar() const { return m_sidebar; }
    QToolButton* menuButton() const { return m_menu; }
    QToolButton* themeButton() const { return m_theme; }
    QToolButton* accountChip() const { return m_account; }
    QLabel* saveChip() const { return m_saveChip; }
    QLabel* titleLabel() const { return m_title; }
    QToolButton* sidebarEntry(ShellSection section) const;
    QToolButton* drawerEntry(ShellSection section) const;

Q_SIGNALS:
    void sectionChosen(ShellSection section);
    void themePressed();
    void accountPressed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSidebar();
    void buildDrawer();
    QWidget* buildHeader();
    void layoutForWidth();
    void placeDrawer();

    ShellState m_state;
    bool m_dark = false;
    int m_width = 1440;
    WidthClass m_class = WidthClass::expanded;
    bool m_stateShown = false;  // a state was laid out once
    QString m_iconsKey;  // what the icons were last drawn for

    QWidget* m_sidebar;
    QLabel* m_sidebarLogo;
    QList<QToolButton*> m_sidebarEntries;
    QWidget* m_sidebarLine;
    QWidget* m_scrim;
    QWidget* m_drawer;
    QLabel* m_drawerLogo;
    QList<QToolButton*> m_drawerEntries;
    QWidget* m_header;
    QToolButton* m_menu;
    QLabel* m_headerLogo;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_progressBox;
    QProgressBar* m_progress;
    QLabel* m_progressText;
    QToolButton* m_theme;
    QLabel* m_saveChip;
    QToolButton* m_account;
    QProgressBar* m_headerLine;
    QVBoxLayout* m_column;
    QWidget* m_ribbon = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_statusBar = nullptr;
};

}  // namespace lumo
