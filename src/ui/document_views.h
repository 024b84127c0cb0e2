#pragma once
// The document's three views as the page shows them until richer ones are
// installed in their slots (EditorPage::setDocumentView): a read-only table
// of the segments (number, state, source, target) whose selection is the
// active segment, a reading view of the translation, and the QA findings
// with the command that checks again.

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

class QListView;
class QListWidget;
class QPushButton;
class QLabel;

namespace lumo {

class EditorController;

class SegmentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { number, state, source, target, reading, columnCount_ };
    explicit SegmentTableModel(EditorController& controller, QObject* parent = nullptr);
    // Another document: the rows are rebuilt. The same document: its rows redrawn.
    void refresh();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    EditorController& m_controller;
    const void* m_document = nullptr;
    int m_rows = 0;
};

class SegmentListView : public QTableView {
    Q_OBJECT
public:
    SegmentListView(EditorController& controller, SegmentTableModel& model, QWidget* parent = nullptr);
    // Selects the controller's active segment.
    void followActive();

private:
    EditorController& m_controller;
    bool m_following = false;
};

QListView* createReadingView(SegmentTableModel& model, QWidget* parent);

class QualityList : public QWidget {
    Q_OBJECT
public:
    QualityList(EditorController& controller, QWidget* parent = nullptr);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    EditorController& m_controller;
    QPushButton* m_run;
    QLabel* m_summary;
    QListWidget* m_list;
};

}  // namespace lumo
