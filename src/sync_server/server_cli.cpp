#include "sync_server/server_cli.h"

#include "sync_server/account_service.h"
#include "sync_server/https_server.h"
#include "sync_server/mailer.h"
#include "sync_server/project_service.h"
#include "sync_server/server_log.h"
#include "sync_server/server_schema.h"
#include "sync_server/server_secrets.h"
#include "sync_server/sync_api.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <utility>
#include <thread>

namespace lumo::server {

namespace {

using Json = nlohmann::ordered_json;

struct Options {
    std::string data;
    std::string database;
    bool json = false;
    HttpsOptions https;
    std::string outbox;
    std::string mailFrom = "Lumo sync <noreply@localhost>";
    SmtpOptions smtp;
    std::string smtpPasswordFile;
    std::string databasePasswordFile;
    std::string portFile;
    AccountPolicy policy;
    std::string email, projectId;
    std::string passwordFile;  // user add
    bool withProjects = false;  // user delete
    std::string registration = "open";
};

std::string dataFolder(const Options& options) {
    if (!options.data.empty()) return options.data;
    if (const char* env = std::getenv("VELMORA_SYNC_DATA"); env && *env) return env;
    return "velmora-sync-data";
}

// The first line of a password file (what: "SMTP", "database").
std::string passwordFromFile(const std::string& file, const std::string& what) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) throw std::runtime_error("cannot read the " + what + " password file " + file);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The key of the codes' digests, beside the database in the data folder.
std::filesystem::path codeKeyFile(const Options& options) { return std::filesystem::path(dataFolder(options)) / "code.key"; }

DatabaseLocation databaseOf(const Options& options) {
    if (options.database.empty()) return {(std::filesystem::path(dataFolder(options)) / "server.db").string()};
    return {options.database,
            options.databasePasswordFile.empty() ? std::string() : passwordFromFile(options.databasePasswordFile, "database")};
}

// The database, checked to carry this server's tables.
std::unique_ptr<ConnectionPool> openPool(const Options& options, std::size_t size) {
    auto pool = std::make_unique<ConnectionPool>(databaseOf(options), size);
    requireSchema(*pool->acquire());
    return pool;
}

void init(const Options& options) {
    const std::filesystem::path folder = dataFolder(options);
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    CodeKey::fromFile(codeKeyFile(options), true);
    const DatabaseLocation location = databaseOf(options);
    initialiseSchema(*openConnection(location));
    std::cout << "initialised " << location.display() << '\n';
}

// Blocks SIGTERM and SIGINT in every thread started after it; one thread
// waits for them and stops the server.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

constexpr const char* kSmtpPasswordVariable = "VELMORA_SMTP_PASSWORD";

// The relay's password: the first line of --smtp-password-file, else the
// environment variable. Never an argument, so no process list shows it.
std::string smtpPassword(const Options& options) {
    if (!options.smtpPasswordFile.empty()) return passwordFromFile(options.smtpPasswordFile, "SMTP");
    const char* env = std::getenv(kSmtpPasswordVariable);
    return env ? env : "";
}

// SMTP when a relay is named, else the outbox folder; and the log's word for it.
std::pair<std::unique_ptr<Mailer>, std::string> mailerOf(const Options& options) {
    if (!options.smtp.url.empty()) {
        SmtpOptions smtp = options.smtp;
        smtp.from = options.mailFrom;
        smtp.password = smtpPassword(options);
        return {std::make_unique<SmtpMailer>(std::move(smtp)), "through " + options.smtp.url};
    }
    const std::filesystem::path outbox = options.outbox.empty() ? std::filesystem::path(dataFolder(options)) / "outbox"
                                                                : std::filesystem::path(options.outbox);
    return {std::make_unique<OutboxMailer>(outbox, options.mailFrom), "into " + outbox.string()};
}

// Every connection is a descriptor: the soft limit (often 1,024) goes up to
// the hard one. The number of descriptors the process may open.
rlim_t raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

// Said after the address in the start line when it is every address of the
// machine, which a first try on a laptop rarely means.
std::string reachNote(const std::string& host) {
    if (host != "0.0.0.0" && host != "::") return {};
    return " (every address of this machine, so other machines reach it too; --listen 127.0.0.1 keeps it to this "
           "one)";
}

void run(const Options& options) {
    const sigset_t signals = stopSignals();
    const auto [mailer, mailRoute] = mailerOf(options);
    auto pool = openPool(options, options.https.threads);
    const LogSink log = stderrLog();
    AccountService accounts(*pool, *mailer, CodeKey::fromFile(codeKeyFile(options), false), options.policy, systemClock(),
                            log);
    ProjectService projects(*pool, systemClock());
    SyncApi api(accounts, projects);
    HttpsServer server(api, options.https, log);
    const int port = server.bind();
    if (!options.portFile.empty()) std::ofstream(options.portFile) << port << '\n';
    const rlim_t descriptors = raiseDescriptorLimit();
    log("listening on https://" + options.https.host + ':' + std::to_string(port) + reachNote(options.https.host) + " with " +
        pool->location().display() + "; mail goes " + mailRoute + "; " + std::to_string(options.https.threads) +
        " workers, up to " + std::to_string(descriptors) + " open files");
    if (pool->location().passwordInText())
        log("warning: the database password is in --database, where every user of this machine can read it; "
            "give it in $PGPASSWORD or --database-password-file instead");

    std::atomic<bool> served = false;
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        if (served) return;  // woken below once serving ended on its own
        log(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
        server.stop();
    });
    server.serve();
    served = true;
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    log("stopped");
}

