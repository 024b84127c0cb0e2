#pragma once
// The editor controller: the one object that holds the open project and carries
// out every command of the editor. Screens read its state and call its
// operations; it emits changed() after every change so they redraw.
//
// Every change of a target or state, whatever the command, takes one path: it
// is written, becomes one step of the undo history (sync pulls excepted), and
// the listeners hear segmentsChanged() with the positions written, then
// changed().
//
// Failures of a command end as the one-line error() (the failure's own message)
// and leave the state attached before the failure as it was. Commands with an
// expected refusal return a Persian message instead. Edits reach the project
// database 2 seconds after the last one (autosave), and before any save or close.
//
// Long work (pre-translation, alignment, OCR, sync) runs as a coroutine that
// hands the event loop back between steps and reports progress(); the busy()
// flag is set meanwhile and most commands do nothing while it is. Network
// commands (AI suggestions, account, sync) are coroutines too; their failures
// end as returned Persian messages or error(), never as exceptions.
//
// A command still waiting when the controller is disposed or destroyed ends
// at its next step without touching the controller: whoever awaits it gets
// OwnerEnded (app/lifetime_guard.h). The work itself (a worker thread, a
// request) runs to its end with what it was given; what it uses of the
// controller's services it holds shared.

#include "ai/suggestion_service.h"
#include "filters/docx_styles.h"
#include "filters/document_format.h"
#include "filters/document_import.h"
#include "app/clock.h"
#include "app/edit_history.h"
#include "app/file_gateway.h"
#include "app/lifetime_guard.h"
#include "app/repetitions.h"
#include "app/segment_search.h"
#include "domain/segment.h"
#include "domain/segment_edit.h"
#include "memory/translation_memory.h"
#include "projects/project_store.h"
#include "quality/qa_fix_all.h"
#include "quality/qa_models.h"
#include "sync/sync_apply.h"
#include "sync/sync_service.h"
#include "terminology/tbx.h"
#include "terminology/term_matcher.h"
#include "terminology/terminology_store.h"
#include "xliff/xliff_document.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace lumo {


// The outcome of TM pre-translation.
struct PretranslateReport {
    int filled = 0;
    int alreadyTranslated = 0;
    int noMatch = 0;
    int tagged = 0;       // filled segments whose source has tags
    int tagsToPlace = 0;  // filled segments that miss some of their tags
    int locked = 0;  // skipped, shown in the report file
    double averageScore = 0;  // of the filled segments' matches, 0.0 to 1.0
    // averageScore x 100 rounded half away from zero, as reports show it.
    int percent() const;
    bool operator==(const PretranslateReport&) const = default;
};

// What importing an aligned pair of texts into the memory gave.
struct AlignmentImportResult {
    int confidence = 0;  // the aligner's average percentage
    int imported = 0;    // pairs added to the memory
    int skipped = 0;     // sentences left unaligned on both sides together
};

// What signing in or registering gave the account dialog.
struct SignInOutcome {
    std::optional<QString> message;  // an error to show
    bool needsVerification = false;  // go on to the e-mail code step
    QString email;                   // the address the code was sent to
};

// A glossary term put into a target's edited text: the text with the term,
// the caret just after it, and why the segment did not take the text (absent
// when it did).
struct TermInsertion {
    QString text;
    int caret = 0;
    std::optional<QString> refusal;
};
// The term over [from, to) of the text, with a blank between it and a word
// either side of it.
TermInsertion placeTerm(const QString& text, int from, int to, const QString& term);

// What replacing in the targets did.
struct ReplaceReport {
    struct Skipped {
        int ordinal = 0;
        QString reason;  // the segment is locked, or which placeholder the replacement breaks
    };
    int replaced = 0;  // hits replaced
    int segments = 0;  // segments changed
    std::vector<Skipped> skipped;  // segments with hits left as they were
};

// One sync run of the open project.
struct SyncRunResult {
    int applied = 0;    // pulled changes written into segments
    int conflicts = 0;  // conflicting units
    int pushed = 0;     // changes the server accepted
};

