// Accounts over the real HTTPS API, on both engines: registration rules in
// the client's words, codes by the outbox, sign-in, token renewal with its
// grace interval and family revocation, rate limits, disabled accounts.

#include "server_harness.h"

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

class AccountApiTest : public ::testing::TestWithParam<std::string> {
protected:
    ServerUnderTest server{GetParam()};
    ApiClient api = server.client();

    Reply registerAccount(const std::string& email, const std::string& passphrase = "passphrase1") {
        return api.post("/auth/register", {{"email", email}, {"passphrase", passphrase}});
    }
    Reply login(const std::string& email, const std::string& passphrase = "passphrase1") {
        return api.post("/auth/login", {{"email", email}, {"passphrase", passphrase}});
    }
    Reply confirm(const std::string& email, const std::string& code) {
        return api.post("/auth/verify/confirm", {{"email", email}, {"code", code}});
    }
    Reply pull(const std::string& token) { return api.get("/sync/pull?project_id=none&since=0", token); }
    // The texts of every token and code column, as a copy of the database would show them.
    std::string storedSecrets() {
        std::string all;
        ConnectionPool::Lease connection = server.pool.acquire();
        for (const char* sql : {"SELECT token_hash FROM access_tokens", "SELECT token_hash || coalesce(successor, '') FROM refresh_tokens",
                                "SELECT code_hash FROM mailed_codes", "SELECT passphrase_hash FROM accounts"})
            for (const SqlRow& row : connection->query(sql)) all += row.text(0) + '\n';
        return all;
    }
};

TEST_P(AccountApiTest, RegistrationRefusesInTheWordsTheEditorKnows) {
    server.signedIn("taken@example.com");
    const struct {
        std::string email, passphrase;
        int status;
        std::string phrase;
    } cases[] = {
        {"not-an-address", "passphrase1", 422, "invalid email"},
        {"a@b", "passphrase1", 422, "invalid email"},
        {"short@example.com", "short1", 422, "at least 10"},
        {"letter@example.com", "1234567890", 422, "contain a letter"},
        {"digit@example.com", "passphrase", 422, "contain a digit"},
        {"Taken@Example.com ", "passphrase1", 409, "already registered"},
        {"long@example.com", std::string(1025, 'a') + "1", 422, "too long"},
    };
    for (const auto& c : cases) {
        const Reply reply = registerAccount(c.email, c.passphrase);
        EXPECT_EQ(reply.status, c.status) << c.email;
        EXPECT_NE(reply.json.value("detail", "").find(c.phrase), std::string::npos) << reply.json.dump();
    }
    // Letters of any script count, as in the editor's check.
    const Reply persian = registerAccount("fa@example.com", "گذرواژه‌ی۱۲۳4");
    EXPECT_EQ(persian.status, 200) << persian.json.dump();
    EXPECT_EQ(persian.json, Json({{"verification_required", true}, {"email", "fa@example.com"}}));
}

TEST_P(AccountApiTest, SignInWaitsForTheMailedCode) {
    ASSERT_EQ(registerAccount("A@Example.com").status, 200);
    EXPECT_EQ(login("a@example.com").json["detail"], "email_not_verified");
    EXPECT_EQ(login("a@example.com", "wrongpass12").status, 401);
    const std::string code = mailedCode(server.outbox(), "a@example.com");
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(storedSecrets().find(code), std::string::npos);
    // Nor its plain digest, which a million tries would reverse in seconds.
    EXPECT_EQ(storedSecrets().find(secretDigest(code)), std::string::npos);

    EXPECT_EQ(confirm("a@example.com", code == "000000" ? "000001" : "000000").json, Json({{"verified", false}}));
    EXPECT_EQ(confirm("a@example.com", code).json, Json({{"verified", true}}));
    EXPECT_EQ(confirm("a@example.com", code).json, Json({{"verified", false}}));  // spent

    const Reply session = login("a@example.com");
    ASSERT_EQ(session.status, 200);
    EXPECT_EQ(session.json["expires_in"], 900);
    EXPECT_EQ(session.json["account"]["email"], "a@example.com");
    EXPECT_EQ(session.json["account"]["email_verified"], true);
    EXPECT_EQ(session.json["access"].get<std::string>().size(), 43u);  // 256 bits
    const std::string secrets = storedSecrets();
    EXPECT_EQ(secrets.find(session.json["access"].get<std::string>()), std::string::npos);
    EXPECT_EQ(secrets.find(session.json["refresh"].get<std::string>()), std::string::npos);
    EXPECT_EQ(secrets.find("passphrase1"), std::string::npos);
    EXPECT_NE(secrets.find("$argon2id$"), std::string::npos);
}

