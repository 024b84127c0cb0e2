// Push and pull over the real HTTPS API, on both engines: revisions and
// conflicts, a change sent again, pushes at once, who reaches a project,
// every signed-in route without a live token of its own account, hostile and
// oversized fields, and the shapes of malformed requests.

#include "push_log.h"
#include "server_harness.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

class SyncApiTest : public ::testing::TestWithParam<std::string> {
protected:
    ServerUnderTest server{GetParam()};
    ApiClient api = server.client();
    ServerUnderTest::Signed owner = server.signedIn("owner@example.com");
    std::string projectId = server.project(owner);

    Reply push(const Json& changes, const ServerUnderTest::Signed& who) {
        return api.post("/sync/push", {{"project_id", projectId}, {"changes", changes}}, who.access);
    }
    Reply pull(std::int64_t since, const ServerUnderTest::Signed& who) {
        return api.get("/sync/pull?project_id=" + projectId + "&since=" + std::to_string(since), who.access);
    }
};

TEST_P(SyncApiTest, PushTakesCurrentBasesAndRefusesTheOthersWithTheServerText) {
    Reply pushed = push(Json::array({change("u1", "یک", 0), change("u2", "دو", 0), change("u1", "one", 0)}), owner);
    ASSERT_EQ(pushed.status, 200) << pushed.json.dump();
    EXPECT_EQ(pushed.json, Json::parse(R"({"results":[
        {"unit_id":"u1","accepted":true,"revision":1},
        {"unit_id":"u2","accepted":true,"revision":2},
        {"unit_id":"u1","accepted":false,"reason":"revision conflict","server_revision":1,"server_text":"یک"}],
        "project_revision":2})"));

    pushed = push(Json::array({change("u2", "دوم", 2, "reviewed"), change("u3", "سه", 5)}), owner);
    EXPECT_EQ(pushed.json["results"][0], Json::parse(R"({"unit_id":"u2","accepted":true,"revision":3})"));
    EXPECT_EQ(pushed.json["results"][1],
              Json::parse(R"({"unit_id":"u3","accepted":false,"reason":"revision conflict","server_revision":0,"server_text":""})"));
    EXPECT_EQ(pushed.json["project_revision"], 3);

    EXPECT_EQ(pull(0, owner).json, Json::parse(R"({"changes":[
        {"unit_id":"u1","target_text":"یک","state":"translated","revision":1,"deleted":false},
        {"unit_id":"u2","target_text":"دوم","state":"reviewed","revision":3,"deleted":false}]})"));
    EXPECT_EQ(pull(1, owner).json["changes"].size(), 1u);
    EXPECT_EQ(pull(3, owner).json, Json::parse(R"({"changes":[]})"));
    EXPECT_EQ(api.get("/sync/pull?project_id=" + projectId, owner.access).json["changes"].size(), 2u);  // since 0
}

TEST_P(SyncApiTest, AChangeSentAgainIsAcceptedOnceWithoutAConflict) {
    const Json changes = Json::array({change("u1", "یک", 0), change("u2", "دو", 0)});
    const Reply first = push(changes, owner);
    const Reply again = push(changes, owner);
    EXPECT_EQ(again.json, first.json);
    EXPECT_EQ(pull(0, owner).json["changes"].size(), 2u);
    // Another text on the same base is a conflict all the same.
    EXPECT_EQ(push(Json::array({change("u1", "other", 0)}), owner).json["results"][0]["accepted"], false);
    // Once the unit moved on, the old change is a conflict too.
    push(Json::array({change("u1", "یکم", 1)}), owner);
    EXPECT_EQ(push(Json::array({change("u1", "یک", 0)}), owner).json["results"][0]["server_text"], "یکم");
}

