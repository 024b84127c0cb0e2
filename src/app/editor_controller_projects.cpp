// Opening, importing, creating, closing and deleting projects.

#include "app/editor_controller.h"
#include "app/file_names.h"

#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "domain/inline_codec.h"
#include "filters/document_import.h"
#include "app/filter_options.h"
#include "settings/settings_store.h"
#include "async/worker_support.h"
#include "projects/project_package.h"

#include <QFile>
#include <QFileInfo>

namespace lumo {

void EditorController::loadRecent() {
    try {
        m_recentProjects = m_projects.all();
        _notify();
    } catch (const std::exception& e) {
        _fail(e);
    }
}

void EditorController::_refreshProjectSummary() {
    m_recentProjects = m_projects.all();
    if (!m_project) return;
    for (const auto& summary : m_recentProjects)
        if (summary.id == m_project->id) m_project = summary;
}

void EditorController::_attach(ProjectSession session) {
    // What the project open until now holds and has not written goes first:
    // its document is about to go.
    flushAutosave(false);
    m_document = std::move(session.document);
    m_project = session.summary;
    m_pretranslateReport.reset();
    m_qaReport.reset();
    _forgetDocumentState();
    for (UncommittedText& kept : session.uncommitted)
        if (kept.text) m_uncommitted.insert(kept.segment, std::move(*kept.text));
    m_gateway->forgetCurrentPath();
    _setSource(std::move(session.sourceBytes),
               formatFromKey(session.summary.sourceFormat).value_or(DocumentFormat::xliff));
    m_cursorOrdinal = session.cursor;
    m_savedChangeCounts.clear();
    m_savedChangeCounts.reserve(m_document->segments().size());
    for (const Segment& s : m_document->segments()) m_savedChangeCounts.push_back(s.changeCount());
    m_exportPending = m_storedExportPending = session.exportPending;
    m_propagateRepetitions = session.propagateRepetitions;
    m_tmMatches.clear();
    if (!m_document->segments().empty()) {
        m_activeRef = m_document->segments().front().ref();
        _scheduleTmSearch();
    }
    loadGlossary();
}

void EditorController::_setSource(QByteArray bytes, DocumentFormat format) {
    m_sourceBytes = std::move(bytes);
    m_sourceFormat = format;
    m_styledParagraphs.reset();
}

void EditorController::openProject(const QString& id) {
    if (m_busy) return;
    _inBusyFrame([&] {
        _attach(m_projects.open(id));
        m_recentProjects = m_projects.all();
    });
}

QCoro::Task<> EditorController::openPath(QString path) {
    if (m_busy) co_return;
    // Read on a worker: a large file would hold the window for as long as
    // reading it takes. A read failure reaches the caller.
    auto reading = m_life.guard(runOnWorker([path] { return readWholeFile(path); }));
    const QByteArray bytes = co_await std::move(reading);
    if (m_busy) co_return;  // another command began while the file was read
    auto import = _importSource(bytes, QFileInfo(path).fileName(), path, true);
    co_await std::move(import);
    if (m_project && !m_error) m_gateway->setCurrentPath(path);
}

QCoro::Task<> EditorController::createProjectFrom(OpenedXliff opened) {
    if (m_busy) co_return;
    auto import = _importSource(opened.bytes, opened.name, std::nullopt, true);
    co_await std::move(import);
}

namespace {
// What the worker of an import gives back: the document read and, for a new
// project, its files already written.
struct ReadSource {
    ImportedDocument imported;
    std::optional<PreparedProject> prepared;
};
}  // namespace

void EditorController::_finalizeImport(std::unique_ptr<XliffDocument> document, const QString& fileName,
                                       const QByteArray& sourceBytes, const QString& sourceFormat,
                                       const std::optional<QString>& displayName,
                                       const std::optional<QString>& sourcePath,
                                       std::optional<PreparedProject> prepared) {
    if (isPending()) {
        _attach(m_projects.attachSource(std::move(document), fileName, m_project->id, sourceBytes, sourceFormat));
    } else {
        // An import that wrote the project's files on its worker hands them over.
        PreparedProject files = prepared ? std::move(*prepared) : m_projects.prepare(*document, sourceBytes);
        _attach(m_projects.record(std::move(files), std::move(document), displayName.value_or(withoutExtension(fileName)),
                                  sourceBytes, sourcePath.value_or(fileName), sourceFormat));
    }
    m_recentProjects = m_projects.all();
}

LanguagePair EditorController::_importLanguages() const {
    LanguagePair languages;
    if (!isPending()) return languages;
    languages.source = m_project->sourceLang;
    if (m_project->targetLang) languages.target = *m_project->targetLang;
    return languages;
}

QCoro::Task<> EditorController::_importSource(QByteArray bytes, QString fileName, std::optional<QString> sourcePath,
                                              bool asXliff) {
    BusyFrame frame(*this);
    // A scan kept by an earlier import is not this file.
    m_pendingOcrBytes.clear();
    m_pendingOcrName.clear();
    Q_EMIT progress(messages::readingDocument(), 0, 0);
    try {
        // Reading the file and writing the new project's files are work for a
        // worker thread while the window stays live (50,000 segments take a
        // second); the project is listed here. A pending project is filled
        // here, in one step with its listing.
        const ImportOptions options = importOptionsFrom(SettingsStore(m_dataFolder).load());
        const ProjectStore& projects = m_projects;
        const bool newProject = !isPending();
        const LanguagePair languages = _importLanguages();
        auto reading = m_life.guard(runOnWorker([bytes, fileName, asXliff, options, languages, newProject, &projects] {
            ReadSource read;
            if (!asXliff) {
                read.imported = importDocumentBytes(bytes, fileName, options, languages);
            } else {
                read.imported.document = XliffCodec::import(bytes, fileName);
                read.imported.sourceBytes = bytes;
            }
            if (newProject) read.prepared = projects.prepare(*read.imported.document, read.imported.sourceBytes);
            // The first lookup by name builds the document's name index: here,
            // off the window's thread, rather than at the window's first lookup.
            if (const auto& segments = read.imported.document->segments(); !segments.empty())
                read.imported.document->unitOf(segments.front().ref());
            return read;
        }));
        ReadSource read = co_await std::move(reading);
        auto document = std::move(read.imported.document);
        _finalizeImport(std::move(document), fileName, read.imported.sourceBytes, formatKey(read.imported.format),
                        std::nullopt, sourcePath, std::move(read.prepared));
        for (const QString& text : read.imported.notices) Q_EMIT notice(text);
    } catch (const FormatError& e) {
        if (!fileName.endsWith(u".pdf", Qt::CaseInsensitive)) {
            m_error = e.message();
            co_return;
        }
        // A PDF without a readable text layer may still be a scan: keep it for OCR.
        m_pendingOcrBytes = bytes;
        m_pendingOcrName = fileName;
        m_error = e.message() + messages::ocrOffer();
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
}

QCoro::Task<> EditorController::openDocxBytes(QByteArray bytes, QString fileName) {
    return _importSource(std::move(bytes), std::move(fileName), std::nullopt, false);
}
QCoro::Task<> EditorController::openPptxBytes(QByteArray bytes, QString fileName) {
    return openDocxBytes(std::move(bytes), std::move(fileName));
}
QCoro::Task<> EditorController::openXlsxBytes(QByteArray bytes, QString fileName) {
    return openDocxBytes(std::move(bytes), std::move(fileName));
}
QCoro::Task<> EditorController::openPdfBytes(QByteArray bytes, QString fileName) {
    return openDocxBytes(std::move(bytes), std::move(fileName));
}
QCoro::Task<> EditorController::openTxtBytes(QByteArray bytes, QString fileName) {
    return openDocxBytes(std::move(bytes), std::move(fileName));
}

QCoro::Task<> EditorController::importFile() {
    if (m_busy) co_return;
    std::optional<OpenedBinary> file;
    try {
        file = m_gateway->openBinary(
            {QStringLiteral("docx"), QStringLiteral("pptx"), QStringLiteral("xlsx"), QStringLiteral("pdf"),
             QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("xlf"), QStringLiteral("xliff")},
            messages::importFileLabel());
    } catch (const std::exception& e) {
        _fail(e);
    }
    if (!file) co_return;
    auto import = openDocxBytes(file->bytes, file->name);
    co_await std::move(import);
}

std::optional<OpenedBinary> EditorController::pickSourceFile() {
    if (m_busy) return std::nullopt;
    return m_gateway->openBinary({QStringLiteral("docx"), QStringLiteral("pptx"), QStringLiteral("xlsx"),
                                  QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("md"),
                                  QStringLiteral("xlf"), QStringLiteral("xliff")},
                                 messages::sourceFileLabel());
}

QCoro::Task<bool> EditorController::importPickedSource(OpenedBinary file) {
    if (m_busy) co_return false;
    auto import = openDocxBytes(file.bytes, file.name);
    co_await std::move(import);
    co_return !m_error && m_document;
}

void EditorController::createEmptyProject(const QString& name, const QString& sourceLanguage,
                                          const std::optional<QString>& targetLanguage) {
    if (m_busy) return;
    _inBusyFrame([&] {
        _attach(m_projects.createEmpty(name.trimmed(), sourceLanguage, targetLanguage.value_or(QStringLiteral("fa"))));
        m_recentProjects = m_projects.all();
    });
}

bool EditorController::openLumoProject() {
    if (m_busy) return false;
    std::optional<OpenedBinary> file;
    try {
        file = m_gateway->openBinary({QStringLiteral("lumo")}, messages::lumoPackageLabel());
    } catch (const std::exception& e) {
        _fail(e);
        return false;
    }
    if (!file) return false;
    return openLumoFile(*file);
}

bool EditorController::openLumoFile(const OpenedBinary& file) {
    if (m_busy) return false;
    return _inBusyFrame([&] {
        _attach(openLumoPackage(m_projects, file.bytes, file.name));
        m_recentProjects = m_projects.all();
    });
}

void EditorController::openDemo() {
    if (m_busy) return;
    _inBusyFrame([&] {
        QFile demo(QStringLiteral(":/assets/demo.xlf"));
        if (!demo.open(QIODevice::ReadOnly)) throw IoError(messages::demoNotOpened(demo.errorString()));
        flushAutosave(false);
        m_document = XliffCodec::import(demo.readAll(), QStringLiteral("demo.xlf"));
        m_project.reset();
        _setSource({}, DocumentFormat::xliff);
        m_qaReport.reset();
        _forgetDocumentState();
        m_cursorOrdinal = 0;
        m_savedChangeCounts.clear();
        m_exportPending = m_storedExportPending = false;
        m_activeRef.reset();
        if (!m_document->segments().empty()) m_activeRef = m_document->segments().front().ref();
        m_tmMatches.clear();
        _scheduleTmSearch();
        loadGlossary();
    });
}

// A suggestion or a conflict names a segment of the document it was made
// for; another document may have a segment with the same name.
void EditorController::_forgetDocumentState() {
    m_history.clear();
    m_changedSinceOpen.clear();
    m_pretranslated.clear();
    m_repetitions.reset();
    m_propagated.clear();
    m_propagateRepetitions = true;
    m_suggestion.reset();
    m_suggestionRef.reset();
    m_conflicts.clear();
    if (m_uncommittedTimer) m_clock.cancelTimer(*m_uncommittedTimer);
    m_uncommittedTimer.reset();
    m_uncommitted.clear();
    m_unwrittenUncommitted.clear();
}

void EditorController::_clearOpenState() {
    m_document.reset();
    m_project.reset();
    m_activeRef.reset();
    m_savedChangeCounts.clear();
    m_tmMatches.clear();
    m_exportPending = m_storedExportPending = false;
    _setSource({}, DocumentFormat::xliff);
    _forgetDocumentState();
    m_cursorOrdinal = 0;
    m_gateway->forgetCurrentPath();
    // The closed project's terms must not stay on screen.
    loadGlossary();
}

void EditorController::closeProject() {
    flushAutosave(false);
    try {
        if (m_project) m_projects.markClosed(m_project->id);
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
    _clearOpenState();
    loadRecent();
}

void EditorController::deleteProject(const QString& id) {
    try {
        m_projects.deleteProject(id);
        if (m_project && m_project->id == id) _clearOpenState();
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
    loadRecent();
}

}  // namespace lumo
