// Writing the translation out of the project: back into the source format,
// as XLIFF, as a project package, and the side products.

#include "app/editor_controller.h"

#include <QFileInfo>

namespace lumo {

bool EditorController::save() { return _save(false); }
bool EditorController::saveAs() { return _save(true); }

void EditorController::_finishSave() {
    flushAutosave(true);
    m_document->markSaved();
    m_exportPending = false;
}

bool EditorController::_save(bool forceDialog) {
    if (!m_document || m_busy) return false;
    bool written = false;
    _inBusyFrame([&] {
        const QString proposed = QFileInfo(m_gateway->currentPath().value_or(m_document->fileName())).fileName();
        const auto path = m_gateway->save(*m_document, m_document->changedSegments(), forceDialog, proposed);
        if (!path) return;
        _finishSave();
        written = true;
    });
    return written;
}

}  // namespace lumo
