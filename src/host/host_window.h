#pragma once
// The program's top-level window: titled "Lumo", 1440x900 logical pixels at
// (10, 10) unless a size and place were kept from the last run, right to
// left, created hidden and shown once the event loop has drawn its first
// frame, so no empty window flashes. The program's icon is drawn once that
// frame is painted, and firstFramePainted() is sent then. Closing it asks the page first (the leave guard) and
// keeps the window's place and the open project for the next start.

#include <QMainWindow>
#include <optional>

namespace lumo {

class EditorPage;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // `stateFile` keeps the window's place and the last project (none: nothing kept).
    explicit HostWindow(QString stateFile = {});

    // Makes `page` the window's content. The page is made with this window as
    // its parent: a page moved into the window afterwards has every widget
    // styled a second time.
    void setPage(EditorPage* page);

    // Shows the window after the first pass of the event loop.
    void showOnFirstFrame();
    // The place and size kept from the last run, when there is one.
    void restorePlacement();
    // The project open when the window last closed, if any.
    std::optional<QString> lastProjectId() const;
    // Keeps the window's place and the open project (also done on close).
    void keepState();

Q_SIGNALS:
    // Once, after the window's first frame is painted, children and all.
    void firstFramePainted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EditorPage* m_page = nullptr;
    QString m_stateFile;
    bool m_painted = false;
};

}  // namespace lumo
