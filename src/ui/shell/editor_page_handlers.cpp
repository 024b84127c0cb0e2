// The editor page's handlers: one controller command each, with the commit
// first step, the leave guard and the notice that reports the result.

#include "ui/shell/editor_page.h"

#include "ai/ai_key_store.h"
#include "async/worker_support.h"
#include "app/theme_controller.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/shell/notice.h"
#include "ui/shell/page_dialogs.h"
#include "ui/document/document_area.h"
#include "ui/grid/find_bar.h"
#include "ui/grid/segment_grid.h"
#include "ui/grid/target_editor.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace lumo {

namespace {

// Only the last suffix counts, lower-cased: "Report.XLF" gives "xlf" and matches, while
// "notes.xlf.bak" gives "bak" and does not. Matching names go to the controller's openPath instead
// of being read here.
bool isXliffName(const QString& name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == u"xlf" || suffix == u"xliff" || suffix == u"sdlxliff";
}

}  // namespace

// The signal goes first, so the grid commits its editor's text while that editor still has focus.
// The focus is cleared only when the focused widget lies inside this page.
void EditorPage::commitFirst() {
    Q_EMIT commitEdits();
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
}

// Asks only when the controller reports a pending export. Choosing export returns save()'s result,
// so a failed or cancelled save keeps the current document open. The final return covers a value
// outside the three choices.
bool EditorPage::leaveGuard() {
    if (!m_controller->exportPending()) return true;
    std::unique_ptr<QMessageBox> box(createLeaveGuard(this, exportFormat()));
    box->exec();
    switch (leaveChoiceOf(*box)) {
        case LeaveChoice::cancel: return false;
        case LeaveChoice::discard: return true;
        case LeaveChoice::save: return m_controller->save();
    }
    return false;
}

void EditorPage::newProject() {
    // The commit comes before the guard because the guard may save, and a save must see the typed
    // text.
    commitFirst();
    if (!leaveGuard()) return;
    runNewProjectWizard(*this);
}

void EditorPage::openProject(const QString& id) {
    commitFirst();
    if (!leaveGuard()) return;
    m_controller->openProject(id);
}

void EditorPage::deleteProject(const QString& id, const QString& name) {
    std::unique_ptr<QMessageBox> box(createDeleteConfirmation(this, name));
    box->exec();
    if (deleteConfirmed(*box)) m_controller->deleteProject(id);
}

void EditorPage::closeProject() {
    commitFirst();
    if (!leaveGuard()) return;
    m_controller->closeProject();
}

QCoro::Task<> EditorPage::importFile() {
    commitFirst();
    if (!leaveGuard()) co_return;
    // The QPointer shows whether the page was destroyed during an await; after that, no member may
    // be touched.
    QPointer<EditorPage> self(this);
    auto import = m_controller->importFile();
    co_await std::move(import);
    if (!self) co_return;
    // When the controller holds bytes waiting for OCR after the import, the offer follows.
    if (!m_controller->pendingOcrBytes().isEmpty()) {
        auto offer = offerOcr();
        co_await std::move(offer);
    }
}

QCoro::Task<> EditorPage::importPath(QString path, bool quiet) {
    QPointer<EditorPage> self(this);
    const QString name = QFileInfo(path).fileName();
    // Any std::exception thrown while opening, reading or importing becomes a notice naming the
    // file, unless quiet is set.
    try {
        if (isXliffName(name)) {
            auto open = m_controller->openPath(path);
            co_await std::move(open);
        } else {
            // Read on a worker, as the controller reads an XLIFF: a large PDF
            // would hold the window for as long as reading it takes.
            auto reading = runOnWorker([path] { return readWholeFile(path); });
            QByteArray bytes = co_await std::move(reading);
            if (!self) co_return;
            OpenedBinary file{name, std::move(bytes), QFileInfo(path).absoluteFilePath()};
            // The ".lumo" test ignores case, so "Work.LUMO" opens as a package; every other name
            // goes through the source import.
            if (name.endsWith(u".lumo", Qt::CaseInsensitive)) {
                m_controller->openLumoFile(file);
            } else {
                auto import = m_controller->importPickedSource(std::move(file));
                co_await std::move(import);
            }
        }
    } catch (const std::exception&) {
        if (self && !quiet) m_notices->show(messages::fileNotImportable(name));
    }
    // Also reached after a caught exception.
    if (!self) co_return;
    // With quiet set and no document after the attempt, any pending OCR is declined and the error
    // cleared, so nothing is reported.
    if (quiet && !m_controller->document()) {
        m_controller->declineOcr();
        m_controller->clearError();
        co_return;
    }
    if (!m_controller->pendingOcrBytes().isEmpty()) {
        auto offer = offerOcr();
        co_await std::move(offer);
    }
}

