#pragma once
// The strip above an open document: edit, preview and quality, with the
// number of QA issues on the quality tab.

#include "ui/shell/page_state.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace lumo {

class DocumentTabs : public QWidget {
    Q_OBJECT
public:
    explicit DocumentTabs(QWidget* parent = nullptr);
    void setState(DocumentView view, int qaIssues);
    void refreshIcons();

    QToolButton* tab(DocumentView view) const;
    QLabel* qaBadge() const { return m_badge; }

Q_SIGNALS:
    void viewChosen(DocumentView view);

private:
    QToolButton* m_tabs[3];
    QLabel* m_badge;
    DocumentView m_view = DocumentView::editor;
};

}  // namespace lumo