TEST_P(SyncApiTest, EachChangeOfAPushSeesTheOnesBeforeItWhateverThePushesSize) {
    // One unit several times in one push: each change is judged on what the ones before it left.
    EXPECT_EQ(push(Json::array({change("u1", "a", 0), change("u1", "b", 1), change("u1", "a", 0), change("u1", "b", 1)}),
                   owner)
                  .json,
              Json::parse(R"({"results":[
        {"unit_id":"u1","accepted":true,"revision":1},
        {"unit_id":"u1","accepted":true,"revision":2},
        {"unit_id":"u1","accepted":false,"reason":"revision conflict","server_revision":2,"server_text":"b"},
        {"unit_id":"u1","accepted":true,"revision":2}],
        "project_revision":2})"));

    // More units than one statement reads or writes: new ones, then every
    // other one moved on while the rest conflict.
    constexpr int kUnits = 1201;
    Json created = Json::array(), moved = Json::array();
    for (int i = 0; i < kUnits; ++i) {
        created.push_back(change("m" + std::to_string(i), "t" + std::to_string(i), 0));
        moved.push_back(change("m" + std::to_string(i), "n" + std::to_string(i), i % 2 ? 0 : 3 + i));
    }
    const Reply first = push(created, owner);
    ASSERT_EQ(first.status, 200) << first.json.dump();
    EXPECT_EQ(first.json["results"][kUnits - 1], Json::parse(R"({"unit_id":"m1200","accepted":true,"revision":1203})"));
    const Reply second = push(moved, owner);
    ASSERT_EQ(second.status, 200) << second.json.dump();
    EXPECT_EQ(second.json["project_revision"], 2 + kUnits + 601);
    EXPECT_EQ(second.json["results"][kUnits - 2],
              Json::parse(R"({"unit_id":"m1199","accepted":false,"reason":"revision conflict","server_revision":1202,"server_text":"t1199"})"));
    EXPECT_EQ(second.json["results"][kUnits - 1], Json::parse(R"({"unit_id":"m1200","accepted":true,"revision":1804})"));
    const Json changed = pull(2 + kUnits, owner).json["changes"];
    ASSERT_EQ(changed.size(), 601u);
    EXPECT_EQ(changed[0], Json::parse(R"({"unit_id":"m0","target_text":"n0","state":"translated","revision":1204,"deleted":false})"));
    EXPECT_EQ(pull(0, owner).json["changes"].size(), 1u + kUnits);
}

TEST_P(SyncApiTest, PullsComeInPagesThatTogetherGiveEveryChange) {
    // Units of many sizes, one larger than a whole page, then some moved on.
    Json changes = Json::array();
    for (int i = 0; i < 30; ++i) changes.push_back(change("u" + std::to_string(i), std::string(1 + i * 37 % 400, 'x'), 0));
    changes.push_back(change("large", std::string(1500, 'y'), 0));
    ASSERT_EQ(push(changes, owner).status, 200);
    ASSERT_EQ(push(Json::array({change("u3", "moved", 4), change("u9", "moved", 10)}), owner).status, 200);
    const Json whole = pull(0, owner).json;
    ASSERT_EQ(whole["changes"].size(), 31u);

    constexpr PullLimits kLimits{4, 1000};
    SyncApi paged(server.accounts, server.projects, kLimits);
    Json followed = Json::array();
    std::int64_t since = 0;
    for (int pages = 0;; ++pages) {
        ASSERT_LT(pages, 40);
        const ApiResponse answer = paged.handle({"GET", "/sync/pull", {{"project_id", projectId}, {"since", std::to_string(since)}},
                                                 {}, "Bearer " + owner.access, "127.0.0.1"});
        ASSERT_EQ(answer.status, 200) << answer.wholeBody();
        const Json page = Json::parse(answer.wholeBody());
        std::size_t bytes = 0;
        for (const Json& unit : page["changes"]) {
            bytes += unit["unit_id"].get<std::string>().size() + unit["target_text"].get<std::string>().size() +
                     unit["state"].get<std::string>().size();
            followed.push_back(unit);
        }
        EXPECT_LE(page["changes"].size(), kLimits.units);
        if (page["changes"].size() > 1) {
            EXPECT_LE(bytes, kLimits.bytes);
        }
        if (!page.contains("more")) {
            EXPECT_EQ(page.size(), 1u) << "the last page is shaped as a pull without pages";
            break;
        }
        EXPECT_EQ(page["more"], true);
        ASSERT_GT(page["next_since"].get<std::int64_t>(), since);
        since = page["next_since"];
    }
    EXPECT_EQ(followed, whole["changes"]);
}

