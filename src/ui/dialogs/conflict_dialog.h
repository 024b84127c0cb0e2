#pragma once
// The conflicts a synchronisation left: per segment the source, my version
// and the server's, with "keep mine" and "use the server's". It redraws on
// every controller change, so settling the last one shows the empty text and
// the title's count drops to 0. Closing leaves the rest in the controller.

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace lumo {

class EditorPage;

class ConflictDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConflictDialog(EditorPage& page);
    // The entries shown now: one per conflict, in the controller's order.
    int entryCount() const;
    QWidget* list() const { return m_list; }

private:
    void refresh();
    QWidget* entry(int index);

    EditorPage& m_page;
    QLabel* m_title;
    QWidget* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_entries;
    QLabel* m_empty;
};

}  // namespace lumo
