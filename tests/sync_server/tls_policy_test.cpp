// What TLS the server speaks, with an RSA certificate (which would allow key
// exchange without forward secrecy) and with the tests' EC one: TLS 1.3, and
// TLS 1.2 only with ECDHE and an AEAD cipher; nothing older.

#include "raw_https.h"
#include "server_harness.h"

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

struct Offer {
    const char* name;
    int version;
    std::string suites;
    bool accepted;
};

void expectOffers(int port, const std::vector<Offer>& offers) {
    for (const Offer& offer : offers) EXPECT_EQ(handshakeCompletes(port, offer.version, offer.suites), offer.accepted) << offer.name;
}

TEST(TlsPolicyTest, OnlyForwardSecretAeadSuitesWithAnRsaCertificate) {
    ServerUnderTest server("sqlite");
    QTemporaryDir dir;
    ASSERT_EQ(QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("rsa.key"),
                                            "-out", dir.filePath("rsa.pem"), "-days", "2", "-subj", "/CN=127.0.0.1"}),
              0);
    ServingHttps rsa(server.api, loopbackHttps({dir.filePath("rsa.pem").toStdString(), dir.filePath("rsa.key").toStdString()}),
                     [](const std::string&) {});
    expectOffers(rsa.port, {
                           {"TLS 1.3", TLS1_3_VERSION, "", true},
                           {"ECDHE with AES-GCM", TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", true},
                           {"ECDHE with AES-256-GCM", TLS1_2_VERSION, "ECDHE-RSA-AES256-GCM-SHA384", true},
                           {"ECDHE with ChaCha20-Poly1305", TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305", true},
                           {"RSA key exchange, GCM", TLS1_2_VERSION, "AES128-GCM-SHA256:AES256-GCM-SHA384", false},
                           {"RSA key exchange, CBC", TLS1_2_VERSION, "AES128-SHA:AES256-SHA:AES128-SHA256", false},
                           {"ECDHE with CBC", TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA384", false},
                           {"DHE with GCM", TLS1_2_VERSION, "DHE-RSA-AES128-GCM-SHA256", false},
                           {"TLS 1.1", TLS1_1_VERSION, "", false},
                       });
}

TEST(TlsPolicyTest, OnlyForwardSecretAeadSuitesWithAnEcCertificate) {
    ServerUnderTest server("sqlite");
    expectOffers(server.port, {
                                  {"TLS 1.3", TLS1_3_VERSION, "", true},
                                  {"ECDHE with AES-GCM", TLS1_2_VERSION, "ECDHE-ECDSA-AES128-GCM-SHA256", true},
                                  {"ECDHE with ChaCha20-Poly1305", TLS1_2_VERSION, "ECDHE-ECDSA-CHACHA20-POLY1305", true},
                                  {"ECDHE with CBC", TLS1_2_VERSION, "ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA384", false},
                                  {"TLS 1.0", TLS1_VERSION, "", false},
                              });
}

}  // namespace