void printAccounts(const Options& options) {
    auto pool = openPool(options, 1);
    AccountDirectory accounts(*pool, systemClock());
    Json list = Json::array();
    for (const AccountView& account : accounts.list()) {
        if (!options.json) {
            std::cout << account.email << '\t' << (account.emailVerified ? "verified" : "unverified") << '\t'
                      << (account.disabled ? "disabled" : "active") << '\t' << account.id << '\n';
            continue;
        }
        list.push_back({{"id", account.id},
                        {"email", account.email},
                        {"email_verified", account.emailVerified},
                        {"disabled", account.disabled},
                        {"created_at", account.createdAt}});
    }
    if (options.json) std::cout << list.dump() << '\n';
}

// user verify|disable|enable EMAIL: the change, and the word that says it is done.
void changeAccount(const Options& options, bool (AccountDirectory::*change)(const std::string&), const char* done) {
    auto pool = openPool(options, 1);
    AccountDirectory accounts(*pool, systemClock());
    if (!(accounts.*change)(options.email)) throw std::runtime_error("no account has the address " + options.email);
    std::cout << options.email << ' ' << done << '\n';
}

// The passphrase is never an argument, so no process list shows it: the
// first line of --password-file, else of the standard input.
void addAccount(const Options& options) {
    std::string passphrase;
    if (!options.passwordFile.empty()) {
        passphrase = passwordFromFile(options.passwordFile, "account");
    } else if (!std::getline(std::cin, passphrase)) {
        throw std::runtime_error("no passphrase: give it on the first line of the standard input or in --password-file");
    }
    if (!passphrase.empty() && passphrase.back() == '\r') passphrase.pop_back();
    auto pool = openPool(options, 1);
    AccountDirectory(*pool, systemClock()).add(options.email, passphrase);
    std::cout << normalisedEmail(options.email) << " added\n";
}

void removeAccount(const Options& options) {
    auto pool = openPool(options, 1);
    const std::optional<std::size_t> projects =
        AccountDirectory(*pool, systemClock()).remove(options.email, options.withProjects);
    if (!projects) throw std::runtime_error("no account has the address " + options.email);
    std::cout << options.email << " removed"
              << (*projects ? " with " + std::to_string(*projects) + " project(s)" : std::string()) << '\n';
}

