// The server on PostgreSQL while its database goes away and comes back: while
// it is down every request is told to come back (503 with Retry-After), and
// once it is back every request is answered as before, without a restart of
// the server.

#include "server_harness.h"

#include <thread>

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

TEST(DatabaseRestartTest, TheServerReconnectsOnceItsDatabaseIsBack) {
    ServerUnderTest server("postgresql");
    const ServerUnderTest::Signed owner = server.signedIn("owner@example.com");
    const std::string projectId = server.project(owner);
    const std::string pull = "/sync/pull?project_id=" + projectId + "&since=0";
    // Requests at once, so the pool holds several connections, each of which breaks.
    std::vector<std::thread> clients;
    for (int i = 0; i < 6; ++i) clients.emplace_back([&] { EXPECT_EQ(server.client().get(pull, owner.access).status, 200); });
    for (std::thread& client : clients) client.join();

    PostgresCluster::shared().stop();
    ApiClient api = server.client();
    const Reply down = api.get(pull, owner.access);
    EXPECT_EQ(down.status, 503);
    EXPECT_EQ(down.json, Json({{"detail", "the database is not reachable; try again shortly"}}));
    EXPECT_EQ(down.retryAfter, "5");

    PostgresCluster::shared().start();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(api.get(pull, owner.access).status, 200);
        const Reply pushed = api.post(
            "/sync/push", {{"project_id", projectId}, {"changes", Json::array({change("u" + std::to_string(round), "x", 0)})}},
            owner.access);
        EXPECT_EQ(pushed.status, 200) << pushed.json.dump();
        EXPECT_EQ(api.post("/auth/login", {{"email", "owner@example.com"}, {"passphrase", "passphrase1"}}).status, 200);
    }
    EXPECT_EQ(api.get(pull, owner.access).json["changes"].size(), 10u);
    EXPECT_EQ(server.log().find(" 500 "), std::string::npos) << server.log();
}

}  // namespace