class EditorController : public QObject {
    Q_OBJECT
public:
    // dataFolder holds the settings (the sync server's address), the account
    // file and OCR language data of the program's own.
    EditorController(TranslationMemory& memory, ProjectStore& projects, TerminologyStore& terminology,
                     std::unique_ptr<FileGateway> gateway, Clock& clock, QString dataFolder,
                     QObject* parent = nullptr);
    ~EditorController() override;

    // ---- state -----------------------------------------------------------------
    // The open document, read only: every change goes through the commands.
    const XliffDocument* document() const { return m_document.get(); }
    const std::optional<ProjectSummary>& project() const { return m_project; }
    // Every project, most recently opened first.
    const std::vector<ProjectSummary>& recentProjects() const { return m_recentProjects; }
    const Segment* activeSegment() const;
    int cursorOrdinal() const { return m_cursorOrdinal; }
    const std::optional<QDateTime>& lastAutosaveAt() const { return m_lastAutosaveAt; }
    const std::vector<TmMatch>& tmMatches() const { return m_tmMatches; }
    bool tmSearching() const { return m_tmSearching; }
    const std::optional<QString>& tmError() const { return m_tmError; }
    qint64 tmEntryCount() const { return m_tmEntryCount; }
    const std::vector<Term>& glossaryTerms() const { return m_glossaryTerms; }
    qint64 glossaryCount() const { return m_glossaryCount; }
    const std::optional<PretranslateReport>& pretranslateReport() const { return m_pretranslateReport; }
    const std::optional<QaReport>& qaReport() const { return m_qaReport; }
    bool exportPending() const { return m_exportPending; }
    bool busy() const { return m_busy; }
    bool disposed() const { return m_life.ended(); }
    const std::optional<QString>& error() const { return m_error; }
    // A PDF without a text layer that the last import kept for OCR, and its name.
    const QByteArray& pendingOcrBytes() const { return m_pendingOcrBytes; }
    const QString& pendingOcrName() const { return m_pendingOcrName; }
    FileGateway& gateway() { return *m_gateway; }
    // The open project's source format (XLIFF without a project or while pending).
    DocumentFormat sourceFormat() const { return m_sourceFormat; }

    // ---- derived values ----------------------------------------------------------
    QString displayName() const;
    QString sourceLanguage() const;  // upper case; "EN" without a document
    QString targetLanguage() const;  // upper case; "FA" without a document
    // The first file's source language and its target language (or "fa"); absent without a file.
    std::optional<std::pair<QString, QString>> languagePair() const;
    int totalCount() const;
    int translatedCount() const;
    double progress() const;
    bool isPending() const;
    // From the last QA run; 0 without one.
    int qaErrorCount() const { return m_qaReport ? m_qaReport->errorCount() : 0; }
    int qaWarningCount() const { return m_qaReport ? m_qaReport->warningCount() : 0; }
    int qaFixableCount() const { return m_qaReport ? m_qaReport->fixableCount() : 0; }
    // The open DOCX's styled paragraphs for the preview, read from its stored
    // source once per opened project; empty for any other format.
    const std::vector<DocxStyledParagraph>& docxStyledParagraphs() const;

    // ---- projects and import -----------------------------------------------------
    void loadRecent();
    void openProject(const QString& id);
    // The imports read the file on a worker thread (the window stays live)
    // and make it a project, or fill the pending one; a failure ends as
    // error(). A PDF without a text layer is kept for runOcr.
    // Reads the file as XLIFF and makes it a project; the gateway keeps its
    // path. A failure to read the file reaches the caller.
    QCoro::Task<> openPath(QString path);
    QCoro::Task<> importFile();
    std::optional<OpenedBinary> pickSourceFile();
    // By the file's name: DOCX, PPTX, XLSX, PDF, text, anything else as XLIFF.
    // A file filling a pending project is built between the project's
    // languages, any other between English and Persian; an XLIFF file keeps
    // the languages it names. True when the file became the open project.
    QCoro::Task<bool> importPickedSource(OpenedBinary file);
    QCoro::Task<> createProjectFrom(OpenedXliff opened);
    void createEmptyProject(const QString& name, const QString& sourceLanguage,
                            const std::optional<QString>& targetLanguage);
    QCoro::Task<> openDocxBytes(QByteArray bytes, QString fileName);
    QCoro::Task<> openPptxBytes(QByteArray bytes, QString fileName);
    QCoro::Task<> openXlsxBytes(QByteArray bytes, QString fileName);
    QCoro::Task<> openPdfBytes(QByteArray bytes, QString fileName);
    QCoro::Task<> openTxtBytes(QByteArray bytes, QString fileName);
    bool openLumoProject();
    // Opens a .lumo package already read (a file given on the command line or
    // dropped on the window); true when it became the open project.
    bool openLumoFile(const OpenedBinary& file);
    void openDemo();
    void closeProject();
    void deleteProject(const QString& id);
    void clearError();