TEST_P(AccountApiTest, CodesExpireAndFiveWrongGuessesVoidThem) {
    ASSERT_EQ(registerAccount("a@example.com").status, 200);
    std::string code = mailedCode(server.outbox(), "a@example.com");
    server.advance(601);
    EXPECT_EQ(confirm("a@example.com", code).json["verified"], false);

    // A new code: the answer says how long it lives; an unknown address gets the same answer and no mail.
    EXPECT_EQ(api.post("/auth/verify/request", {{"email", "a@example.com"}}).json, Json({{"expires_in", 600}}));
    EXPECT_EQ(api.post("/auth/verify/request", {{"email", "nobody@example.com"}}).json, Json({{"expires_in", 600}}));
    EXPECT_EQ(mailedCode(server.outbox(), "nobody@example.com"), "");
    code = mailedCode(server.outbox(), "a@example.com");
    const std::string wrong = code == "999999" ? "999998" : "999999";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(confirm("a@example.com", wrong).json["verified"], false);
    EXPECT_EQ(confirm("a@example.com", code).json["verified"], false);  // voided by the guesses

    ASSERT_EQ(api.post("/auth/verify/request", {{"email", "a@example.com"}}).status, 200);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(confirm("a@example.com", wrong).json["verified"], false);
    EXPECT_EQ(confirm("a@example.com", mailedCode(server.outbox(), "a@example.com")).json["verified"], true);
}

TEST_P(AccountApiTest, AnUnconfirmedRegistrationBlocksNobody) {
    // Someone registers the boss's address first; the boss registers too,
    // and the code mailed for the boss's registration confirms the boss's passphrase.
    server.accounts.registerAccount("boss@agency.example", "squatter123", "203.0.113.9");
    const std::string squattersCode = mailedCode(server.outbox(), "boss@agency.example");
    server.advance(60);
    ASSERT_EQ(registerAccount("boss@agency.example", "bosspass123").status, 200);
    const std::string bossesCode = mailedCode(server.outbox(), "boss@agency.example");
    ASSERT_NE(bossesCode, squattersCode);
    EXPECT_EQ(login("boss@agency.example", "bosspass123").json["detail"], "email_not_verified");
    EXPECT_EQ(login("boss@agency.example", "squatter123").json["detail"], "email_not_verified");
    EXPECT_EQ(confirm("boss@agency.example", bossesCode).json["verified"], true);
    EXPECT_EQ(login("boss@agency.example", "bosspass123").status, 200);
    EXPECT_EQ(login("boss@agency.example", "squatter123").status, 401);
    EXPECT_EQ(confirm("boss@agency.example", squattersCode).json["verified"], false);  // that registration is gone
    EXPECT_EQ(registerAccount("boss@agency.example", "squatter123").status, 409);

    // A registration not confirmed in a day lapses, with its code.
    ASSERT_EQ(registerAccount("late@example.com").status, 200);
    const std::string lateCode = mailedCode(server.outbox(), "late@example.com");
    AccountDirectory directory(server.pool, server.clock());
    EXPECT_EQ(directory.list().size(), 2u);
    server.advance(24 * 3600 + 1);
    EXPECT_EQ(confirm("late@example.com", lateCode).json["verified"], false);
    EXPECT_EQ(login("late@example.com").status, 401);
    EXPECT_EQ(directory.list().size(), 1u);
}

