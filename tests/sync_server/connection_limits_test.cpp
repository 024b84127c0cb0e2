// Connections that take a server's time without using it: idle ones, ones
// that send a request's head a byte at a time or never send its body, and
// many from one address. None of them keeps a request of another client
// waiting, each ends at its deadline, and one address holds only so many.

#include "raw_https.h"
#include "server_harness.h"

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

class ConnectionLimitsTest : public ::testing::Test {
protected:
    // Two workers, deadlines of a second, eight connections an address.
    static HttpsOptions limited(const TlsFiles& tls) {
        HttpsOptions options = loopbackHttps(tls);
        options.threads = 2;
        options.headerTimeout = options.bodyTimeout = options.keepAliveTimeout = std::chrono::seconds(1);
        options.maxConnectionsPerAddress = 8;
        return options;
    }
    std::string log() { return m_log.text(); }
    // A sign-in the server judges: its answer shows the request was served.
    static std::string login() {
        const std::string body = R"({"email":"a@example.com","passphrase":"passphrase1"})";
        return "POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    ServerUnderTest server{"sqlite"};
    QTemporaryDir m_dir;
    LogRecorder m_log;
    ServingHttps m_https{server.api, limited(writeTlsFiles(m_dir.path())), m_log.sink()};
    const int port = m_https.port;
};

TEST_F(ConnectionLimitsTest, IdleAndSlowConnectionsKeepNobodyWaitingAndEndAtTheirDeadlines) {
    // Four times as many connections as workers, each as slow as it can be.
    std::vector<std::unique_ptr<RawHttpsConnection>> idle, dripping, bodiless;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<RawHttpsConnection>(port, "127.0.0.2"));
        dripping.push_back(std::make_unique<RawHttpsConnection>(port, "127.0.0.3"));
        dripping.back()->send("POST /auth/login HTTP/1.1\r\nHo");
        bodiless.push_back(std::make_unique<RawHttpsConnection>(port, "127.0.0.4"));
        bodiless.back()->send("POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"email\"");
    }
    RawHttpsConnection busy(port, "127.0.0.5");
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(busy.send(login()));
        EXPECT_EQ(busy.receive().status, 401);
    }
    for (auto* group : {&idle, &dripping, &bodiless})
        for (const auto& connection : *group) EXPECT_TRUE(connection->closedByServer());
    const std::string logged = log();
    EXPECT_NE(logged.find("127.0.0.3 - - - "), std::string::npos) << logged;
    EXPECT_NE(logged.find("127.0.0.4 POST /auth/login - "), std::string::npos) << logged;
    EXPECT_NE(logged.find(" timed out\n"), std::string::npos) << logged;
}

TEST_F(ConnectionLimitsTest, OneAddressHoldsOnlySoManyConnections) {
    std::vector<std::unique_ptr<RawHttpsConnection>> held;
    for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<RawHttpsConnection>(port, "127.0.0.2"));
    EXPECT_FALSE(handshakeCompletes(port, TLS1_3_VERSION, {}, "127.0.0.2"));
    EXPECT_FALSE(handshakeCompletes(port, TLS1_3_VERSION, {}, "127.0.0.2"));
    EXPECT_TRUE(handshakeCompletes(port, TLS1_3_VERSION, {}, "127.0.0.6"));
    // One that ends makes room for another.
    held.pop_back();
    ASSERT_TRUE(held.front()->send(login()));
    EXPECT_EQ(held.front()->receive().status, 401);
    bool admitted = false;
    for (int tries = 0; tries < 100 && !admitted; ++tries) admitted = handshakeCompletes(port, TLS1_3_VERSION, {}, "127.0.0.2");
    EXPECT_TRUE(admitted);
    const std::string logged = log();
    EXPECT_NE(logged.find("turning connections from 127.0.0.2 away: 8 open"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("turning connections from 127.0.0.2 away"), logged.rfind("turning connections from 127.0.0.2 away"))
        << "said once while it stays so";
}

}  // namespace
