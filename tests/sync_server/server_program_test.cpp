// velmora-sync-server as a program, on both engines: the administration
// verbs, readable start-up failures, a clean stop on SIGTERM, and no
// acknowledged push lost when the server is killed mid-run.

#include "server_process.h"

#include <QRandomGenerator>
#include <future>

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

Json jsonOf(const ProgramResult& result) { return Json::parse(result.out, nullptr, false); }

class ServerProgramTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerProgramTest, AdministrationVerbsListVerifyDisableAndShare) {
    ServerProcess server(GetParam());
    ApiClient api(server.port);
    ASSERT_EQ(api.post("/auth/register", {{"email", "owner@example.com"}, {"passphrase", "passphrase1"}}).status, 200);
    ASSERT_EQ(api.post("/auth/register", {{"email", "reviewer@example.com"}, {"passphrase", "passphrase1"}}).status, 200);
    const auto verb = [&](const QStringList& args) { return runServerVerb(server.data(), server.database, args); };

    Json users = jsonOf(verb({"user", "list", "--json"}));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0]["email"], "owner@example.com");
    EXPECT_EQ(users[0]["email_verified"], false);
    EXPECT_EQ(verb({"user", "verify", "owner@example.com"}).exitCode, 0);
    EXPECT_EQ(verb({"user", "verify", "reviewer@example.com"}).exitCode, 0);
    const ProgramResult unknown = verb({"user", "verify", "nobody@example.com"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "error: no account has the address nobody@example.com\n");

    const Reply session = api.post("/auth/login", {{"email", "owner@example.com"}, {"passphrase", "passphrase1"}});
    ASSERT_EQ(session.status, 200);
    const std::string projectId =
        api.post("/projects", {{"name", "Book"}, {"source_lang", "en"}, {"target_lang", "fa"}}, session.json["access"])
            .json["id"];
    EXPECT_EQ(verb({"project", "share", QString::fromStdString(projectId), "reviewer@example.com"}).exitCode, 0);
    EXPECT_EQ(verb({"project", "share", "no-such-project", "reviewer@example.com"}).err, "error: project not found\n");
    const Json projects = jsonOf(verb({"project", "list", "--json"}));
    EXPECT_EQ(projects, Json::parse(R"([{"id":")" + projectId + R"(","name":"Book","owner":"owner@example.com",
        "source_lang":"en","target_lang":"fa","revision":0,"shared_with":["reviewer@example.com"]}])"));
    EXPECT_EQ(verb({"project", "list"}).out, projectId + "\tBook\towner@example.com\t0\treviewer@example.com\n");

    EXPECT_EQ(verb({"user", "disable", "owner@example.com"}).exitCode, 0);
    EXPECT_EQ(api.get("/sync/pull?project_id=" + projectId, session.json["access"]).status, 401);
    users = jsonOf(verb({"user", "list", "--json"}));
    EXPECT_EQ(users[0]["disabled"], true);
    EXPECT_EQ(verb({"user", "list"}).out.substr(0, 44), "owner@example.com\tverified\tdisabled\t" + users[0]["id"].get<std::string>().substr(0, 8));

    EXPECT_EQ(server.stop(SIGTERM), 0);
    EXPECT_NE(server.log().find("stopping on SIGTERM"), std::string::npos) << server.log();
    EXPECT_NE(server.log().find("POST /auth/login 200"), std::string::npos);
    EXPECT_EQ(server.log().find("passphrase1"), std::string::npos);
}