    // ---- editing, navigation, autosave -------------------------------------------
    void setActiveSegment(const Segment* segment);
    void nextSegment();
    void previousSegment();
    // Decodes the edited text against the segment's tags and replaces its
    // target, then tells the listeners; returns the decoder's message
    // (segment unchanged) on a fault, and a refusal for a locked segment.
    std::optional<QString> updateTarget(const Segment& segment, const QString& text);
    // Copies the segment's source, tags included, into its target; refused
    // for a locked segment. Absent on success.
    std::optional<QString> copySourceToTarget(const Segment& segment);
    // Sets the segment's state as the translator confirms it (draft,
    // translated, reviewed, approved); refused for a locked segment, and a
    // state that counts as translated for an empty target. Absent on success.
    std::optional<QString> setSegmentState(const Segment& segment, SegmentState state);
    void scheduleAutosave();

    // ---- undo and redo -------------------------------------------------------------
    // Over the open document's history of edits (every command's edits but
    // sync pulls; a batch is one step; at most EditHistory::kDefaultLimit
    // steps, never stored). When the active segment is not one the next step
    // changes, a press only makes the step's first segment active (moved);
    // the next press reverts or repeats the step (done). Nothing while busy.
    enum class HistoryMove { none, moved, done };
    HistoryMove undo();
    HistoryMove redo();
    bool canUndo() const;
    bool canRedo() const;
    // Whether a segment the translator confirms as translated, reviewed or
    // approved is written to the memory (on unless the settings say otherwise).
    void setConfirmWritesMemory(bool on) { m_confirmWritesMemory = on; }
    bool confirmWritesMemory() const { return m_confirmWritesMemory; }

    // ---- repetitions ------------------------------------------------------------------
    // Segments of the open document with the same source. While the project
    // lets it (on unless switched off, kept in the project), a segment
    // confirmed as translated or beyond fills each repetition that is empty or
    // was filled automatically (pre-translated or propagated, and not
    // confirmed since) with its target, tags fitted, as a draft: in the same
    // step of the history as the confirmation.
    const RepetitionIndex& repetitions() const;
    // Whether the segment's text was carried from a repetition and not edited since.
    bool isPropagated(size_t position) const;
    bool propagatesRepetitions() const { return m_propagateRepetitions; }
    // Switches propagation for the open project and keeps the choice in it.
    void setPropagatesRepetitions(bool on);
    // Writes every segment changed since it was last written, the cursor,
    // the texts left uncommitted and whether an export is pending.
    void flushAutosave(bool notify = true);

    // ---- find, replace and filters ---------------------------------------------------
    // Every hit in the open document; none without one.
    std::vector<SegmentHit> find(const TextFinder& finder, SearchField in) const;
    // Replaces every hit in the targets, as one step of the history. A locked
    // segment, and one whose text would no longer decode (a hit that spans a
    // placeholder, a replacement that types one), is left as it was and
    // reported.
    ReplaceReport replaceAll(const TextFinder& finder, const QString& replacement);
    // Replaces one target hit find gave; the refusal (locked, a broken
    // placeholder, a hit that is no longer there) when it cannot.
    std::optional<QString> replaceHit(const SegmentHit& hit, const TextFinder& finder, const QString& replacement);
    // The positions of the segments the filter lets through, ascending.
    std::vector<size_t> filterRows(const SegmentFilter& filter) const;

