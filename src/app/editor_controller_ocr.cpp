// OCR of the scanned PDF a failed import kept: the recognised lines become a
// new project of their own.

#include "app/editor_controller.h"
#include "app/file_names.h"

#include "domain/messages.h"
#include "filters/document_import.h"
#include "ocr/ocr_pipeline.h"

namespace lumo {

bool EditorController::ocrAvailable() const {
    const OcrModules modules = locateOcrModules(m_dataFolder);
    return modules.isComplete() && !modules.availableLanguages().isEmpty();
}

QStringList EditorController::ocrLanguages() const { return locateOcrModules(m_dataFolder).availableLanguages(); }

QCoro::Task<int> EditorController::runOcr(QString language) {
    if (m_pendingOcrBytes.isEmpty() || m_busy) co_return 0;
    const QString fileName = m_pendingOcrName.isEmpty() ? QStringLiteral("scan.pdf") : m_pendingOcrName;
    BusyFrame frame(*this);
    try {
        const OcrRunner runner(locateOcrModules(m_dataFolder));
        // The recognition may report a page after the controller ended.
        auto recognition = m_life.guard(
            runner.extract(m_pendingOcrBytes, language, [this, owner = m_life.watch()](int done, int total) {
                if (owner.alive()) Q_EMIT progress(messages::recognisingText(), done, total);
            }));
        const QStringList lines = co_await std::move(recognition);
        if (lines.isEmpty()) {
            m_error = messages::ocrFoundNoText();
            co_return 0;
        }
        ImportedDocument imported = importRecognisedLines(lines, fileName, _importLanguages());
        // A pending project (the new-project wizard's) is filled; otherwise
        // the lines become a project of their own.
        auto document = std::move(imported.document);
        _finalizeImport(std::move(document), fileName, imported.sourceBytes, formatKey(imported.format),
                        withoutExtension(fileName) + QStringLiteral(" (OCR)"), fileName);
        m_pendingOcrBytes.clear();
        m_pendingOcrName.clear();
        co_return int(lines.size());
    } catch (const std::exception& e) {
        m_error = _friendly(e);
        co_return 0;
    }
}

void EditorController::declineOcr() {
    if (m_pendingOcrBytes.isEmpty()) return;
    m_pendingOcrBytes.clear();
    m_pendingOcrName.clear();
    _notify();
}

}  // namespace lumo