TEST_P(SyncApiTest, PushesToOneProjectAtOnceAreJudgedAsIfOneAfterAnother) {
    // Eight devices push three of five units at once, each on the revisions
    // it last heard of; what they were told must hold together (push_log.h).
    constexpr int kDevices = 8, kPushes = 10, kUnits = 5;
    std::mutex mutex;
    std::vector<PushVerdict> verdicts;
    std::vector<std::thread> devices;
    for (int device = 0; device < kDevices; ++device)
        devices.emplace_back([&, device] {
            ApiClient client = server.client();
            std::map<std::string, std::int64_t> known;
            for (int round = 0; round < kPushes; ++round) {
                Json changes = Json::array();
                std::vector<PushVerdict> sent;
                for (int i = 0; i < 3; ++i) {
                    const std::string unit = "u" + std::to_string((device + round + i) % kUnits);
                    const std::string text = std::to_string(device) + '/' + std::to_string(round) + '/' + std::to_string(i);
                    changes.push_back(change(unit, text, known[unit]));
                    sent.push_back({unit, text, known[unit]});
                }
                const Reply reply =
                    client.post("/sync/push", {{"project_id", projectId}, {"changes", changes}}, owner.access);
                ASSERT_EQ(reply.status, 200) << reply.json.dump();
                readVerdicts(sent, reply.json["results"]);
                for (const PushVerdict& v : sent) known[v.unit] = v.revision;
                std::lock_guard lock(mutex);
                verdicts.insert(verdicts.end(), sent.begin(), sent.end());
            }
        });
    for (std::thread& device : devices) device.join();

    EXPECT_EQ(verdicts.size(), std::size_t(kDevices * kPushes * 3));
    EXPECT_EQ(pushLogFaults(verdicts, pull(0, owner).json["changes"]), std::vector<std::string>{});
    const auto accepted = std::count_if(verdicts.begin(), verdicts.end(), [](const PushVerdict& v) { return v.accepted; });
    EXPECT_EQ(server.projects.list().front().revision, std::int64_t(accepted));
}

TEST_P(SyncApiTest, ProjectsOfOthersDoNotExistUntilShared) {
    const ServerUnderTest::Signed reviewer = server.signedIn("reviewer@example.com");
    push(Json::array({change("u1", "یک", 0)}), owner);
    EXPECT_EQ(push(Json::array({change("u1", "x", 1)}), reviewer).status, 404);
    EXPECT_EQ(pull(0, reviewer).status, 404);
    EXPECT_EQ(pull(0, reviewer).json, Json({{"detail", "project not found"}}));

    server.projects.share(projectId, "Reviewer@example.com");
    server.projects.share(projectId, "reviewer@example.com");  // twice changes nothing
    EXPECT_EQ(pull(0, reviewer).json["changes"].size(), 1u);
    EXPECT_EQ(push(Json::array({change("u1", "یکم", 1)}), reviewer).json["results"][0]["accepted"], true);
    EXPECT_THROW(server.projects.share("no-such-project", "reviewer@example.com"), ApiError);
    EXPECT_THROW(server.projects.share(projectId, "nobody@example.com"), ApiError);

    const std::vector<ProjectView> projects = server.projects.list();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].ownerEmail, "owner@example.com");
    EXPECT_EQ(projects[0].sharedWith, std::vector<std::string>{"reviewer@example.com"});
    EXPECT_EQ(projects[0].revision, 2);
}

TEST_P(SyncApiTest, EverySignedInRouteWantsALiveTokenOfAnAccountThatMayUseTheProject) {
    const ServerUnderTest::Signed expiring = server.signedIn("expiring@example.com");
    const struct Route {
        std::string method, path;
        Json body;
    } routes[] = {
        {"POST", "/projects", {{"name", "x"}, {"source_lang", "en"}, {"target_lang", "fa"}}},
        {"POST", "/sync/push", {{"project_id", projectId}, {"changes", Json::array({change("u1", "x", 0)})}}},
        {"GET", "/sync/pull?project_id=" + projectId + "&since=0", {}},
    };
    server.advance(600);
    const ServerUnderTest::Signed fresh = server.signedIn("fresh@example.com");
    server.advance(400);  // the first sign-ins' access tokens are 1000 s old now
    for (const Route& route : routes) {
        SCOPED_TRACE(route.method + ' ' + route.path);
        EXPECT_EQ(api.send(route.method, route.path, route.body).status, 401);
        EXPECT_EQ(api.send(route.method, route.path, route.body, "not-a-token").status, 401);
        EXPECT_EQ(api.send(route.method, route.path, route.body, expiring.access).status, 401);
        // Another account's live token reaches no project but its own.
        EXPECT_EQ(api.send(route.method, route.path, route.body, fresh.access).status, route.path == "/projects" ? 201 : 404);
    }
    // A token sent without "Bearer " is no token.
    EXPECT_EQ(api.raw().Get(("/sync/pull?project_id=" + projectId).c_str(), {{"Authorization", fresh.access}})->status, 401);
}