    // ---- text typed and not committed ----------------------------------------------
    // The text in a segment's editor as the translator types it. It reaches
    // the project database 2 seconds after the last change (and with every
    // autosave flush), so a crash or a kill loses none of it; text equal to
    // the segment's own target is none. A successful updateTarget of the
    // segment forgets it.
    void keepUncommitted(const Segment& segment, const QString& text);
    // The text kept for a segment and never committed (from this session or
    // an earlier one), which the editor offers back; absent when none.
    std::optional<QString> uncommittedText(const Segment& segment) const;
    // The translator let the kept text go.
    void discardUncommitted(const Segment& segment);
    // Cancels the timers, writes what is pending, lets go of the listeners and
    // ends the commands still waiting (they raise OwnerEnded).
    void dispose();

    // ---- translation memory ------------------------------------------------------
    // Puts the match's target into the active segment with the segment's own
    // tags where the match had its own (tm_pairs.h: fitMatch). When some of
    // the segment's tags are not in it, the target goes in as a draft and the
    // answer names the tags the translator still places.
    std::optional<QString> applyTmMatch(const TmMatch& match);
    // Adds the active segment's pair, tags included, to the memory.
    std::optional<QString> addActiveToTm();
    // Fills each untranslated, unlocked segment with its best memory match,
    // fitted to the segment's tags, when it scores 85% or more after the tag
    // penalty (state draft); the match is the one a search per segment would
    // pick. The report counts the tagged segments filled, and those whose
    // tags the translator still places. The lookups run on worker threads through
    // read-only connections, with progress (distinct source texts looked up);
    // the segments are filled on this thread once all are found. While an
    // import holds the memory nothing is filled and error() says it is busy.
    QCoro::Task<PretranslateReport> pretranslateFromTm();

    // Imports on a worker thread with progress (bytes read of the file) in
    // the busy frame; the memory's failures, and StateError while busy, reach
    // the caller. The memory refuses other use meanwhile (MemoryBusyError):
    // lookups wait for the import's end, adding to the memory says it is busy. importTmx asks for the file first (absent when cancelled).
    QCoro::Task<std::optional<TmxImportResult>> importTmx();
    QCoro::Task<TmxImportResult> importTmxFrom(OpenedBinary file);
    std::optional<OpenedBinary> pickTmFile();
    // Aligns two parallel texts the translator picks and adds the pairs to the memory.
    QCoro::Task<std::optional<AlignmentImportResult>> importAlignedText();

    // ---- glossary ----------------------------------------------------------------
    void loadGlossary();
    std::vector<TermHit> termHitsFor(const QString& text) const;
    std::vector<TermIssue> termIssuesFor(const Segment& segment) const;
    // A term of the document's language pair: the open project's, or global
    // (asked for, or without a project). A global term needs no document:
    // without one it is filed under English to Persian. A project's term
    // without a document is refused (the file's languages are unknown).
    std::optional<QString> addTerm(const QString& definition, const QString& source, const QString& target,
                                   bool forbidden = false, bool global = false);
    // Replaces a term's texts and flag, keeping its pair and project; the
    // same refusals as addTerm.
    std::optional<QString> editTerm(const Term& term, const QString& source, const QString& target,
                                    const QString& definition, bool forbidden);
    // Puts the term's target over [from, to) of the active segment's edited
    // text (placeTerm) and commits the result as updateTarget does: nothing
    // else of the text changes, its tags included. On a refusal (a
    // placeholder fault of the text, a locked segment, no active segment)
    // the segment stays as it was and the text with the term is returned
    // for the editor to keep.
    TermInsertion insertTerm(const Term& term, const QString& editedText, int from, int to);
    void deleteTerm(const QString& id);
    // The glossary dialog's imports (CSV terms become global); absent when
    // cancelled or the document has no language pair. Failures reach the caller.
    std::optional<TbxImportResult> importGlossaryTbx();
    std::optional<CsvImportResult> importGlossaryCsv();
    // The new-project wizard's imports (terms belong to the open project).
    std::optional<TbxImportResult> importGlossaryFromTbx(const OpenedBinary& file);
    std::optional<CsvImportResult> importGlossaryFromCsv(const OpenedBinary& file);
    std::optional<OpenedBinary> pickGlossaryFile();

    // ---- quality -------------------------------------------------------------------
    void runQa();
    // What applyAllQaFixes would change, each segment's text before and
    // after; nothing is changed.
    std::vector<QaFixEdit> pendingQaFixes() const;
    // Applies the automatic fixes the last QA run offered; returns the number
    // of segments changed, then checks again.
    int applyAllQaFixes();

