#pragma once
// The document's segments as a model (number, state, source, target and the
// reading text), and the views the page shows until richer ones are
// installed in their slots (EditorPage::setDocumentView): a reading view of
// the translation.

#include <QAbstractTableModel>
#include <QWidget>

class QListView;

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

QListView* createReadingView(SegmentTableModel& model, QWidget* parent);

}  // namespace lumo