void EditorPage::openProjectFile() {
    // A package replaces what is open only after the dialog; the guard asks first.
    Q_EMIT commitEdits();
    if (!leaveGuard()) return;
    if (m_controller->openLumoProject()) {
        m_notices->show(messages::projectOpened());
        return;
    }
    // A cancelled dialog leaves no error and shows nothing.
    if (m_controller->error()) m_notices->show(*m_controller->error());
}

void EditorPage::openSample() {
    commitFirst();
    if (!leaveGuard()) return;
    m_controller->openDemo();
}

void EditorPage::save() {
    commitFirst();
    // The notice shows only when save() returns true; a failure or a cancellation shows nothing
    // here.
    if (m_controller->save()) m_notices->show(messages::exportSaved(exportFormat()));
}

void EditorPage::saveAs() {
    commitFirst();
    if (m_controller->saveAs()) m_notices->show(messages::exportSavedAsNew());
}

void EditorPage::exportXliff() {
    commitFirst();
    if (m_controller->exportXliff()) m_notices->show(messages::xliffExported());
}

void EditorPage::saveProjectFile() {
    commitFirst();
    if (m_controller->saveAsLumo()) m_notices->show(messages::packageSaved());
}

void EditorPage::nextSegment() {
    commitFirst();
    // The grid steps within the rows it shows, so a filter bounds the move. Once another view
    // replaces the grid, the controller steps instead.
    if (SegmentGrid* g = grid()) g->step(+1);
    else m_controller->nextSegment();
}

void EditorPage::previousSegment() {
    commitFirst();
    if (SegmentGrid* g = grid()) g->step(-1);
    else m_controller->previousSegment();
}

void EditorPage::undo() {
    commitFirst();
    m_controller->undo();
}

void EditorPage::redo() {
    commitFirst();
    m_controller->redo();
}

void EditorPage::find(bool withReplace) {
    // Without a document, or with another editor view installed, this does nothing. The view
    // switches to the editor so that the bar opens over the grid.
    if (!m_controller->document() || !grid()) return;
    setView(DocumentView::editor);
    documentArea().findBar().open(withReplace);
}

void EditorPage::findStep(int step) {
    if (!m_controller->document() || !grid()) return;
    FindBar& bar = documentArea().findBar();
    // A step with the bar hidden opens the bar without the replace row instead of moving, so the
    // first F3 never jumps.
    if (!bar.isVisible()) {
        find(false);
        return;
    }
    bar.step(step);
}

void EditorPage::copySourceToTarget() {
    commitFirst();
    // Without an active segment nothing happens, not even a notice.
    if (const Segment* active = m_controller->activeSegment()) showRefusal(m_controller->copySourceToTarget(*active));
}

void EditorPage::setSegmentState(const Segment& segment, SegmentState state) {
    commitFirst();
    showRefusal(m_controller->setSegmentState(segment, state));
}

void EditorPage::showRefusal(const std::optional<QString>& refusal) {
    // A nullopt shows no notice but still returns the caret.
    if (refusal) m_notices->show(*refusal);
    // The caret goes back to the target the command left.
    if (!m_controller->activeSegment()) return;
    // The caret returns to the grid's target field, because commitFirst cleared the focus before
    // the command ran.
    if (SegmentGrid* editor = grid()) editor->editor()->field()->setFocus(Qt::OtherFocusReason);
}

void EditorPage::configureAiFromSettings() {
    // Runs before each suggestion, so saved settings apply to the next request. The key comes from
    // the key store in the data folder, not from the settings.
    m_controller->configureAi(m_settings.aiBaseUrl, loadAiKey(m_dataFolder), m_settings.aiModel, m_settings.aiProxy);
}

QCoro::Task<> EditorPage::aiSuggestion() {
    commitFirst();
    QPointer<EditorPage> self(this);
    configureAiFromSettings();
    auto suggest = m_controller->suggestActive();
    const std::optional<QString> message = co_await std::move(suggest);
    if (!self) co_return;
    // A returned message, such as a refusal or an error, is shown as it is; nullopt shows the
    // ready notice.
    m_notices->show(message.value_or(messages::aiSuggestionReady()));
}

QCoro::Task<> EditorPage::addTermFromSelection(QString selection) {
    commitFirst();
    QPointer<EditorPage> self(this);
    // The dialog is named by "quick-term:" followed by the selection. Only an Accepted result
    // gives a notice; a rejection or a nullopt from the launcher shows nothing.
    const std::optional<int> result = co_await m_dialogs.run(QStringLiteral("quick-term:") + selection);
    if (self && result == QDialog::Accepted) m_notices->show(messages::termAddedFromSelection(selection));
}