    // ---- AI suggestions ------------------------------------------------------------
    // Sets up the AI service (nothing happens without a base URL and a model;
    // the key falls back to VELMORA_AI_KEY). A proxy the transport refuses
    // ends as error() and keeps the previous service.
    void configureAi(const QString& baseUrl, const QString& key, const QString& model, const QString& proxy = {});
    bool aiConfigured() const { return m_suggester != nullptr; }
    const std::optional<Suggestion>& suggestion() const { return m_suggestion; }
    // The segment the suggestion was made for; only its editor shows it.
    const std::optional<SegmentRef>& suggestionRef() const { return m_suggestionRef; }
    // Asks the service for the active segment, with its memory matches and
    // the glossary terms found in it; a Persian message on a refusal or failure.
    QCoro::Task<std::optional<QString>> suggestActive();
    // Makes the suggestion the target of its segment (translated) and writes it.
    void acceptSuggestion();
    void dismissSuggestion();

    // ---- OCR -----------------------------------------------------------------------
    // Looked up on each call: the OCR libraries were found and have language data.
    bool ocrAvailable() const;
    QStringList ocrLanguages() const;
    // Recognises the PDF a failed import kept and opens its lines as the new
    // project "<name> (OCR)". Returns the number of lines; 0 without a kept
    // PDF, when nothing was recognised or on failure (error() says why).
    QCoro::Task<int> runOcr(QString language);
    // The translator declined the offer: the kept PDF is let go.
    void declineOcr();

    // ---- account and sync ------------------------------------------------------------
    std::optional<AccountInfo> account() const;
    bool isSignedIn() const { return m_syncService && m_syncService->isSignedIn(); }
    bool syncing() const { return m_syncing; }
    const std::optional<QDateTime>& lastSyncAt() const { return m_lastSyncAt; }
    const QList<SyncConflict>& conflicts() const { return m_conflicts; }
    // Makes the sync service; without one set, the data folder's service
    // (its settings' server address and account file).
    using SyncServiceFactory = std::function<std::unique_ptr<SyncService>(ProjectStore&)>;
    void setSyncServiceFactory(SyncServiceFactory factory) { m_syncFactory = std::move(factory); }
    // Creates the sync service when there is none yet; a failure (an address
    // that is not https, say) ends as error().
    void ensureSync();
    // Creates the sync service when there is none yet; absent when there is
    // one, else why it cannot be made (no server set, an address that is not
    // https, a CA file that cannot be read), in the translator's words.
    // Nothing is sent either way.
    std::optional<QString> syncUnavailableReason();
    // Makes the sync service when it can be made, silently: a stored sign-in
    // shows from the start, and a failure leaves the account signed out.
    void restoreAccount();
    QCoro::Task<SignInOutcome> signIn(bool registering, QString email, QString password);
    void signOut();
    // The code's lifetime in seconds, as the server gives it; absent for a
    // blank address, without a service, or on failure.
    QCoro::Task<std::optional<qint64>> requestEmailVerification(QString email);
    QCoro::Task<std::optional<QString>> confirmEmailVerification(QString code, QString email);
    // Writes pending edits, then pushes, pulls and lays the pulled changes
    // over the open document; absent without a service or an open project,
    // and on failure (error() says why).
    QCoro::Task<std::optional<SyncRunResult>> syncNow();
    // The settings name another sync server. A session belongs to its
    // server, so the account is signed out, and the service is made again
    // (from the settings) on next use; during a run, once the run is over.
    void syncServerChanged();
    // The settings name another certificate-authority file. The service is
    // made again from the settings at once, keeping the account signed in
    // (signed out when it cannot be made); during a run, once the run is over.
    void syncTrustChanged();
    // Settles a conflict with the server's text or the translator's own.
    void resolveConflict(const QString& unitId, bool useServerText);