void printProjects(const Options& options) {
    auto pool = openPool(options, 1);
    ProjectService projects(*pool, systemClock());
    Json list = Json::array();
    for (const ProjectView& project : projects.list()) {
        if (!options.json) {
            std::string shared;
            for (const std::string& email : project.sharedWith) shared += (shared.empty() ? "" : ",") + email;
            std::cout << project.id << '\t' << project.name << '\t' << project.ownerEmail << '\t' << project.revision
                      << '\t' << shared << '\n';
            continue;
        }
        list.push_back({{"id", project.id},
                        {"name", project.name},
                        {"owner", project.ownerEmail},
                        {"source_lang", project.sourceLang},
                        {"target_lang", project.targetLang},
                        {"revision", project.revision},
                        {"shared_with", project.sharedWith}});
    }
    if (options.json) std::cout << list.dump() << '\n';
}

void shareProject(const Options& options, bool sharing) {
    auto pool = openPool(options, 1);
    ProjectService projects(*pool, systemClock());
    if (sharing) projects.share(options.projectId, options.email);
    else projects.unshare(options.projectId, options.email);
    std::cout << "project " << options.projectId << (sharing ? " shared with " : " no longer shared with ")
              << options.email << '\n';
}

}  // namespace

int runServerCli(int argc, char** argv) {
    CLI::App app{"Lumo sync server: accounts and project sync over HTTPS", "velmora-sync-server"};
    app.require_subcommand(1);
    Options options;
    app.add_option("--data", options.data, "Data folder (default $VELMORA_SYNC_DATA, else ./velmora-sync-data)");
    app.add_option("--database", options.database,
                   "SQLite file or postgresql://… URL without a password (default DATA/server.db)");
    app.add_option("--database-password-file", options.databasePasswordFile,
                   "File whose first line is PostgreSQL's password (else $PGPASSWORD, ~/.pgpass or a service file)");

    CLI::App* initCmd = app.add_subcommand("init", "Create the data folder and the database tables");
    initCmd->callback([&] { init(options); });

    CLI::App* runCmd = app.add_subcommand("run", "Serve the sync API over HTTPS until SIGTERM or SIGINT");
    runCmd->add_option("--cert", options.https.certificateFile, "Certificate (PEM, chain after it)")->required();
    runCmd->add_option("--key", options.https.keyFile, "Private key (PEM, unencrypted)")->required();
    runCmd->add_option("--listen", options.https.host, "Address to listen on")->capture_default_str();
    runCmd->add_option("--port", options.https.port, "Port (0: any free one)")->capture_default_str();
    runCmd->add_option("--port-file", options.portFile, "Write the port bound to this file");
    runCmd->add_option("--threads", options.https.threads,
                       "Workers for the API's requests (database work, passphrase hashing); connections need none")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    runCmd->add_option("--max-body", options.https.maxBodyBytes, "Largest request body in bytes")->capture_default_str();
    runCmd->add_option("--max-connections-per-address", options.https.maxConnectionsPerAddress,
                       "Connections one client address may hold open at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    CLI::Option* outbox =
        runCmd->add_option("--outbox", options.outbox, "Folder for outgoing mail (default DATA/outbox; not with --smtp-url)");
    runCmd->add_option("--mail-from", options.mailFrom, "Sender of the confirmation mail")->capture_default_str();
    CLI::Option* smtpUrl = runCmd->add_option(
        "--smtp-url", options.smtp.url,
        "Send mail through this relay instead of the outbox: smtp://HOST:587 (STARTTLS required) or smtps://HOST:465");
    smtpUrl->excludes(outbox);
    runCmd->add_option("--smtp-user", options.smtp.user,
                       std::string("User for the relay's AUTH; the password comes from $") + kSmtpPasswordVariable +
                           " or --smtp-password-file, never from the command line")
        ->needs(smtpUrl);
    runCmd->add_option("--smtp-password-file", options.smtpPasswordFile,
                       std::string("File whose first line is the relay's password (instead of $") +
                           kSmtpPasswordVariable + ")")
        ->needs(smtpUrl);
    runCmd->add_option("--smtp-ca-file", options.smtp.caFile,
                       "PEM authorities for the relay's certificate (default: the system's)")
        ->needs(smtpUrl);
    runCmd->add_option("--access-lifetime", options.policy.accessLifetime, "Seconds an access token lives")
        ->capture_default_str()
        ->check(CLI::Range(1, 24 * 3600));
    runCmd->add_option("--registration", options.registration,
                       "open: anyone may register an account (confirmed by a mailed code); closed: accounts only by "
                       "'user add'")
        ->capture_default_str()
        ->check(CLI::IsMember({"open", "closed"}));
    runCmd->add_option("--auth-attempts", options.policy.authAttempts,
                       "Sign-in attempts per client address in 5 minutes (an account gets a third)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    runCmd->callback([&] {
        options.policy.registrationOpen = options.registration == "open";
        run(options);
    });

    CLI::App* user = app.add_subcommand("user", "Accounts");
    user->require_subcommand(1);
    CLI::App* userList = user->add_subcommand("list", "Every account");
    userList->add_flag("--json", options.json, "Print a JSON array");
    userList->callback([&] { printAccounts(options); });
    CLI::App* userVerify = user->add_subcommand("verify", "Mark an address as confirmed");
    userVerify->add_option("EMAIL", options.email)->required();
    userVerify->callback([&] { changeAccount(options, &AccountDirectory::markVerified, "verified"); });
    CLI::App* userAdd = user->add_subcommand(
        "add", "Make a confirmed account; its passphrase from --password-file or the first line of the standard input");
    userAdd->add_option("EMAIL", options.email)->required();
    userAdd->add_option("--password-file", options.passwordFile, "File whose first line is the passphrase");
    userAdd->callback([&] { addAccount(options); });
    CLI::App* userDisable = user->add_subcommand("disable", "Refuse the account's sign-ins and revoke its tokens");
    userDisable->add_option("EMAIL", options.email)->required();
    userDisable->callback([&] { changeAccount(options, &AccountDirectory::disable, "disabled"); });
    CLI::App* userEnable = user->add_subcommand("enable", "Let a disabled account sign in again");
    userEnable->add_option("EMAIL", options.email)->required();
    userEnable->callback([&] { changeAccount(options, &AccountDirectory::enable, "enabled"); });
    CLI::App* userDelete = user->add_subcommand("delete", "Remove an account with its tokens and memberships");
    userDelete->add_option("EMAIL", options.email)->required();
    userDelete->add_flag("--with-projects", options.withProjects, "Remove the projects it owns too");
    userDelete->callback([&] { removeAccount(options); });

    CLI::App* project = app.add_subcommand("project", "Server projects");
    project->require_subcommand(1);
    CLI::App* projectList = project->add_subcommand("list", "Every project with its owner and members");
    projectList->add_flag("--json", options.json, "Print a JSON array");
    projectList->callback([&] { printProjects(options); });
    CLI::App* projectShare = project->add_subcommand("share", "Let another account sync a project");
    projectShare->add_option("PROJECT", options.projectId)->required();
    projectShare->add_option("EMAIL", options.email)->required();
    projectShare->callback([&] { shareProject(options, true); });
    CLI::App* projectUnshare = project->add_subcommand("unshare", "Take an account's access to a project back");
    projectUnshare->add_option("PROJECT", options.projectId)->required();
    projectUnshare->add_option("EMAIL", options.email)->required();
    projectUnshare->callback([&] { shareProject(options, false); });

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e, std::cerr, std::cerr);
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 2;
    }
    return 0;
}

}  // namespace lumo::server