void EditorPage::bilingualExport() {
    commitFirst();
    m_notices->show(m_controller->exportBilingualDocx() ? messages::bilingualSaved() : messages::bilingualFailed());
}

QCoro::Task<> EditorPage::sync() {
    commitFirst();
    QPointer<EditorPage> self(this);
    // When signed out, the sync never runs from this call. An unavailable sync shows its reason;
    // otherwise a sign-in notice shows and the account dialog opens.
    if (!m_controller->isSignedIn()) {
        // Without a server (or one the service cannot be made for) signing in cannot help.
        if (const std::optional<QString> reason = m_controller->syncUnavailableReason()) {
            m_notices->show(*reason);
            co_return;
        }
        m_notices->show(messages::syncSignInFirstNotice());
        co_await m_dialogs.run(QStringLiteral("account"));
        co_return;
    }
    auto run = m_controller->syncNow();
    const std::optional<SyncRunResult> result = co_await std::move(run);
    if (!self) co_return;
    if (!result) {
        // A nullopt result shows the controller's error when there is one, else the generic
        // failure.
        m_notices->show(m_controller->error().value_or(messages::syncFailed()));
        co_return;
    }
    m_notices->show(messages::syncResult(result->pushed, result->applied, result->conflicts));
    // The counts notice comes first; the conflicts dialog opens only when conflicts remain after
    // the run.
    if (!m_controller->conflicts().isEmpty()) co_await m_dialogs.run(QStringLiteral("conflicts"));
}

void EditorPage::account() {
    commitFirst();
    // The account is restored before the dialog opens, so the dialog starts from the stored
    // account.
    m_controller->restoreAccount();
    m_dialogs.run(QStringLiteral("account"));
}

void EditorPage::chooseSection(ShellSection section) {
    switch (section) {
        case ShellSection::projects:
            // Closing goes through closeProject, so the commit and the leave guard apply. Without
            // a document this does nothing.
            if (m_controller->document()) closeProject();
            return;
        case ShellSection::memory:
            if (!m_controller->document()) {
                m_notices->show(messages::memoryNeedsDocument());
                return;
            }
            // Too narrow for the panel beside the document: the entry says why instead of doing nothing.
            if (width() < metrics::tmPanelFrom) {
                m_notices->show(messages::memoryNeedsWiderWindow());
                return;
            }
            // Only the flag flips; refresh decides whether the panel appears, since it also needs
            // a document and a project that is not pending.
            m_showTmPanel = !m_showTmPanel;
            refresh();
            return;
        case ShellSection::glossary: m_dialogs.run(QStringLiteral("glossary")); return;
        // The dialog reloads the page's settings after each save.
        case ShellSection::settings: m_dialogs.run(QStringLiteral("settings")); return;
    }
}

OcrOfferDialog* EditorPage::createOcrOffer() {
    // The page is the parent; the caller holds the dialog in a unique_ptr.
    return new OcrOfferDialog(m_controller->pendingOcrName(), m_controller->ocrAvailable(),
                              m_controller->ocrLanguages(), m_settings.ocrLanguage, this);
}

QCoro::Task<> EditorPage::offerOcr() {
    QPointer<EditorPage> self(this);
    std::unique_ptr<OcrOfferDialog> dialog(createOcrOffer());
    const bool run = dialog->exec() == QDialog::Accepted;
    const QString language = dialog->language();
    // The dialog is destroyed before OCR is awaited, after its choice and language were read.
    dialog.reset();
    if (!run) {
        // Declining lets the controller drop the pending bytes; no notice shows.
        m_controller->declineOcr();
        co_return;
    }
    auto ocr = m_controller->runOcr(language);
    const int lines = co_await std::move(ocr);
    if (!self) co_return;
    // For example, 12 lines give the extracted-lines notice with 12, and 0 lines give the
    // no-result notice.
    m_notices->show(lines > 0 ? messages::ocrLinesExtracted(lines) : messages::ocrNoResult());
}

void EditorPage::toggleTheme() {
    // Without a theme controller instance, nothing happens.
    if (ThemeController* theme = ThemeController::instance()) theme->toggle(Tokens::isDark());
}

bool EditorPage::confirmClose() {
    commitFirst();
    // A cancel keeps the window open and writes nothing.
    if (!leaveGuard()) return false;
    m_controller->flushAutosave(false);
    return true;
}

void EditorPage::writePending() {
    // No guard and no focus change: the edits are committed and the pending ones written, without
    // asking anything.
    Q_EMIT commitEdits();
    m_controller->flushAutosave(false);
}

}  // namespace lumo
