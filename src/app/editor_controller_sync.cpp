// The account and sync commands: the sync service of the data folder made on
// first use, signing in and registering with the checks made before anything
// is sent, e-mail verification, one sync run of the open project, and the
// conflicts it leaves for the translator.

#include "app/editor_controller.h"

#include "domain/content_run.h"
#include "domain/messages.h"
#include "sync/account_checks.h"

namespace lumo {

namespace {

SignInOutcome refusal(const QString& message) { return {message, false, QString()}; }

}  // namespace

std::optional<AccountInfo> EditorController::account() const {
    if (!m_syncService || !m_syncService->session()) return std::nullopt;
    return m_syncService->session()->account;
}

void EditorController::_ensureSync() {
    if (m_syncService) return;
    if (!m_syncFactory)
        m_syncFactory = [folder = m_dataFolder](ProjectStore& store) { return createSyncService(store, folder); };
    m_syncService = m_syncFactory(m_projects);
    _notify();
}

void EditorController::ensureSync() {
    try {
        _ensureSync();
    } catch (const std::exception& e) {
        _fail(e);
    }
}

std::optional<QString> EditorController::syncUnavailableReason() {
    try {
        _ensureSync();
    } catch (const std::exception& e) {
        return _friendly(e);
    }
    if (!m_syncService) return messages::accountSyncUnavailable();
    return std::nullopt;
}

void EditorController::restoreAccount() { _ensureSyncForAuth(); }

std::shared_ptr<SyncService> EditorController::_ensureSyncForAuth() {
    try {
        _ensureSync();
    } catch (const std::exception&) {
        return nullptr;
    }
    return m_syncService;
}

QCoro::Task<SignInOutcome> EditorController::signIn(bool registering, QString email, QString password) {
    if (const auto problem = credentialProblem(email, password, registering)) co_return refusal(*problem);
    if (const auto reason = syncUnavailableReason()) co_return refusal(*reason);
    const QString address = email.trimmed();
    // Kept alive for the request even if the controller ends meanwhile.
    const std::shared_ptr<SyncService> service = m_syncService;
    try {
        if (registering) {
            auto call = m_life.guard(service->registerAccount(address, password));
            const RegisterOutcome outcome = co_await std::move(call);
            _notify();
            if (outcome.verificationRequired) co_return SignInOutcome{std::nullopt, true, outcome.email};
            co_return SignInOutcome{std::nullopt, false, QString()};
        }
        auto call = m_life.guard(service->signIn(address, password));
        co_await std::move(call);
        _notify();
        co_return SignInOutcome{std::nullopt, false, QString()};
    } catch (const std::exception& e) {
        const QString text = _friendly(e);
        if (isEmailNotVerified(text)) co_return SignInOutcome{std::nullopt, true, email};
        co_return refusal(authMessage(text));
    }
}

void EditorController::syncServerChanged() {
    if (m_syncing) {
        m_syncRemake = SyncRemake::server;  // once the run is over
        return;
    }
    m_syncRemake = SyncRemake::none;
    try {
        if (m_syncService)
            m_syncService->signOut();
        else
            createSessionStore(m_dataFolder)->clear();
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
    m_syncService.reset();
    m_conflicts.clear();
    _notify();
}

void EditorController::syncTrustChanged() {
    if (m_syncing) {
        if (m_syncRemake == SyncRemake::none) m_syncRemake = SyncRemake::trust;  // once the run is over
        return;
    }
    m_syncRemake = SyncRemake::none;
    m_syncService.reset();
    _ensureSyncForAuth();
    _notify();
}

void EditorController::signOut() {
    if (m_syncService) m_syncService->signOut();
    _notify();
}

QCoro::Task<std::optional<qint64>> EditorController::requestEmailVerification(QString email) {
    if (email.trimmed().isEmpty()) co_return std::nullopt;
    const std::shared_ptr<SyncService> service = _ensureSyncForAuth();
    if (!service) co_return std::nullopt;
    try {
        auto call = m_life.guard(service->requestVerification(email.trimmed()));
        co_return co_await std::move(call);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> EditorController::confirmEmailVerification(QString code, QString email) {
    if (code.trimmed().isEmpty()) co_return messages::accountCodeMissing();
    if (const auto reason = syncUnavailableReason()) co_return *reason;
    const std::shared_ptr<SyncService> service = m_syncService;
    try {
        auto call = m_life.guard(service->confirmVerification(code.trimmed(), email.trimmed()));
        const bool accepted = co_await std::move(call);
        _notify();
        if (!accepted) co_return messages::accountCodeRejected();
        co_return std::nullopt;
    } catch (const std::exception& e) {
        co_return authMessage(_friendly(e));
    }
}

QCoro::Task<std::optional<SyncRunResult>> EditorController::syncNow() {
    if (!m_syncService || !m_project || !m_document || m_busy) co_return std::nullopt;
    BusyFrame frame(*this);
    m_syncing = true;
    m_conflicts.clear();
    _notify();
    // Edits not yet written would be neither pushed nor protected from a
    // pulled change that overwrites them: write them first.
    flushAutosave(false);
    if (m_error) {  // the edits could not be written: nothing is sent
        m_syncing = false;
        co_return std::nullopt;
    }
    const ProjectSummary project = *m_project;
    const std::shared_ptr<SyncService> service = m_syncService;  // outlives the controller if need be
    std::optional<SyncRunResult> result;
    try {
        auto run = m_life.guard(service->sync(project.id, project.name, project.sourceLang,
                                              project.targetLang.value_or(QStringLiteral("fa"))));
        SyncReport report = co_await std::move(run);
        // The project the report belongs to was closed meanwhile: its remote
        // revision stays where it was, so the next run pulls the changes again.
        if (!m_project || m_project->id != project.id || !m_document)
            throw StateError(messages::syncProjectClosed());
        // A unit edited here while the run was under way keeps the edit: the
        // server's text comes back as a conflict instead of replacing it.
        QList<ChangeOutcome> editedMeanwhile;
        report.remote.removeIf([&](const RemoteChange& change) {
            const std::optional<size_t> at = segmentOfUnit(*m_document, change.unitId);
            if (!at || _isWritten(m_document->segments()[*at]) || change.deleted) return false;
            ChangeOutcome conflict;
            conflict.unitId = change.unitId;
            conflict.serverRevision = change.revision;
            conflict.serverText = change.targetText;
            editedMeanwhile << conflict;
            return true;
        });
        report.conflicts << editedMeanwhile;
        AppliedSync applied = applySyncReport(*m_document, report);
        m_conflicts = applied.conflicts;
        _applyEdits(applied.edits, EditOrigin::syncPull);
        storeAppliedSync(m_projects, project.id, *m_document, applied, report);
        std::vector<const Segment*> stored;
        for (const SegmentEdit& edit : applied.edits) stored.push_back(&m_document->segments()[edit.index]);
        _markWritten(stored);
        if (!applied.edits.empty()) {
            m_exportPending = true;
            _refreshProjectSummary();
        }
        m_lastSyncAt = m_clock.now();
        result = SyncRunResult{int(applied.appliedCount()), applied.conflictingUnits, report.pushed};
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
    m_syncing = false;
    switch (m_syncRemake) {
        case SyncRemake::server: syncServerChanged(); break;
        case SyncRemake::trust: syncTrustChanged(); break;
        case SyncRemake::none: break;
    }
    co_return result;
}

void EditorController::resolveConflict(const QString& unitId, bool useServerText) {
    if (!m_project || !m_document) return;
    const std::optional<size_t> at = segmentOfUnit(*m_document, unitId);
    if (!at) return;
    const Segment* segment = &m_document->segments()[*at];
    const auto conflict = std::find_if(m_conflicts.begin(), m_conflicts.end(),
                                       [&](const SyncConflict& c) { return c.unitId == unitId; });
    const bool found = conflict != m_conflicts.end();
    const bool hasRevision = found && conflict->serverRevision.has_value();
    const qint64 serverRevision = hasRevision ? *conflict->serverRevision : 0;
    try {
        if (useServerText) {
            if (hasTopLevelTag(segment->source())) {
                m_error = messages::serverTextBreaksTags();
                _notify();
                return;
            }
            _applyEdits({{*at, segment->ref(), {makeText(found ? conflict->serverTarget : QString())},
                          SegmentState::translated}},
                        EditOrigin::conflictChoice);
            flushAutosave(false);
            // Recorded as synced only once the server's text is stored, so it
            // is not pushed back as a local edit.
            if (_isWritten(*segment)) m_projects.markSynced(m_project->id, {{unitId, serverRevision}});
        } else if (hasRevision) {
            // The next push then overrides the server's text with the local one.
            m_projects.setBaseRevisions(m_project->id, {{unitId, serverRevision}});
        }
    } catch (const std::exception& e) {
        m_error = _friendly(e);
        _notify();
        return;
    }
    if (found) m_conflicts.erase(conflict);
    _notify();
}

}  // namespace lumo