TEST_P(AccountApiTest, AMailedCodeResetsThePassphraseAndSigningOutEndsTheSignIn) {
    const ServerUnderTest::Signed first = server.signedIn("a@example.com");
    const Reply second = login("a@example.com");
    ASSERT_EQ(second.status, 200);
    const auto reset = [&](const std::string& code, const std::string& passphrase) {
        return api.post("/auth/reset/confirm", {{"email", "a@example.com"}, {"code", code}, {"passphrase", passphrase}});
    };

    EXPECT_EQ(api.post("/auth/reset/request", {{"email", "a@example.com"}}).json, Json({{"expires_in", 600}}));
    EXPECT_EQ(api.post("/auth/reset/request", {{"email", "nobody@example.com"}}).json, Json({{"expires_in", 600}}));
    EXPECT_EQ(mailedCode(server.outbox(), "nobody@example.com"), "");
    const std::string code = mailedCode(server.outbox(), "a@example.com");
    EXPECT_EQ(reset(code, "short1").status, 422);
    EXPECT_EQ(reset(code == "000000" ? "000001" : "000000", "newpassphrase9").json, Json({{"reset", false}}));
    EXPECT_EQ(reset(code, "newpassphrase9").json, Json({{"reset", true}}));
    EXPECT_EQ(reset(code, "otherpassphrase9").json, Json({{"reset", false}}));  // spent
    // Every sign-in made with the old passphrase has ended.
    EXPECT_EQ(pull(first.access).status, 401);
    EXPECT_EQ(api.post("/auth/refresh", {{"refresh", second.json["refresh"]}}).status, 401);
    EXPECT_EQ(login("a@example.com").status, 401);
    const Reply renewed = login("a@example.com", "newpassphrase9");
    ASSERT_EQ(renewed.status, 200);

    // Signing out ends that sign-in alone.
    const Reply other = login("a@example.com", "newpassphrase9");
    EXPECT_EQ(api.post("/auth/logout", {{"refresh", renewed.json["refresh"]}}).json, Json({{"signed_out", true}}));
    EXPECT_EQ(pull(renewed.json["access"]).status, 401);
    EXPECT_EQ(api.post("/auth/refresh", {{"refresh", renewed.json["refresh"]}}).status, 401);
    EXPECT_EQ(pull(other.json["access"]).status, 404);
    EXPECT_EQ(api.post("/auth/logout", {{"refresh", "made-up-token"}}).json, Json({{"signed_out", true}}));
}

TEST_P(AccountApiTest, RefreshRotatesRepeatsWithinTheGraceAndRevokesTheFamilyOnLaterReuse) {
    const ServerUnderTest::Signed a = server.signedIn("a@example.com");
    const ServerUnderTest::Signed elsewhere = server.signedIn("b@example.com");
    const Reply renewed = api.post("/auth/refresh", {{"refresh", a.refresh}});
    ASSERT_EQ(renewed.status, 200);
    EXPECT_NE(renewed.json["refresh"], a.refresh);
    EXPECT_EQ(renewed.json["account"]["id"], a.accountId);

    // The desktop program and the CLI renewing at the same moment get one pair.
    server.advance(30);
    const Reply repeated = api.post("/auth/refresh", {{"refresh", a.refresh}});
    EXPECT_EQ(repeated.status, 200);
    EXPECT_EQ(repeated.json["access"], renewed.json["access"]);
    EXPECT_EQ(repeated.json["refresh"], renewed.json["refresh"]);

    // Later, the spent token can only be a stolen copy: the family goes.
    server.advance(31);
    const Reply reused = api.post("/auth/refresh", {{"refresh", a.refresh}});
    EXPECT_EQ(reused.status, 401);
    EXPECT_NE(reused.json["detail"].get<std::string>().find("reused"), std::string::npos);
    EXPECT_EQ(api.post("/auth/refresh", {{"refresh", renewed.json["refresh"]}}).status, 401);
    EXPECT_EQ(pull(renewed.json["access"]).status, 401);
    EXPECT_EQ(pull(a.access).status, 401);
    // Another sign-in's family is untouched.
    EXPECT_EQ(pull(elsewhere.access).status, 404);
    EXPECT_EQ(api.post("/auth/refresh", {{"refresh", "made-up-token"}}).status, 401);
}

TEST_P(AccountApiTest, AccessTokensExpireAndRenew) {
    const ServerUnderTest::Signed a = server.signedIn("a@example.com");
    server.advance(899);
    EXPECT_EQ(pull(a.access).status, 404);  // signed in; the project does not exist
    server.advance(2);
    const Reply expired = pull(a.access);
    EXPECT_EQ(expired.status, 401);
    const Reply renewed = api.post("/auth/refresh", {{"refresh", a.refresh}});
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(pull(renewed.json["access"]).status, 404);
}

TEST_P(AccountApiTest, DisabledAccountsLoseTheirTokensAndSignIns) {
    const ServerUnderTest::Signed a = server.signedIn("a@example.com");
    AccountDirectory directory(server.pool);
    EXPECT_TRUE(directory.disable("A@example.com"));
    EXPECT_FALSE(directory.disable("nobody@example.com"));
    EXPECT_EQ(pull(a.access).status, 401);
    EXPECT_EQ(api.post("/auth/refresh", {{"refresh", a.refresh}}).status, 401);
    EXPECT_EQ(login("a@example.com").json["detail"], "account disabled");
    const std::vector<AccountView> accounts = directory.list();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_TRUE(accounts[0].disabled);
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountApiTest, ::testing::ValuesIn(kEngines));

