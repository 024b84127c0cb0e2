#pragma once
// The program's top-level window: titled "Lumo", 1440x900 logical pixels at
// (10, 10), right to left, created hidden and shown once the event loop has
// drawn its first frame, so no empty window flashes.

#include <QMainWindow>

namespace lumo {

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(QWidget* content = nullptr);

    // Shows the window after the first pass of the event loop.
    void showOnFirstFrame();
};

}  // namespace lumo
