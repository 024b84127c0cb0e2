// account [--server URL] register | login | verify | logout | status
// sync PROJECT_ID [--server URL] [--keep-local UNIT]... [--use-server UNIT]... [--json]
//
// The editor's account and sync commands: the same checks before anything is
// sent, the same Persian words for the server's refusals, the session kept
// sealed in the data folder's account file. A sign-in through --server keeps
// that address in the settings, as the window's sync settings do, so later
// calls name it no more.

#include "async/await_task.h"
#include "cli/cli_common.h"
#include "cli/headless_editor.h"
#include "cli/verbs.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "settings/settings_store.h"
#include "sync/account_checks.h"
#include "sync/sync_apply.h"
#include "sync/sync_service.h"

#include <algorithm>

namespace lumo::cli {

namespace {

struct Args {
    std::optional<std::string> server;  // replaces the settings' server address
    std::string email, password;
    std::optional<std::string> code;
    std::string projectId;
    std::vector<std::string> keepLocal, useServer;  // units whose conflicts to settle
    bool json = false;
};

std::optional<QString> serverOption(const Args& args) {
    return args.server ? std::optional(fromStd(*args.server)) : std::nullopt;
}

// The project store and the service over it, as the editor holds them.
struct Account {
    std::unique_ptr<ProjectStore> store;
    std::unique_ptr<SyncService> service;
};

Account openAccount(const CliContext& context, const Args& args) {
    const QString dataFolder = context.dataFolder();
    Account account{createProjectStore(dataFolder), nullptr};
    try {
        account.service = createSyncService(*account.store, dataFolder, serverOption(args));
    } catch (const LumoError& e) {
        // With no server named anywhere, saying so tells the translator what to do.
        const bool unset = e.message() == messages::syncServerNotSet();
        throw SyncException(unset ? e.message() : messages::accountServerUnavailable());
    }
    return account;
}

// The session now belongs to the server named for this call: the settings
// keep its address, so the next account verbs and sync go to it too.
void keepServerAddress(const CliContext& context, const Args& args) {
    if (!args.server) return;
    const SettingsStore store(context.dataFolder());
    AppSettings settings = store.load();
    const QString url = fromStd(*args.server).trimmed();
    if (settings.serverUrl == url) return;
    settings.serverUrl = url;
    store.save(settings);
}

// Runs a server call; a refusal is shown in the editor's words.
template <typename T>
T withAuthMessages(QCoro::Task<T> task) {
    try {
        return awaitTask(std::move(task));
    } catch (const LumoError& e) {
        throw SyncException(isEmailNotVerified(e.message()) ? messages::accountEmailNotVerified() : authMessage(e.message()));
    }
}

void signIn(const CliContext& context, const Args& args, bool registering) {
    const QString email = fromStd(args.email), password = fromStd(args.password);
    if (const std::optional<QString> problem = credentialProblem(email, password, registering))
        throw SyncException(*problem);
    Account account = openAccount(context, args);
    if (!registering) {
        const SyncSession session = withAuthMessages(account.service->signIn(email, password));
        keepServerAddress(context, args);
        printLine(QStringLiteral("signed in as ") + session.account.email);
        return;
    }
    const RegisterOutcome outcome = withAuthMessages(account.service->registerAccount(email, password));
    if (outcome.verificationRequired) {
        printLine(QStringLiteral("verification code sent to ") + outcome.email);
        return;
    }
    keepServerAddress(context, args);
    printLine(QStringLiteral("registered and signed in as ") + email);
}

void verify(const CliContext& context, const Args& args) {
    const QString email = fromStd(args.email).trimmed();
    if (!args.code) {
        if (email.isEmpty()) throw SyncException(messages::accountEmailInvalid());
        Account account = openAccount(context, args);
        const qint64 seconds = withAuthMessages(account.service->requestVerification(email));
        printLine(QStringLiteral("verification code sent to %1; valid for %2 seconds").arg(email).arg(seconds));
        return;
    }
    const QString code = fromStd(*args.code).trimmed();
    if (code.isEmpty()) throw SyncException(messages::accountCodeMissing());
    Account account = openAccount(context, args);
    if (!withAuthMessages(account.service->confirmVerification(code, email)))
        throw SyncException(messages::accountCodeRejected());
    printLine(QStringLiteral("email verified"));
}

void status(const CliContext& context, const Args& args) {
    const std::optional<SyncSession> session = createSessionStore(context.dataFolder())->load();
    if (args.json) {
        printJson({{"signed_in", session.has_value()},
                   {"email", session ? Json(toStd(session->account.email)) : Json(nullptr)},
                   {"email_verified", session ? Json(session->account.emailVerified) : Json(nullptr)}});
        return;
    }
    if (!session) {
        printLine(QStringLiteral("signed out"));
        return;
    }
    printLine(QStringLiteral("signed in as ") + session->account.email +
              (session->account.emailVerified ? QStringLiteral(" (verified)") : QStringLiteral(" (not verified)")));
}

// Settles the run's conflicts named by --keep-local and --use-server the way
// the editor's conflict dialog does: the server's text replaces the target,
// or the local text stays and the next sync pushes it over the server's.
// A named unit that is not a conflict of the run is refused.
QList<std::pair<QString, bool>> settle(EditorController& c, const Args& args) {
    QList<std::pair<QString, bool>> wanted;
    for (const std::string& unit : args.keepLocal) wanted.append(std::make_pair(fromStd(unit), false));
    for (const std::string& unit : args.useServer) wanted.append(std::make_pair(fromStd(unit), true));
    for (const auto& [unitId, useServer] : wanted) {
        const QList<SyncConflict> open = c.conflicts();
        if (std::none_of(open.begin(), open.end(), [&](const SyncConflict& x) { return x.unitId == unitId; })) {
            c.closeProject();
            throw SyncException(messages::notAConflict(unitId));
        }
        c.resolveConflict(unitId, useServer);
        if (c.error()) {
            const QString failure = *c.error();
            c.closeProject();
            throw SyncException(failure);
        }
    }
    return wanted;
}

// One run of the editor's sync command on a stored project: open it in the
// editor, push, pull, lay the pulled changes over it, write, close.
void syncProject(const CliContext& context, const Args& args) {
    HeadlessEditor editor(context, std::nullopt);
    EditorController& c = *editor.controller;
    c.setSyncServiceFactory([folder = context.dataFolder(), server = serverOption(args)](ProjectStore& store) {
        return createSyncService(store, folder, server);
    });
    editor.open(fromStd(args.projectId));
    c.ensureSync();
    const std::optional<SyncRunResult> result = c.error() ? std::nullopt : awaitTask(c.syncNow());
    const QList<SyncConflict> conflicts = c.conflicts();
    if (!result) {
        // The run's own failure is the one to report, not a failure to close.
        const QString failure = c.error().value_or(messages::syncDidNotRun());
        c.closeProject();
        throw SyncException(failure);
    }
    const QList<std::pair<QString, bool>> settled = settle(c, args);
    editor.close();

    if (args.json) {
        Json list = Json::array();
        for (const SyncConflict& conflict : conflicts)
            list.push_back({{"unit_id", toStd(conflict.unitId)},
                            {"server_text", toStd(conflict.serverTarget)},
                            {"server_revision", conflict.serverRevision ? Json(*conflict.serverRevision) : Json(nullptr)}});
        Json out{{"pushed", result->pushed}, {"applied", result->applied}, {"conflicts", list}};
        if (!settled.isEmpty()) {
            Json settledJson = Json::array();
            for (const auto& [unitId, useServer] : settled)
                settledJson.push_back({{"unit_id", toStd(unitId)}, {"kept", useServer ? "server" : "local"}});
            out["settled"] = settledJson;
        }
        printJson(out);
        return;
    }
    printLine(QStringLiteral("pushed %1, applied %2, conflicts %3").arg(result->pushed).arg(result->applied).arg(result->conflicts));
    for (const SyncConflict& conflict : conflicts)
        printLine(QStringLiteral("conflict\t%1\t%2\t%3")
                      .arg(conflict.unitId,
                           conflict.serverRevision ? QString::number(*conflict.serverRevision) : QString(),
                           escapeTsv(conflict.serverTarget)));
    for (const auto& [unitId, useServer] : settled)
        printLine(QStringLiteral("settled\t%1\t%2").arg(unitId, useServer ? QStringLiteral("server") : QStringLiteral("local")));
}

void addSyncVerb(CLI::App& app, CliContext& context) {
    auto args = std::make_shared<Args>();
    const CliContext* ctx = &context;
    CLI::App* cmd = app.add_subcommand("sync", "Synchronise a stored project with the sync server");
    cmd->add_option("PROJECT_ID", args->projectId)->required();
    cmd->add_option("--server", args->server, "Sync server address for this call (https)");
    cmd->add_flag("--json", args->json, "Print {\"pushed\",\"applied\",\"conflicts\":[...]} (and \"settled\")");
    cmd->add_option("--keep-local", args->keepLocal, "Settle this unit's conflict with the local text (pushed next sync)");
    cmd->add_option("--use-server", args->useServer, "Settle this unit's conflict with the server's text");
    cmd->callback([ctx, args] { syncProject(*ctx, *args); });
}

void addAccountVerbs(CLI::App& app, CliContext& context) {
    auto args = std::make_shared<Args>();
    const CliContext* ctx = &context;
    CLI::App* account = app.add_subcommand("account", "The sync account: register, sign in, verify, sign out");
    account->require_subcommand(1);
    account->add_option("--server", args->server, "Sync server address for this call (https)");

    const auto credentials = [&](CLI::App* cmd) {
        cmd->add_option("--email", args->email)->required();
        cmd->add_option("--password", args->password)->required();
    };
    CLI::App* registerCmd = account->add_subcommand("register", "Create an account (and sign in unless it needs confirming)");
    credentials(registerCmd);
    registerCmd->callback([ctx, args] { signIn(*ctx, *args, true); });

    CLI::App* loginCmd = account->add_subcommand("login", "Sign in");
    credentials(loginCmd);
    loginCmd->callback([ctx, args] { signIn(*ctx, *args, false); });

    CLI::App* verifyCmd = account->add_subcommand("verify", "Confirm the e-mail address; without --code, ask for a new code");
    verifyCmd->add_option("--email", args->email)->required();
    verifyCmd->add_option("--code", args->code);
    verifyCmd->callback([ctx, args] { verify(*ctx, *args); });

    CLI::App* logoutCmd = account->add_subcommand("logout", "Sign out (the tokens are dropped on this device)");
    logoutCmd->callback([ctx] { createSessionStore(ctx->dataFolder())->clear(); });

    CLI::App* statusCmd = account->add_subcommand("status", "Who is signed in");
    statusCmd->add_flag("--json", args->json, "Print {\"signed_in\",\"email\",\"email_verified\"}");
    statusCmd->callback([ctx, args] { status(*ctx, *args); });
}

}  // namespace

static const VerbRegistration kRegistration{100, addAccountVerbs};
static const VerbRegistration kSyncRegistration{110, addSyncVerb};

}  // namespace lumo::cli
