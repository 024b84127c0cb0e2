#pragma once
// The QA screens: the dialog (summary chips, one tile per segment with
// findings, report, fix all, close) and the document-quality view the page
// shows as its third document view. Both redraw from the controller's report
// and keep none of their own. A finding's tile (clicked, or Enter on it) makes
// its segment the active one in the grid; the dialog then closes or stays as
// the translator chose. Fix all first lists what it will change.

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumo {

class EditorController;
class EditorPage;
struct QaReport;
struct QaSegmentResult;

class QaDialog : public QDialog {
    Q_OBJECT
public:
    explicit QaDialog(EditorPage& page);
    void refresh();
    QPushButton* reportButton() const { return m_report; }
    QPushButton* fixAllButton() const { return m_fixAll; }
    // The chips' texts, in order.
    QStringList summaryTexts() const;
    void saveReport();
    // Lists the changes and, once the translator goes on, applies them.
    void fixAll();
    // Goes to segment `index` (and closes when the translator chose so).
    void goTo(int index);
    QCheckBox* closeOnGo() const { return m_closeOnGo; }

private:
    EditorPage& m_page;
    EditorController& m_controller;
    QCheckBox* m_closeOnGo;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QPushButton* m_report;
    QPushButton* m_fixAll;
};

class QualityView : public QWidget {
    Q_OBJECT
public:
    explicit QualityView(EditorPage& page);
    void refresh();

private:
    EditorPage& m_page;
    EditorController& m_controller;
    QLabel* m_empty;
    QPushButton* m_emptyRun;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
};

}  // namespace lumo