// Attempts beyond the limit wait, per account and per client address.
class RateLimitTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RateLimitTest, TooManyAttemptsAnswer429WithRetryAfter) {
    AccountPolicy policy = testPolicy();
    policy.authAttempts = 9;  // an account gets 3
    ServerUnderTest server(GetParam(), policy);
    ApiClient api = server.client();
    const auto login = [&](const std::string& email) {
        return api.post("/auth/login", {{"email", email}, {"passphrase", "wrongpass12"}});
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(login("a@example.com").status, 401);
    const Reply limited = login("a@example.com");
    EXPECT_EQ(limited.status, 429);
    EXPECT_GT(std::stoi(limited.retryAfter), 0);
    EXPECT_LE(std::stoi(limited.retryAfter), 300);
    // The address still has attempts left for other accounts, until it has none.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("b" + std::to_string(i) + "@example.com").status, 401);
    EXPECT_EQ(login("c@example.com").status, 429);
    // Code guessing meets the same wall.
    int confirmLimited = 0;
    for (int i = 0; i < 12; ++i)
        confirmLimited += api.post("/auth/verify/confirm", {{"email", "a@example.com"}, {"code", "123456"}}).status == 429;
    EXPECT_GT(confirmLimited, 0);

    server.advance(301);
    EXPECT_EQ(login("a@example.com").status, 401);
}

TEST_P(RateLimitTest, StrangersCannotLockTheOwnerOut) {
    AccountPolicy policy = testPolicy();
    policy.authAttempts = 9;  // an account: 3 failures from strangers
    ServerUnderTest server(GetParam(), policy);
    server.signedIn("owner@example.com");  // from 127.0.0.1, which is now the owner's
    // The status a sign-in from the address gets.
    const auto signIn = [&](const std::string& email, const std::string& passphrase, const std::string& from) {
        try {
            server.accounts.signIn(email, passphrase, from);
            return 200;
        } catch (const ApiError& e) {
            return e.status();
        }
    };
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(signIn("owner@example.com", "wrongpass12", "203.0.113." + std::to_string(i)), 401);
    EXPECT_EQ(signIn("owner@example.com", "wrongpass12", "203.0.113.4"), 429);
    EXPECT_EQ(signIn("owner@example.com", "passphrase1", "198.51.100.1"), 429);  // a new address waits like a stranger
    EXPECT_EQ(signIn("owner@example.com", "passphrase1", "127.0.0.1"), 200);
    EXPECT_EQ(server.client().post("/auth/login", {{"email", "owner@example.com"}, {"passphrase", "passphrase1"}}).status, 200);

    // An IPv6 subscriber's /64 is one address; an IPv4 address mapped into IPv6 is itself.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(signIn("x" + std::to_string(i) + "@example.com", "wrongpass12", "2001:db8:1:2::" + std::to_string(i + 1)), 401);
    EXPECT_EQ(signIn("y@example.com", "wrongpass12", "2001:db8:1:2:ffff::1"), 429);
    EXPECT_EQ(signIn("y@example.com", "wrongpass12", "2001:db8:1:3::1"), 401);
    for (int i = 0; i < 9; ++i) signIn("z" + std::to_string(i) + "@example.com", "wrongpass12", "192.0.2.1");
    EXPECT_EQ(signIn("y@example.com", "wrongpass12", "::ffff:192.0.2.1"), 429);

    // Strangers' guesses void a code, never the account's confirmation: the
    // owner asks for a fresh code and confirms with it.
    ApiClient api = server.client();
    ASSERT_EQ(api.post("/auth/register", {{"email", "new@example.com"}, {"passphrase", "passphrase1"}}).status, 200);
    const std::string code = mailedCode(server.outbox(), "new@example.com");
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(server.accounts.confirmCode("new@example.com", code == "000000" ? "000001" : "000000",
                                                 "203.0.113." + std::to_string(10 + i)));
    EXPECT_FALSE(server.accounts.confirmCode("new@example.com", code, "198.51.100.7"));
    server.accounts.requestCode("new@example.com", "198.51.100.7");
    EXPECT_TRUE(server.accounts.confirmCode("new@example.com", mailedCode(server.outbox(), "new@example.com"), "198.51.100.7"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RateLimitTest, ::testing::ValuesIn(kEngines));

}  // namespace