TEST_P(SyncApiTest, HostileTextIsStoredAsTextAndOversizedFieldsAreRefused) {
    const std::vector<std::string> hostile{"x'); DROP TABLE units; --", "\" OR 1=1 --", "%_\\", "$1 $2 ?1", "🙂\u200c\r\n\t"};
    Json changes = Json::array();
    for (const std::string& text : hostile) changes.push_back(change(text, text, 0, text));
    const Reply pushed = push(changes, owner);
    ASSERT_EQ(pushed.status, 200) << pushed.json.dump();
    const Json pulled = pull(0, owner).json["changes"];
    ASSERT_EQ(pulled.size(), hostile.size());
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(pulled[i]["unit_id"], hostile[i]);
        EXPECT_EQ(pulled[i]["target_text"], hostile[i]);
        EXPECT_EQ(pulled[i]["state"], hostile[i]);
    }
    const Reply named = api.post("/projects", {{"name", hostile[0]}, {"source_lang", hostile[1]}, {"target_lang", "fa"}}, owner.access);
    EXPECT_EQ(named.json["name"], hostile[0]);
    EXPECT_EQ(api.get("/sync/pull?project_id=" + httplib::detail::encode_query_param(hostile[0]) + "&since=0", owner.access).status,
              404);
    EXPECT_EQ(api.post("/auth/login", {{"email", "x'--@example.com"}, {"passphrase", "' OR '1'='1"}}).status, 401);

    // Every text field, too long or carrying a NUL, is refused with 422 and changes nothing.
    const std::string nul("a\0b", 3);
    const struct {
        std::string path;
        Json body;
    } refused[] = {
        {"/auth/register", {{"email", std::string(250, 'a') + "@example.com"}, {"passphrase", "passphrase1"}}},
        {"/auth/register", {{"email", "a@example.com"}, {"passphrase", std::string(2000, 'a') + "1"}}},
        {"/auth/login", {{"email", "owner@example.com"}, {"passphrase", nul}}},
        {"/auth/verify/confirm", {{"email", "owner@example.com"}, {"code", std::string(100, '1')}}},
        {"/auth/refresh", {{"refresh", std::string(300, 'r')}}},
        {"/projects", {{"name", std::string(2000, 'n')}, {"source_lang", "en"}, {"target_lang", "fa"}}},
        {"/projects", {{"name", "n"}, {"source_lang", std::string(100, 'e')}, {"target_lang", "fa"}}},
        {"/projects", {{"name", nul}, {"source_lang", "en"}, {"target_lang", "fa"}}},
        {"/sync/push", {{"project_id", std::string(100, 'p')}, {"changes", Json::array()}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json::array({change(std::string(5000, 'u'), "t", 0)})}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json::array({change("u", std::string((1 << 20) + 1, 't'), 0)})}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json::array({change("u", "t", 0, std::string(100, 's'))})}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json::array({change("u", nul, 0)})}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json::array({change("u", "t", -1)})}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json::array({{{"unit_id", "u"}, {"target_text", 5}, {"state", "s"}, {"base_revision", 0}}})}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json::array({"not an object"})}}},
        {"/sync/push", {{"project_id", projectId}, {"changes", Json(10001, change("u", "t", 0))}}},
    };
    for (const auto& r : refused) {
        const Reply reply = api.post(r.path, r.body, owner.access);
        EXPECT_EQ(reply.status, 422) << r.path << ' ' << reply.json.dump().substr(0, 200);
        EXPECT_TRUE(reply.json.contains("detail"));
    }
    EXPECT_EQ(pull(0, owner).json["changes"].size(), hostile.size());
}

