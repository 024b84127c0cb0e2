#pragma once
// The screenshot mode: opens what it is given as the program would, waits
// until the controller is idle (the opening done, the active segment's TM
// lookup run), makes segment N active, switches the view, opens the named
// dialog, then writes the window with the dialog drawn over it as a PNG.

#include "host/host_options.h"

#include <QCoroTask>

class QApplication;

namespace lumo {

class EditorPage;
class HostWindow;

// Exit codes: 0 written; 2 when the file cannot be opened, the dialog is
// unknown or the PNG cannot be written (the reason on stderr).
QCoro::Task<int> takeScreenshot(const HostOptions& options, EditorPage& page, HostWindow& window);

}  // namespace lumo
