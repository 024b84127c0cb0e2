// The HTTP layer against requests as a hostile client writes them, over raw
// TLS: bodies past the limit however they are framed, lengths that lie, and
// the well-framed requests that must still get through. A refusal comes
// without waiting for the rest of the request and ends the connection. The
// HTTP layer is the same whatever the engine, so these run on SQLite.

#include "raw_https.h"
#include "server_harness.h"

#include <QDir>
#include <netinet/tcp.h>

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

constexpr std::size_t kLimit = 4096;

const std::string kLoginHead = "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
const std::string kLoginBody = R"({"email":"a@example.com","passphrase":"passphrase1"})";

// One chunk of a chunked body.
std::string chunk(const std::string& data) {
    char size[20];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

class HttpFramingTest : public ::testing::Test {
protected:
    ServerUnderTest server{"sqlite", testPolicy(), kLimit};
};

TEST_F(HttpFramingTest, BodiesPastTheLimitAreRefusedAsSoonAsTheyPassIt) {
    const std::string spaces(3000, ' ');
    const struct {
        const char* name;
        std::string request;  // sent as it is; an unfinished body is never finished
        int status;
    } cases[] = {
        {"declared length over the limit, no body sent", kLoginHead + "Content-Length: 1000000000\r\n\r\n", 413},
        {"the same, asking before sending",
         kLoginHead + "Content-Length: 1000000000\r\nExpect: 100-continue\r\n\r\n", 413},
        {"length past 64 bits", kLoginHead + "Content-Length: 18446744073709551616\r\n\r\n", 400},
        {"negative length", kLoginHead + "Content-Length: -1\r\n\r\n", 400},
        {"chunks past the limit", kLoginHead + "Transfer-Encoding: chunked\r\n\r\n" + chunk(spaces) + chunk(spaces) + "0\r\n\r\n",
         413},
        {"chunks past the limit, never finished",
         kLoginHead + "Transfer-Encoding: chunked\r\n\r\n" + chunk(spaces) + chunk(spaces) + chunk(spaces), 413},
        {"one chunk announced past the limit", kLoginHead + "Transfer-Encoding: chunked\r\n\r\n40000000\r\n" + spaces, 413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpsConnection connection(server.port);
        ASSERT_TRUE(connection.send(c.request));
        const RawResponse answer = connection.receive();
        EXPECT_EQ(answer.status, c.status) << answer.head;
        EXPECT_EQ(Json::parse(answer.body, nullptr, false),
                  Json({{"detail", c.status == 413 ? "request body too large" : "malformed request"}}));
        EXPECT_TRUE(connection.closedByServer());
    }
    EXPECT_EQ(server.client().post("/auth/login", Json::parse(kLoginBody)).status, 401);
}

TEST_F(HttpFramingTest, RequestsWhoseEndCouldBeReadTwoWaysAreRefused) {
    // Each body ends in a second request that a proxy reading the length the
    // other way would pass on; it must never be answered.
    const std::string length = std::to_string(kLoginBody.size());
    const std::string smuggled = "GET /sync/pull?project_id=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string chunked = chunk(kLoginBody) + "0\r\n\r\n";
    const struct {
        const char* name;
        std::string framing, body;
        int status;
    } cases[] = {
        {"the same length twice", "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n", kLoginBody, 400},
        {"two lengths", "Content-Length: " + length + "\r\nContent-Length: 0\r\n", kLoginBody, 400},
        {"a list of lengths", "Content-Length: " + length + ", " + length + "\r\n", kLoginBody, 400},
        {"a length, then chunks", "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n", chunked, 400},
        {"chunks, then a length", "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n", chunked, 400},
        {"a coding not decoded, then a length", "Transfer-Encoding: gzip\r\nContent-Length: " + length + "\r\n", kLoginBody,
         400},
        {"a coding not decoded", "Transfer-Encoding: gzip, chunked\r\n", chunked, 501},
        {"chunked twice", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", chunked, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpsConnection connection(server.port);
        ASSERT_TRUE(connection.send(kLoginHead + c.framing + "\r\n" + c.body + smuggled));
        const RawResponse answer = connection.receive();
        EXPECT_EQ(answer.status, c.status) << answer.head << answer.body;
        EXPECT_TRUE(connection.closedByServer());
    }
    EXPECT_EQ(server.log().find("GET /sync/pull"), std::string::npos) << server.log();
}

TEST_F(HttpFramingTest, EveryRequestIsOneLogLineOfItsPeerWhateverItsPathHolds) {
    const struct {
        const char* name;
        std::string request;
        int status;
        std::string logged;  // the line, from the peer to the status
    } cases[] = {
        {"a line break and a forged line, percent-encoded",
         "GET /sync/pull%0d%0a2026-01-01T00:00:00Z%2010.9.9.9%20POST%20/auth/login%20200 HTTP/1.1\r\nHost: x\r\n\r\n", 404,
         "127.0.0.1 GET /sync/pull%0d%0a2026-01-01T00:00:00Z%2010.9.9.9%20POST%20/auth/login%20200 404"},
        {"bytes outside ASCII, one a terminal's escape", "GET /caf\xc3\xa9\x9b[31m\\ HTTP/1.1\r\nHost: x\r\n\r\n", 404,
         "127.0.0.1 GET /caf\\xc3\\xa9\\x9b[31m\\x5c 404"},
        {"an escape byte, which is no request", "GET /\x1b[2J HTTP/1.1\r\nHost: x\r\n\r\n", 400, "127.0.0.1 - - 400"},
        {"no request at all", "\x16\x03\x01 hello\r\n\r\n", 400, "127.0.0.1 - - 400"},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpsConnection connection(server.port);
        ASSERT_TRUE(connection.send(c.request));
        EXPECT_EQ(connection.receive().status, c.status);
        expected += c.logged + '\n';
    }
    // The lines without their durations and sizes.
    std::string logged;
    for (const QString& line : QString::fromStdString(server.log()).split('\n', Qt::SkipEmptyParts))
        logged += line.section(' ', 0, 3).toStdString() + '\n';
    EXPECT_EQ(logged, expected);
}

// The server's end of a connection from this process, by the client's port:
// the server runs in this process, so its sockets are ours to look at.
int serverSocketOf(int clientPort) {
    for (const QString& name : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == clientPort)
            return fd;
    }
    return -1;
}

TEST_F(HttpFramingTest, AnswersLeaveWithoutWaitingForTheClientsAcknowledgement) {
    RawHttpsConnection connection(server.port);
    ASSERT_TRUE(connection.send(kLoginHead + "Content-Length: " + std::to_string(kLoginBody.size()) + "\r\n\r\n" + kLoginBody));
    EXPECT_EQ(connection.receive().status, 401);
    const int fd = serverSocketOf(connection.localPort());
    ASSERT_GE(fd, 0);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_EQ(noDelay, 1);
}

TEST_F(HttpFramingTest, BodiesWithinTheLimitArriveHoweverTheyAreFramed) {
    const struct {
        const char* name;
        std::string head, body;
    } cases[] = {
        {"declared length", kLoginHead + "Content-Length: " + std::to_string(kLoginBody.size()) + "\r\n\r\n", kLoginBody},
        {"chunks", kLoginHead + "Transfer-Encoding: chunked\r\n\r\n",
         chunk(kLoginBody.substr(0, 10)) + chunk(kLoginBody.substr(10)) + "0\r\n\r\n"},
        {"asking before sending",
         kLoginHead + "Content-Length: " + std::to_string(kLoginBody.size()) + "\r\nExpect: 100-continue\r\n\r\n", kLoginBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpsConnection connection(server.port);
        ASSERT_TRUE(connection.send(c.head));
        if (c.head.find("Expect:") != std::string::npos) {
            EXPECT_EQ(connection.receive().status, 100);
        }
        ASSERT_TRUE(connection.send(c.body));
        // The body was read whole: the sign-in is judged, and the connection goes on.
        for (int round = 0; round < 2; ++round) {
            const RawResponse answer = connection.receive();
            EXPECT_EQ(answer.status, 401) << answer.head << answer.body;
            EXPECT_EQ(Json::parse(answer.body, nullptr, false), Json({{"detail", "invalid credentials"}}));
            connection.send(kLoginHead + "Content-Length: " + std::to_string(kLoginBody.size()) + "\r\n\r\n" + kLoginBody);
        }
    }
}

}  // namespace
