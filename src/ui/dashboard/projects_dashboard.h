#pragma once
// The projects dashboard, shown when nothing is open: every project (most
// recently opened first) as a card with its progress, a filter by name, and
// the actions sample file, open .lumo package and new project. Cards are
// painted by a delegate over a list model, so hundreds of projects cost no
// widgets. Below 640 pixels the header's actions stack under the title and
// the sample-file action is hidden.

#include "projects/project_store.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QAction;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;

namespace lumo {

class ProjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void setProjects(std::vector<ProjectSummary> projects);
    const ProjectSummary& project(int row) const { return m_projects[size_t(row)]; }
    const std::vector<ProjectSummary>& projects() const { return m_projects; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ProjectSummary> m_projects;
};

// Where the parts of a card lie, for painting and for clicks.
struct CardGeometry {
    QRect card, name, remove, file, chips, progress, progressText, open;
};

class ProjectCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ProjectCardDelegate(const ProjectListModel& model, QObject* parent);
    void setCardSize(QSize size) { m_cardSize = size; }
    QSize cardSize() const { return m_cardSize; }
    CardGeometry geometry(const QRect& cell, Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    void openRequested(const QString& id);
    void deleteRequested(const QString& id, const QString& name);

private:
    const ProjectSummary& summaryOf(const QModelIndex& index) const;
    const ProjectListModel& m_model;
    QSize m_cardSize;
};

class ProjectsDashboard : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsDashboard(QWidget* parent = nullptr);
    void setProjects(std::vector<ProjectSummary> projects);
    // The page's width decides cards and header (stacked below 640).
    void setAvailableWidth(int width);
    void refreshIcons();

    QLineEdit* filter() const { return m_filter; }
    QListView* cards() const { return m_cards; }
    QPushButton* sampleButton() const { return m_sample; }
    QPushButton* packageButton() const { return m_package; }
    QPushButton* newButton() const { return m_new; }
    bool stacked() const { return m_stacked; }
    int visibleProjectCount() const;
    ProjectCardDelegate* delegate() const { return m_delegate; }

Q_SIGNALS:
    void openProject(const QString& id);
    void deleteProject(const QString& id, const QString& name);
    void newProject();
    void openSample();
    void openPackage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shows the cards, the no-match line or the empty state. Chosen when the
    // dashboard shows: a list set while it is hidden (the page's start, an
    // open document) lays out only the body that will be seen.
    void showBody();
    QWidget* emptyState();

    ProjectListModel* m_model;
    QSortFilterProxyModel* m_proxy;
    ProjectCardDelegate* m_delegate;
    QBoxLayout* m_header;
    QBoxLayout* m_actions;
    QPushButton* m_sample;
    QPushButton* m_package;
    QPushButton* m_new;
    QLineEdit* m_filter;
    QAction* m_clearFilter;
    QStackedWidget* m_body;
    QListView* m_cards;
    QLabel* m_noMatch;
    QLabel* m_emptyIcon = nullptr;  // with the empty state, made when first needed
    QWidget* m_empty = nullptr;
    bool m_bodyChosen = false;
    bool m_stacked = false;
};

}  // namespace lumo