    // ---- saving ------------------------------------------------------------------
    // Into the project's source format (a PDF project as a translated DOCX),
    // or XLIFF in its own encoding; true when written, false when cancelled or
    // failed (error() says why). A successful save ends exportPending().
    // save writes where the project was last written in this session and
    // asks only the first time; saveAs always asks.
    bool save();
    bool saveAs();
    // The project's XLIFF with every target, for other tools, whatever the
    // source format; always asks where. Leaves exportPending() as it is.
    bool exportXliff();
    bool saveAsLumo();
    bool exportBilingualDocx();
    // Side products: failures of these reach the caller.
    bool exportTmx();
    bool exportGlossaryTbx();
    bool exportGlossaryCsv();
    bool exportQaReport();
    bool exportPretranslateReport();

Q_SIGNALS:
    // Emitted after every change of the state above.
    void changed();
    // Targets or states changed: the positions of the segments written, in
    // ascending order; changed() follows.
    void segmentsChanged(const std::vector<size_t>& positions);
    // Long work: `done` of `total` steps (total 0 when unknown).
    void progress(const QString& what, qint64 done, qint64 total);
    // Something the translator is told once, in Persian, when a command ends
    // well: an import that left headers or footers with words out.
    void notice(const QString& text);

private:
    class BusyFrame;
    friend class BusyFrame;

    void _notify();
    QString _friendly(const std::exception& failure) const;
    void _fail(const std::exception& failure);
    // A progress callback for work on another thread: each call is told to
    // listeners on the controller's thread (and dropped once it has ended).
    std::function<void(qint64 done, qint64 total)> _progressFromWorker(const QString& what);
    // Runs a command in the busy frame; failures become error().
    bool _inBusyFrame(const std::function<void()>& command);
    // Makes a session the open project; its stored source is what saving
    // merges the translation into.
    void _attach(ProjectSession session);
    void _setSource(QByteArray bytes, DocumentFormat format);
    // The languages an imported file is built between: the pending project's
    // (chosen in the new-project wizard), else English to Persian.
    LanguagePair _importLanguages() const;
    // The document's language pair, or English to Persian without a document.
    std::pair<QString, QString> _pairOrDefault() const;
    QCoro::Task<> _importSource(QByteArray bytes, QString fileName, std::optional<QString> sourcePath, bool asXliff);
    void _finalizeImport(std::unique_ptr<XliffDocument> document, const QString& fileName, const QByteArray& sourceBytes,
                         const QString& sourceFormat, const std::optional<QString>& displayName,
                         const std::optional<QString>& sourcePath,
                         std::optional<PreparedProject> prepared = std::nullopt);
    // The one edit path: writes the edits (a locked segment, unless the
    // server's text, an edit whose ref no longer names the segment at its
    // position, and an edit that changes nothing are passed over), records
    // them as one step of the history (a sync pull drops the changed
    // segments' steps instead), lets the memory learn the translator's
    // confirmations, marks the export due, schedules autosave and tells the
    // listeners. The positions written, ascending.
    std::vector<size_t> _applyEdits(SegmentEdits edits, EditOrigin origin);
    // Decodes the edited text against the segment's tags and writes it as
    // an edit of that origin; the decoder's message or the lock's refusal
    // when it cannot.
    std::optional<QString> _commitText(const Segment& segment, const QString& text, EditOrigin origin);
    // Writes the segment's pair to the memory the editor uses; the
    // memory's refusal in the translator's words.
    std::optional<QString> _writeToMemory(const Segment& segment);
    void _learnConfirmed(const EditStep& step);
    // A repetition a confirmation may fill: no typing kept for it, and its
    // target empty or filled by pre-translation or propagation and not
    // confirmed since.
    bool _fillableRepetition(size_t position) const;
    HistoryMove _walkHistory(bool back);
    // The edit of the segment at its position in the open document.
    SegmentEdit _editOf(const Segment& segment, RunList target, std::optional<SegmentState> state = std::nullopt) const;
    void _clearOpenState();
    void _refreshProjectSummary();
    void _scheduleTmSearch();
    void _searchTm();
    void _move(int step);
    void _markWritten(const std::vector<const Segment*>& segments);
    // Writes the uncommitted texts that changed and the export-pending flag
    // when it moved; a failure keeps them for the next write.
    void _writeWorkInProgress();
    void _setUncommitted(const SegmentRef& ref, std::optional<QString> text);
    bool _isWritten(const Segment& segment) const;
    void _forgetDocumentState();
    void _ensureSync();
    std::shared_ptr<SyncService> _ensureSyncForAuth();
    bool _save(bool forceDialog);
    void _finishSave();
    Segment* _segment(const SegmentRef& ref) const;
    std::optional<QString> _projectId() const;

