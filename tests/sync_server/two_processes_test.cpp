// Two server processes on one database and data folder, as two machines
// behind a balancer would run: what one process keeps, the other sees
// (registrations, codes, attempts, revisions), pushes to one project sent to
// both at once still form one history, and when one process is killed its
// clients go on with the other and nothing acknowledged is lost.

#include "push_log.h"
#include "server_process.h"

#include <mutex>

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

class TwoProcessesTest : public ::testing::TestWithParam<std::string> {
protected:
    // The answer's results, or none when the process did not answer.
    static std::optional<Json> pushTo(const ServerProcess& process, const std::string& access, const Json& body) {
        ApiClient client(process.port);
        const httplib::Result result =
            client.raw().Post("/sync/push", {{"Authorization", "Bearer " + access}}, body.dump(), "application/json");
        if (!result || result->status != 200) return std::nullopt;
        return Json::parse(result->body)["results"];
    }

    // Devices pushing three units each round on the revisions they last
    // heard of, to the two processes by turns; a push left unanswered goes
    // again to the first. `unitOf` names the unit of a device's change.
    std::vector<PushVerdict> pushByTurns(const std::string& access, const std::string& projectId, int rounds,
                                         const std::function<std::string(int device, int round, int i)>& unitOf) {
        std::mutex mutex;
        std::vector<PushVerdict> log;
        std::vector<std::thread> devices;
        for (int device = 0; device < kDevices; ++device)
            devices.emplace_back([&, device] {
                std::map<std::string, std::int64_t> known;
                for (int round = 0; round < rounds; ++round) {
                    Json changes = Json::array();
                    std::vector<PushVerdict> sent;
                    for (int i = 0; i < 3; ++i) {
                        const std::string unit = unitOf(device, round, i);
                        const std::string text = std::to_string(device) + '/' + std::to_string(round) + '/' + std::to_string(i);
                        changes.push_back(change(unit, text, known[unit]));
                        sent.push_back({unit, text, known[unit]});
                    }
                    const Json body{{"project_id", projectId}, {"changes", changes}};
                    std::optional<Json> results = pushTo(*m_processes[(device + round) % 2], access, body);
                    if (!results) {
                        ++failedOver;
                        results = pushTo(*m_processes[0], access, body);
                    }
                    ASSERT_TRUE(results) << "the first process did not answer";
                    readVerdicts(sent, *results);
                    for (const PushVerdict& v : sent) known[v.unit] = v.revision;
                    std::lock_guard lock(mutex);
                    log.insert(log.end(), sent.begin(), sent.end());
                    ++answered;
                }
            });
        for (std::thread& device : devices) device.join();
        return log;
    }

    static constexpr int kDevices = 4;
    ServerProcess first{GetParam(), {"--auth-attempts", "30"}};
    ServerProcess second{first, {"--auth-attempts", "30"}};
    std::array<ServerProcess*, 2> m_processes{&first, &second};
    std::atomic<int> answered = 0, failedOver = 0;
};

TEST_P(TwoProcessesTest, ClientsGoingToEitherProcessSeeOneServer) {
    // Registered on one, confirmed and signed in on the other.
    ASSERT_EQ(ApiClient(second.port).post("/auth/register", {{"email", "a@example.com"}, {"passphrase", "passphrase1"}}).status,
              200);
    const std::string code = mailedCode(first.outbox(), "a@example.com");
    EXPECT_EQ(ApiClient(first.port).post("/auth/verify/confirm", {{"email", "a@example.com"}, {"code", code}}).json["verified"],
              true);
    const Reply session = ApiClient(second.port).post("/auth/login", {{"email", "a@example.com"}, {"passphrase", "passphrase1"}});
    ASSERT_EQ(session.status, 200);
    const std::string access = session.json["access"];
    const std::string projectId =
        ApiClient(first.port).post("/projects", {{"name", "B"}, {"source_lang", "en"}, {"target_lang", "fa"}}, access).json["id"];

    // The devices share five units.
    const std::vector<PushVerdict> shared = pushByTurns(access, projectId, 10, [](int device, int round, int i) {
        return "u" + std::to_string((device + round + i) % 5);
    });
    const Reply pulled = ApiClient(second.port).get("/sync/pull?project_id=" + projectId, access);
    EXPECT_EQ(pushLogFaults(shared, pulled.json["changes"]), std::vector<std::string>{});

    // Sign-in attempts count together: 30 an address, wherever they are made
    // (the sign-in above was the first).
    const auto wrongSignIn = [](const ServerProcess& process, int i) {
        return ApiClient(process.port)
            .post("/auth/login", {{"email", "x" + std::to_string(i) + "@example.com"}, {"passphrase", "wrongpass12"}})
            .status;
    };
    for (int i = 0; i < 29; ++i) ASSERT_EQ(wrongSignIn(*m_processes[i % 2], i), 401) << i;
    EXPECT_EQ(wrongSignIn(first, 29), 429);
    EXPECT_EQ(wrongSignIn(second, 30), 429);
}

TEST_P(TwoProcessesTest, WhenOneProcessIsKilledItsClientsGoOnWithTheOtherAndLoseNothing) {
    ASSERT_EQ(ApiClient(first.port).post("/auth/register", {{"email", "a@example.com"}, {"passphrase", "passphrase1"}}).status, 200);
    ASSERT_EQ(runServerVerb(first.data(), first.database, {"user", "verify", "a@example.com"}).exitCode, 0);
    const std::string access =
        ApiClient(first.port).post("/auth/login", {{"email", "a@example.com"}, {"passphrase", "passphrase1"}}).json["access"];
    const std::string projectId =
        ApiClient(first.port).post("/projects", {{"name", "B"}, {"source_lang", "en"}, {"target_lang", "fa"}}, access).json["id"];

    // Each device has units of its own, so a push whose answer the kill
    // took can go again without another device's change in between.
    std::thread killer([&] {
        for (int waited = 0; answered < 2 * kDevices && waited < 60000; waited += 5) QThread::msleep(5);
        ::kill(second.processId(), SIGKILL);
    });
    const std::vector<PushVerdict> log = pushByTurns(access, projectId, 12, [](int device, int round, int i) {
        return "d" + std::to_string(device) + "u" + std::to_string((round + i) % 4);
    });
    killer.join();
    EXPECT_EQ(second.stop(SIGKILL), -1);
    EXPECT_GT(failedOver, 0);
    EXPECT_EQ(log.size(), std::size_t(kDevices * 12 * 3));
    const Reply pulled = ApiClient(first.port).get("/sync/pull?project_id=" + projectId, access);
    EXPECT_EQ(pushLogFaults(log, pulled.json["changes"]), std::vector<std::string>{});
    for (const PushVerdict& v : log) EXPECT_TRUE(v.accepted) << v.unit << " on " << v.base;
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoProcessesTest, ::testing::ValuesIn(kEngines));

}  // namespace