TEST_P(ServerProgramTest, WithRegistrationClosedTheAdministratorKeepsTheAccounts) {
    ServerProcess server(GetParam(), {"--registration", "closed"});
    ApiClient api(server.port);
    const auto verb = [&](const QStringList& args, const QByteArray& input = {}) {
        return runServerVerb(server.data(), server.database, args, input);
    };
    const auto login = [&](const std::string& email, const std::string& passphrase = "passphrase1") {
        return api.post("/auth/login", {{"email", email}, {"passphrase", passphrase}});
    };
    const Reply refused = api.post("/auth/register", {{"email", "owner@example.com"}, {"passphrase", "passphrase1"}});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json, Json({{"detail", "registration is closed; ask the administrator for an account"}}));

    // Passphrases come from the standard input or a file, never the command line.
    ProgramResult result = verb({"user", "add", "Owner@Example.com"}, "passphrase1\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "owner@example.com added\n");
    QTemporaryDir dir;
    QFile file(dir.filePath("passphrase"));
    file.open(QIODevice::WriteOnly);
    file.write("passphrase1\n");
    file.close();
    EXPECT_EQ(verb({"user", "add", "reviewer@example.com", "--password-file", file.fileName()}).exitCode, 0);
    EXPECT_EQ(verb({"user", "add", "owner@example.com"}, "passphrase1\n").err, "error: email already registered\n");
    EXPECT_EQ(verb({"user", "add", "weak@example.com"}, "short\n").err, "error: passphrase must be at least 10 characters\n");

    const std::string owner = login("owner@example.com").json["access"];
    const std::string reviewer = login("reviewer@example.com").json["access"];
    const std::string projectId =
        api.post("/projects", {{"name", "Book"}, {"source_lang", "en"}, {"target_lang", "fa"}}, owner).json["id"];
    const std::string pull = "/sync/pull?project_id=" + projectId;
    ASSERT_EQ(verb({"project", "share", QString::fromStdString(projectId), "reviewer@example.com"}).exitCode, 0);
    EXPECT_EQ(api.get(pull, reviewer).status, 200);
    result = verb({"project", "unshare", QString::fromStdString(projectId), "reviewer@example.com"});
    EXPECT_EQ(result.out, "project " + projectId + " no longer shared with reviewer@example.com\n");
    EXPECT_EQ(api.get(pull, reviewer).status, 404);

    EXPECT_EQ(verb({"user", "disable", "reviewer@example.com"}).exitCode, 0);
    EXPECT_EQ(login("reviewer@example.com").json["detail"], "account disabled");
    EXPECT_EQ(verb({"user", "enable", "reviewer@example.com"}).out, "reviewer@example.com enabled\n");
    EXPECT_EQ(login("reviewer@example.com").status, 200);
    EXPECT_EQ(verb({"user", "enable", "nobody@example.com"}).err, "error: no account has the address nobody@example.com\n");

    result = verb({"user", "delete", "owner@example.com"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "error: owner@example.com owns 1 project(s): give --with-projects to remove them too, or "
                          "disable the account to keep them\n");
    EXPECT_EQ(api.get(pull, owner).status, 200);
    EXPECT_EQ(verb({"user", "delete", "owner@example.com", "--with-projects"}).out,
              "owner@example.com removed with 1 project(s)\n");
    EXPECT_EQ(api.get(pull, owner).status, 401);
    EXPECT_EQ(login("owner@example.com").status, 401);
    EXPECT_EQ(verb({"project", "list", "--json"}).out, "[]\n");
    EXPECT_EQ(verb({"user", "delete", "reviewer@example.com"}).out, "reviewer@example.com removed\n");
    EXPECT_EQ(verb({"user", "list", "--json"}).out, "[]\n");
}

TEST_P(ServerProgramTest, AnAcknowledgedPushSurvivesAKillAndASecondSendingIsNoConflict) {
    ServerProcess server(GetParam());
    ApiClient(server.port).post("/auth/register", {{"email", "a@example.com"}, {"passphrase", "passphrase1"}});
    runServerVerb(server.data(), server.database, {"user", "verify", "a@example.com"});
    const std::string access =
        ApiClient(server.port).post("/auth/login", {{"email", "a@example.com"}, {"passphrase", "passphrase1"}}).json["access"];
    const std::string projectId = ApiClient(server.port)
                                      .post("/projects", {{"name", "B"}, {"source_lang", "en"}, {"target_lang", "fa"}}, access)
                                      .json["id"];

    // Pushes of 50 units each until the kill; each push is remembered with
    // whether its answer came.
    std::atomic<bool> killed = false;
    std::atomic<int> answered = 0;
    struct Sent {
        Json changes;
        bool acknowledged = false;
    };
    std::vector<Sent> sent;
    std::thread pusher([&] {
        ApiClient api(server.port);
        for (int round = 0; !killed && round < 10000; ++round) {
            Json changes = Json::array();
            for (int i = 0; i < 50; ++i)
                changes.push_back(change("r" + std::to_string(round) + "u" + std::to_string(i), "متن " + std::to_string(round), 0));
            sent.push_back({changes, false});
            const httplib::Result result =
                api.raw().Post("/sync/push", {{"Authorization", "Bearer " + access}},
                               Json{{"project_id", projectId}, {"changes", changes}}.dump(), "application/json");
            if (!result) break;
            sent.back().acknowledged = result->status == 200;
            ++answered;
        }
    });
    // Killed some time after a few pushes were answered, wherever the next one is.
    for (int waited = 0; answered < 3 && waited < 60000; waited += 10) QThread::msleep(10);
    QThread::msleep(QRandomGenerator::global()->bounded(300));
    server.stop(SIGKILL);
    killed = true;
    pusher.join();
    ASSERT_GT(sent.size(), 1u);

    server.start();
    ApiClient api(server.port);
    const Json pulled = api.get("/sync/pull?project_id=" + projectId + "&since=0", access).json["changes"];
    std::set<std::string> stored;
    for (const Json& unit : pulled) stored.insert(unit["unit_id"].get<std::string>());
    for (const Sent& push : sent) {
        // Applied whole or not at all.
        const std::size_t present = std::count_if(push.changes.begin(), push.changes.end(),
                                                  [&](const Json& c) { return stored.count(c["unit_id"].get<std::string>()) > 0; });
        EXPECT_TRUE(present == 0 || present == push.changes.size()) << present;
        if (push.acknowledged) {
            EXPECT_EQ(present, push.changes.size());
        }
    }
    // The push whose answer never came, sent again, is accepted without a conflict.
    const Reply again = api.post("/sync/push", {{"project_id", projectId}, {"changes", sent.back().changes}}, access);
    ASSERT_EQ(again.status, 200);
    for (const Json& result : again.json["results"]) EXPECT_EQ(result["accepted"], true) << result.dump();
}

TEST_P(ServerProgramTest, StartUpFailuresSayWhatIsWrong) {
    QTemporaryDir dir;
    const TlsFiles tls = writeTlsFiles(dir.path());
    const std::string database = freshDatabase(GetParam(), dir.path()).text;
    const auto run = [&](const std::string& certificate, const std::string& key) {
        return runServerVerb(dir.filePath("data"), database,
                             {"run", "--cert", QString::fromStdString(certificate), "--key", QString::fromStdString(key),
                              "--port", "0"});
    };
    ProgramResult result = run(tls.certificate, tls.key);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "error: database not initialised: run velmora-sync-server init first\n");
    ASSERT_EQ(runServerVerb(dir.filePath("data"), database, {"init"}).exitCode, 0);
    // The key of the codes' digests: owner-only, beside the database, kept when init runs again.
    const QString key = dir.filePath("data/code.key");
    EXPECT_EQ(QFileInfo(key).size(), 32);
    EXPECT_EQ(QFile::permissions(key) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    const QByteArray keyBytes = [&] {
        QFile file(key);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    EXPECT_EQ(runServerVerb(dir.filePath("data"), database, {"init"}).exitCode, 0);  // again: nothing changes
    QFile kept(key);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), keyBytes);
    QFile::rename(key, key + ".away");
    result = run(tls.certificate, tls.key);
    EXPECT_EQ(result.err, "error: cannot read the server's key " + key.toStdString() + ": run velmora-sync-server init\n");
    QFile::rename(key + ".away", key);
    // A database of an older server waits for init to bring it up to date;
    // its unconfirmed accounts become registrations.
    {
        const std::unique_ptr<SqlConnection> older = openConnection({database});
        older->query("UPDATE server_meta SET value = '1' WHERE key = 'schema_version'");
        older->query(
            "INSERT INTO accounts (id, email, passphrase_hash, email_verified, disabled, created_at) "
            "VALUES ('00000000-0000-4000-8000-000000000001', 'old@example.com', 'x', 0, 0, $1)",
            {std::int64_t(std::time(nullptr))});
    }
    result = run(tls.certificate, tls.key);
    EXPECT_EQ(result.err,
              "error: database made by an older server (schema 1): run velmora-sync-server init to bring it up to date\n");
    ASSERT_EQ(runServerVerb(dir.filePath("data"), database, {"init"}).exitCode, 0);
    EXPECT_EQ(jsonOf(runServerVerb(dir.filePath("data"), database, {"user", "list", "--json"}))[0]["email_verified"], false);
    EXPECT_EQ(runServerVerb(dir.filePath("data"), database, {"user", "verify", "old@example.com"}).exitCode, 0);
    EXPECT_EQ(jsonOf(runServerVerb(dir.filePath("data"), database, {"user", "list", "--json"}))[0]["email_verified"], true);

    result = run(tls.certificate, dir.filePath("missing.key").toStdString());
    EXPECT_EQ(result.err, "error: cannot read the key " + dir.filePath("missing.key").toStdString() + "\n");
    result = run(tls.key, tls.key);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.rfind("error: cannot use the certificate " + tls.key + ": ", 0), 0u) << result.err;
    result = run(tls.certificate, tls.certificate);
    EXPECT_EQ(result.err.rfind("error: cannot use the key " + tls.certificate + ": ", 0), 0u) << result.err;

    // A key of another pair.
    QProcess::execute("openssl", {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-out",
                                  dir.filePath("other.key")});
    result = run(tls.certificate, dir.filePath("other.key").toStdString());
    EXPECT_EQ(result.err.rfind("error: cannot use the key " + dir.filePath("other.key").toStdString() + ": ", 0), 0u)
        << result.err;
    EXPECT_NE(result.err.find("key values mismatch"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerProgramTest, ::testing::ValuesIn(kEngines));

TEST(ServerProgram, UnusableDatabasesAreNamedWithoutTheirPassword) {
    QTemporaryDir dir;
    ProgramResult result = runServerVerb(dir.path(), "postgresql://admin:s3cret@127.0.0.1:1/sync", {"user", "list"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.rfind("error: cannot connect to the database postgresql://admin:***@127.0.0.1:1/sync: ", 0), 0u)
        << result.err;
    EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
    // A password as a parameter is hidden too; one from a file never shows.
    result = runServerVerb(dir.path(), "postgresql://admin@127.0.0.1:1/sync?password=s3cret&connect_timeout=5", {"user", "list"});
    EXPECT_EQ(result.err.rfind("error: cannot connect to the database postgresql://admin@127.0.0.1:1/sync?password=***&connect_timeout=5: ", 0), 0u)
        << result.err;
    EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
    QFile passwordFile(dir.filePath("database.password"));
    passwordFile.open(QIODevice::WriteOnly);
    passwordFile.write("s3cret\n");
    passwordFile.close();
    result = runProgram(LUMO_SYNC_SERVER_PATH, {"--data", dir.path(), "--database", "postgresql://admin@127.0.0.1:1/sync",
                                                "--database-password-file", passwordFile.fileName(), "user", "list"});
    EXPECT_EQ(result.err.rfind("error: cannot connect to the database postgresql://admin@127.0.0.1:1/sync: ", 0), 0u)
        << result.err;
    EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
    result = runProgram(LUMO_SYNC_SERVER_PATH, {"--data", dir.path(), "--database", "postgresql://admin@127.0.0.1:1/sync",
                                                "--database-password-file", dir.filePath("missing"), "user", "list"});
    EXPECT_EQ(result.err, "error: cannot read the database password file " + dir.filePath("missing").toStdString() + "\n");
    result = runServerVerb(dir.path(), dir.filePath("no/such/folder/server.db").toStdString(), {"init"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("cannot open the database"), std::string::npos) << result.err;
}

}  // namespace
