// Writing the translation out of the project: back into the source format,
// as XLIFF, as a project package, and the side products.

#include "app/editor_controller.h"

#include "settings/settings_store.h"
#include "app/file_names.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/document_import.h"
#include "app/filter_options.h"
#include "filters/docx_writer.h"
#include "projects/project_package.h"
#include "quality/qa_report_file.h"
#include "settings/settings_store.h"
#include "terminology/tbx.h"

#include <QFileInfo>
#include <chrono>

namespace lumo {

bool EditorController::save() { return _save(false); }
bool EditorController::saveAs() { return _save(true); }

void EditorController::_finishSave() {
    flushAutosave(true);
    m_document->markSaved();
    m_exportPending = false;
    _writeWorkInProgress();
}

bool EditorController::_save(bool forceDialog) {
    if (!m_document || m_busy) return false;
    bool written = false;
    _inBusyFrame([&] {
        if (m_sourceFormat != DocumentFormat::xliff) {
            // The stored original, never an earlier save's output, takes the targets.
            const MergeOptions options = mergeOptionsFrom(SettingsStore(m_dataFolder).load(), m_sourceFormat);
            const MergedDocument merged = mergeTranslation(m_sourceFormat, m_sourceBytes, *m_document,
                                                           m_project ? m_project->fileName : QString(), options);
            if (!m_gateway->exportBinary(merged.bytes, merged.fileName, forceDialog)) return;
            _finishSave();
            written = true;
        } else {
            const QString proposed = QFileInfo(m_gateway->currentPath().value_or(m_document->fileName())).fileName();
            if (!m_gateway->save(*m_document, m_document->changedSegments(), forceDialog, proposed)) return;
            _finishSave();
            written = true;
        }
    });
    return written;
}

bool EditorController::exportXliff() {
    if (!m_document || m_busy) return false;
    bool written = false;
    _inBusyFrame([&] {
        flushAutosave(false);
        std::vector<const Segment*> all;
        all.reserve(m_document->segments().size());
        for (const Segment& s : m_document->segments()) all.push_back(&s);
        const QByteArray bytes = XliffCodec::exportDocument(*m_document, all);
        written = m_gateway->saveBinary(bytes, withoutExtension(displayName()) + QStringLiteral(".xlf")).has_value();
    });
    return written;
}

bool EditorController::saveAsLumo() {
    if (!m_project || m_busy) return false;
    QString folder;
    try {
        folder = m_projects.projectDirectory(m_project->id);
    } catch (const std::exception&) {
        m_error = messages::storeCannotPack();
        _notify();
        return false;
    }
    bool written = false;
    _inBusyFrame([&] {
        flushAutosave(false);
        const QByteArray package = packProject(folder, manifestOf(*m_project, m_projects.remoteInfo(m_project->id),
                                                                  SettingsStore(m_dataFolder).load().serverUrl));
        written = m_gateway->saveBinary(package, withoutExtension(displayName()) + QStringLiteral(".lumo")).has_value();
    });
    return written;
}

bool EditorController::exportBilingualDocx() {
    if (!m_document || m_document->segments().empty() || m_busy) return false;
    bool written = false;
    _inBusyFrame([&] {
        std::vector<ReviewRow> rows;
        for (const Segment& s : m_document->segments()) rows.push_back({s.sourceText(), s.targetText()});
        const QString language =
            m_document->files().empty() ? QStringLiteral("en") : m_document->files().front().sourceLanguage;
        const QByteArray bytes = buildBilingualDocx(rows, language, messages::bilingualTitle(displayName()));
        written = m_gateway->saveBinary(bytes, withoutExtension(displayName()) + QStringLiteral("-bilingual.docx"))
                      .has_value();
    });
    return written;
}

bool EditorController::exportTmx() {
    const auto pair = languagePair();
    const QByteArray tmx = pair ? m_memory.exportTmx(pair->first, pair->second) : m_memory.exportTmx();
    return m_gateway->saveBinary(tmx, QStringLiteral("velmora-memory.tmx")).has_value();
}

bool EditorController::exportGlossaryTbx() {
    const auto pair = languagePair();
    if (!pair) return false;
    const QString tbx = buildTbx(m_terminology.list(pair->first, pair->second));
    return m_gateway->saveBinary(tbx.toUtf8(), QStringLiteral("glossary.tbx")).has_value();
}

bool EditorController::exportGlossaryCsv() {
    const auto pair = languagePair();
    if (!pair) return false;
    return m_gateway->saveBinary(m_terminology.exportCsv(pair->first, pair->second), QStringLiteral("glossary.csv"))
        .has_value();
}

bool EditorController::exportQaReport() {
    if (!m_qaReport) return false;
    const QByteArray text = qaReportMarkdown(*m_qaReport, std::chrono::system_clock::now());
    return m_gateway->saveBinary(text, qaReportFileName(displayName())).has_value();
}

bool EditorController::exportPretranslateReport() {
    if (!m_pretranslateReport) return false;
    const PretranslateReport& r = *m_pretranslateReport;
    const QString csv = QStringLiteral("metric,value\nfilled,%1\nno_match,%2\nalready_translated,%3\ntagged,%4\n"
                                       "tags_to_place,%5\nlocked,%6\naverage_score,%7\nthreshold,0.85\n")
                            .arg(r.filled)
                            .arg(r.noMatch)
                            .arg(r.alreadyTranslated)
                            .arg(r.tagged)
                            .arg(r.tagsToPlace)
                            .arg(r.locked)
                            .arg(r.averageScore, 0, 'f', 4);
    return m_gateway->saveBinary(csv.toUtf8(), withoutExtension(displayName()) + QStringLiteral("-pretranslate.csv"))
        .has_value();
}

}  // namespace lumo
