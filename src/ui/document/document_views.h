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
    // The segment's state (SegmentState as an int), in every column.
    static constexpr int stateRole = Qt::UserRole + 1;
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

// The plain preview: one row per segment, its number in small muted digits, a
// bar in the brand colour once it is reviewed or approved, and its reading
// text right to left (an English text isolated inside it).
QListView* createReadingView(SegmentTableModel& model, QWidget* parent);

}  // namespace lumo