    TranslationMemory& m_memory;
    ProjectStore& m_projects;
    TerminologyStore& m_terminology;
    std::unique_ptr<FileGateway> m_gateway;
    Clock& m_clock;
    QString m_dataFolder;

    std::unique_ptr<XliffDocument> m_document;
    std::optional<ProjectSummary> m_project;
    std::vector<ProjectSummary> m_recentProjects;
    std::optional<SegmentRef> m_activeRef;
    int m_cursorOrdinal = 0;
    // By the segment's position in the document: the change count last
    // written to the project database (a segment past the end was never written).
    std::vector<int> m_savedChangeCounts;
    std::optional<QDateTime> m_lastAutosaveAt;
    EditHistory m_history;
    bool m_confirmWritesMemory = true;
    // By segment position: changed since the project was opened; the match
    // percentage of the segments pre-translation filled; a source that
    // occurs more than once (worked out on first use).
    std::vector<bool> m_changedSinceOpen;
    QHash<size_t, int> m_pretranslated;
    mutable std::optional<RepetitionIndex> m_repetitions;
    std::vector<bool> m_propagated;  // by position: isPropagated
    bool m_propagateRepetitions = true;
    std::optional<Clock::TimerId> m_autosaveTimer;
    // Typed text not committed, by segment, and the changes of it not yet written.
    QHash<SegmentRef, QString> m_uncommitted;
    QHash<SegmentRef, std::optional<QString>> m_unwrittenUncommitted;
    std::optional<Clock::TimerId> m_uncommittedTimer;
    bool m_storedExportPending = false;
    std::optional<Clock::TimerId> m_tmSearchTimer;
    std::vector<TmMatch> m_tmMatches;
    bool m_tmSearching = false;
    std::optional<QString> m_tmError;
    qint64 m_tmEntryCount = 0;
    std::vector<Term> m_glossaryTerms;
    qint64 m_glossaryCount = 0;
    // The open project's stored source bytes and format.
    QByteArray m_sourceBytes;
    DocumentFormat m_sourceFormat = DocumentFormat::xliff;
    // Read on the preview's first request after a project was opened.
    mutable std::optional<std::vector<DocxStyledParagraph>> m_styledParagraphs;
    std::optional<PretranslateReport> m_pretranslateReport;
    std::optional<QaReport> m_qaReport;
    QByteArray m_pendingOcrBytes;
    QString m_pendingOcrName;
    // Shared with a request under way, so reconfiguring cannot free what it uses.
    std::shared_ptr<AiSuggester> m_suggester;
    std::optional<Suggestion> m_suggestion;
    std::optional<SegmentRef> m_suggestionRef;
    SyncServiceFactory m_syncFactory;
    // Shared with a request under way, which may outlive the controller.
    std::shared_ptr<SyncService> m_syncService;
    bool m_syncing = false;
    // What the settings asked of the service during a run, done when it ends.
    enum class SyncRemake { none, trust, server };
    SyncRemake m_syncRemake = SyncRemake::none;
    std::optional<QDateTime> m_lastSyncAt;
    QList<SyncConflict> m_conflicts;
    bool m_exportPending = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    // Ended by dispose(); every co_await of a command goes through it.
    LifetimeGuard m_life;
};

// Sets busy and clears the error for the life of a long command, telling
// listeners when it starts and when it ends (unless the controller ended first).
class EditorController::BusyFrame {
public:
    explicit BusyFrame(EditorController& c) : m_c(c), m_owner(c.m_life.watch()) {
        m_c.m_busy = true;
        m_c.m_error.reset();
        m_c._notify();
    }
    ~BusyFrame() {
        if (!m_owner.alive()) return;
        m_c.m_busy = false;
        m_c._notify();
    }
    BusyFrame(const BusyFrame&) = delete;
    BusyFrame& operator=(const BusyFrame&) = delete;

private:
    EditorController& m_c;
    LifetimeGuard::Watch m_owner;
};

}  // namespace lumo