TEST_P(SyncApiTest, ProjectIdsOfAnotherShapeNameNoProject) {
    push(Json::array({change("u1", "یک", 0)}), owner);
    std::string upper = projectId;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // As the query carries them, percent-encoded.
    for (const std::string& id : {std::string("%FF%FE"), projectId + "%00", projectId + "%00junk", upper, std::string()}) {
        SCOPED_TRACE(id);
        const Reply pulled = api.get("/sync/pull?project_id=" + id + "&since=0", owner.access);
        EXPECT_EQ(pulled.status, 404);
        EXPECT_EQ(pulled.json, Json({{"detail", "project not found"}}));
    }
    const std::string invalidUtf8 = "\xff\xfe";
    EXPECT_EQ(push(Json::array({change("u1", "x", 1)}), owner).status, 200);
    EXPECT_EQ(api.post("/sync/push", {{"project_id", upper}, {"changes", Json::array({change("u1", "x", 1)})}}, owner.access)
                  .status,
              404);
    EXPECT_THROW(server.projects.share(invalidUtf8, "owner@example.com"), ApiError);
    EXPECT_EQ(server.log().find("internal failure"), std::string::npos) << server.log();
}

TEST_P(SyncApiTest, MalformedRequestsGetTheirOwnShapes) {
    const struct {
        std::string method, path, body;
        int status;
    } cases[] = {
        {"POST", "/auth/login", "{not json", 400},
        {"POST", "/auth/login", "[1, 2]", 400},
        {"POST", "/auth/login", "{\"email\": 5, \"passphrase\": \"x\"}", 422},
        {"POST", "/auth/login", "{}", 422},
        {"POST", "/sync/push", "{broken", 400},
        // Nested deep enough that reading it would exhaust the stack.
        {"POST", "/auth/login", "{\"email\":" + std::string(300000, '[') + std::string(300000, ']') + ",\"passphrase\":\"x\"}", 400},
        {"POST", "/auth/login", "{\"email\":\"a@example.com\",\"passphrase\":1e400}", 400},
        {"GET", "/no/such/route", "", 404},
        {"GET", "/auth/login", "", 405},
        {"POST", "/sync/pull", "{}", 405},
        {"GET", "/sync/pull?since=0", "", 422},
        {"GET", "/sync/pull?project_id=x&since=-4", "", 422},
        {"GET", "/sync/pull?project_id=x&since=4x", "", 422},
    };
    for (const auto& c : cases) {
        const Reply reply = c.method == "GET" ? api.get(c.path, owner.access) : api.postRaw(c.path, c.body, owner.access);
        EXPECT_EQ(reply.status, c.status) << c.method << ' ' << c.path << ' ' << c.body;
        EXPECT_TRUE(reply.json.is_object() && reply.json["detail"].is_string()) << reply.json.dump();
    }
}

TEST_P(SyncApiTest, TheLogNamesRequestsButNoSecret) {
    push(Json::array({change("u1", "یک", 0)}), owner);
    api.post("/auth/login", {{"email", "owner@example.com"}, {"passphrase", "wrongpass12"}});
    const std::string log = server.log();
    EXPECT_NE(log.find("POST /sync/push 200"), std::string::npos) << log;
    EXPECT_NE(log.find("account=" + owner.accountId), std::string::npos);
    EXPECT_NE(log.find("POST /auth/login 401"), std::string::npos);
    for (const std::string& secret : {owner.access, owner.refresh, std::string("passphrase1"), std::string("wrongpass12")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

INSTANTIATE_TEST_SUITE_P(Engines, SyncApiTest, ::testing::ValuesIn(kEngines));

class BodyLimitTest : public ::testing::TestWithParam<std::string> {};

TEST_P(BodyLimitTest, BodiesOverTheLimitAnswer413) {
    ServerUnderTest server(GetParam(), testPolicy(), 4096);
    ApiClient api = server.client();
    const Reply reply = api.postRaw("/auth/login", std::string(8192, ' '));
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(reply.json, Json({{"detail", "request body too large"}}));
    EXPECT_EQ(api.post("/auth/login", {{"email", "a@example.com"}, {"passphrase", "passphrase1"}}).status, 401);
}

INSTANTIATE_TEST_SUITE_P(Engines, BodyLimitTest, ::testing::ValuesIn(kEngines));

}  // namespace
