// The controller's state, derived values and the frame every long command runs in.

#include "app/editor_controller.h"
#include "filters/docx_filter.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/document_import.h"

#include <QFileInfo>
#include <QCoreApplication>

namespace lumo {

EditorController::EditorController(TranslationMemory& memory, ProjectStore& projects, TerminologyStore& terminology,
                                   std::unique_ptr<FileGateway> gateway, Clock& clock, QString dataFolder,
                                   QObject* parent)
    : QObject(parent),
      m_memory(memory),
      m_projects(projects),
      m_terminology(terminology),
      m_gateway(std::move(gateway)),
      m_clock(clock),
      m_dataFolder(std::move(dataFolder)) {
    try {
        m_tmEntryCount = m_memory.count();
    } catch (const std::exception&) {
        // The count is only shown; a memory that cannot count yet still works.
    }
}

EditorController::~EditorController() {
    dispose();
}

void EditorController::_notify() {
    if (!m_life.ended()) Q_EMIT changed();
}

QString EditorController::_friendly(const std::exception& failure) const { return userMessage(failure); }

void EditorController::_fail(const std::exception& failure) {
    m_error = _friendly(failure);
    _notify();
}

bool EditorController::_inBusyFrame(const std::function<void()>& command) {
    BusyFrame frame(*this);
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        m_error = _friendly(e);
        return false;
    }
}

std::function<void(qint64, qint64)> EditorController::_progressFromWorker(const QString& what) {
    // The worker never touches the controller, which may end on this thread
    // at any moment: it posts to the application object, which outlives both,
    // and the controller's life is asked back here, where it ends.
    return [this, owner = m_life.watch(), what](qint64 done, qint64 total) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [this, owner, what, done, total] {
                if (owner.alive()) Q_EMIT progress(what, done, total);
            },
            Qt::QueuedConnection);
    };
}

void EditorController::clearError() {
    m_error.reset();
    _notify();
}

Segment* EditorController::_segment(const SegmentRef& ref) const {
    return m_document ? m_document->findSegment(ref) : nullptr;
}

const Segment* EditorController::activeSegment() const { return m_activeRef ? _segment(*m_activeRef) : nullptr; }

QString EditorController::displayName() const {
    if (m_project && m_sourceFormat != DocumentFormat::xliff && !m_project->fileName.isEmpty()) return m_project->fileName;
    if (m_project && !m_project->name.isEmpty()) return m_project->name;
    if (m_gateway->currentPath()) return QFileInfo(*m_gateway->currentPath()).fileName();
    if (m_document && !m_document->fileName().isEmpty()) return m_document->fileName();
    return messages::noFile();
}

QString EditorController::sourceLanguage() const {
    if (!m_document || m_document->files().empty()) return QStringLiteral("EN");
    return m_document->files().front().sourceLanguage.toUpper();
}

QString EditorController::targetLanguage() const {
    if (!m_document || m_document->files().empty()) return QStringLiteral("FA");
    return m_document->files().front().targetLanguage.value_or(QStringLiteral("fa")).toUpper();
}

std::optional<std::pair<QString, QString>> EditorController::languagePair() const {
    if (!m_document || m_document->files().empty()) return std::nullopt;
    const XliffFileInfo& file = m_document->files().front();
    return std::make_pair(file.sourceLanguage, file.targetLanguage.value_or(QStringLiteral("fa")));
}

std::pair<QString, QString> EditorController::_pairOrDefault() const {
    const LanguagePair fallback;
    return languagePair().value_or(std::make_pair(fallback.source, fallback.target));
}

int EditorController::totalCount() const { return m_document ? int(m_document->segments().size()) : 0; }

int EditorController::translatedCount() const { return m_document ? m_document->translatedCount() : 0; }

double EditorController::progress() const { return m_document ? m_document->progress() : 0.0; }

const std::vector<DocxStyledParagraph>& EditorController::docxStyledParagraphs() const {
    if (!m_styledParagraphs)
        m_styledParagraphs = m_sourceFormat == DocumentFormat::docx
                                 ? readDocxStyledParagraphs(DocxDocument(m_sourceBytes))
                                 : std::vector<DocxStyledParagraph>();
    return *m_styledParagraphs;
}

bool EditorController::isPending() const { return m_project && m_project->sourceFormat == u"pending"; }

}  // namespace lumo
