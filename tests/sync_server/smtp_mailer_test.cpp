// Confirmation mail through an SMTP relay, against a loopback relay: TLS
// before anything but EHLO (STARTTLS or smtps), AUTH PLAIN and LOGIN, the
// message's headers and text, no plain-text fallback, and a send that fails
// reaching the request as 503 and the log as one line without secrets; the
// program's options, with the password never on its command line.

#include "server_process.h"
#include "smtp_peer.h"

#include <cstdlib>
#include <fstream>

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

const MailMessage kMessage{"reader@example.com", "Your Lumo sync code: 123456",
                           "Your confirmation code is 123456.\r\n.hidden line\r\n"};

// Builds options that reach the given peer and verify its certificate with the test authority. The
// user and password equal the peer's default accepted credentials, so a relay built with default
// settings takes them.
SmtpOptions optionsFor(const SmtpPeer& peer) {
    SmtpOptions options;
    options.url = peer.url();
    options.user = "relay-user";
    options.password = "relay-secret";
    options.caFile = lumo::test::testTlsIdentity().caPath.toStdString();
    options.from = "Lumo sync <sync@example.com>";
    return options;
}

// The value of a header of a message, "" when it has none.
std::string header(const std::string& message, const std::string& name) {
    // Cuts the text at the first blank line and keeps its leading CRLF, so every header line, the
    // last one too, ends in CRLF. For "To: a\r\nSubject: s\r\n\r\nb" and "Subject", the head is
    // "To: a\r\nSubject: s\r\n", at is 7, start is 16, and the result is "s".
    const std::string head = message.substr(0, message.find("\r\n\r\n") + 2);
    const std::size_t at = head.find(name + ": ");
    // A match counts only at the very start or right after a CRLF, so a name inside another
    // header's value is not read as a header. Only the first occurrence of "Name: " is looked at.
    if (at != 0 && (at == std::string::npos || head.compare(at - 2, 2, "\r\n") != 0)) return "";
    const std::size_t start = at + name.size() + 2;
    return head.substr(start, head.find("\r\n", start) - start);
}

// Everything after the first blank line, taken as it is.
std::string bodyOf(const std::string& message) { return message.substr(message.find("\r\n\r\n") + 4); }

// Each case starts its own peer, so the relay sees exactly one connection. The case then checks
// what was said before TLS, which AUTH was used, and either the error words or the delivered
// envelope and message.
TEST(SmtpMailerTest, DeliversOnlyUnderTlsAndNeverFallsBackToPlainText) {
    const struct {
        const char* name;
        SmtpPeerSettings peer;
        std::string user;        // "" sends no AUTH
        std::string password;
        // When false, caFile is cleared, so the client has no authority that could vouch for the
        // peer's test certificate.
        bool trustTestAuthority;
        std::string failure;     // "" when the message must arrive; else words of the error
        std::string mechanism;   // AUTH the relay saw
    } cases[] = {
        {"STARTTLS, AUTH PLAIN", {}, "relay-user", "relay-secret", true, "", "PLAIN"},
        {"STARTTLS, AUTH LOGIN", {.authMechanisms = "LOGIN"}, "relay-user", "relay-secret", true, "", "LOGIN"},
        {"STARTTLS, no AUTH", {.authMechanisms = ""}, "", "", true, "", ""},
        {"smtps", {.implicitTls = true, .offerStartTls = false}, "relay-user", "relay-secret", true, "", "PLAIN"},
        {"relay without STARTTLS", {.offerStartTls = false}, "relay-user", "relay-secret", true, "STARTTLS", ""},
        {"relay refusing STARTTLS", {.refuseStartTls = true}, "relay-user", "relay-secret", true, "STARTTLS", ""},
        {"relay certificate unknown", {}, "relay-user", "relay-secret", false, "certificate", ""},
        {"wrong password", {}, "relay-user", "wrong-secret", true, "Login denied", "PLAIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpPeer peer(c.peer);
        SmtpOptions options = optionsFor(peer);
        // Per-case credentials replace optionsFor's. With an empty user the relay must see no AUTH
        // at all.
        options.user = c.user;
        options.password = c.password;
        if (!c.trustTestAuthority) options.caFile.clear();
        SmtpMailer mailer(options);
        std::string error;
        // Every failure under test surfaces as std::runtime_error. On success error stays "",
        // which is asserted below.
        try {
            mailer.send(kMessage);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        // The peer records each command before answering it, so this copy is complete once send
        // has returned.
        const std::vector<SmtpSession> sessions = peer.sessions();
        // A single session means the client did not retry, on plain text or any other way, after a
        // refusal.
        ASSERT_EQ(sessions.size(), 1u);
        const SmtpSession& session = sessions.front();
        // Before TLS the client only greets and asks for it (or leaves).
        for (const std::string& verb : session.plainVerbs)
            EXPECT_TRUE(verb == "EHLO" || verb == "STARTTLS" || verb == "QUIT") << verb;
        // Failures before TLS leave the mechanism "", because AUTH only happens after TLS. The
        // wrong-password case records PLAIN even though the relay answered 535.
        EXPECT_EQ(session.authMechanism, c.mechanism);
        if (!c.failure.empty()) {
            EXPECT_NE(error.find(c.failure), std::string::npos) << error;
            // The client's password must not appear in the error text, whichever step failed.
            EXPECT_EQ(error.find(c.password), std::string::npos) << error;
            // No DATA reached the relay in any failing case.
            EXPECT_EQ(session.message, "");
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_EQ(session.user, c.user);
        EXPECT_EQ(session.password, c.password);
        // The peer keeps everything after the MAIL verb, so only the bare address from the
        // display-name form of options.from reaches the envelope.
        EXPECT_EQ(session.mailFrom, "FROM:<sync@example.com>");
        EXPECT_EQ(session.recipients, std::vector<std::string>{"TO:<reader@example.com>"});
        EXPECT_EQ(header(session.message, "To"), "reader@example.com");
        EXPECT_EQ(header(session.message, "Subject"), "Your Lumo sync code: 123456");
        // A leading dot went through the relay's dot-stuffing whole.
        EXPECT_EQ(bodyOf(session.message), kMessage.body);
    }
}

// rfc5322Message builds the whole message text from a From value, a MailMessage and a time. It
// throws std::invalid_argument for unusable addresses.
TEST(SmtpMailerTest, MessageCarriesTheHeadersAndRefusesLineBreaksInAddresses) {
    // A fixed time makes the Date header an exact expected string.
    const std::string ascii = rfc5322Message("Lumo sync <sync@example.com>", kMessage, 1'800'000'000);
    EXPECT_EQ(header(ascii, "From"), "Lumo sync <sync@example.com>");
    EXPECT_EQ(header(ascii, "To"), "reader@example.com");
    EXPECT_EQ(header(ascii, "Subject"), "Your Lumo sync code: 123456");
    EXPECT_EQ(header(ascii, "Date"), "Fri, 15 Jan 2027 08:00:00 +0000");
    // The Message-ID must be hex digits and dashes at the sender's domain, taken from the From
    // address.
    EXPECT_TRUE(QRegularExpression("^<[0-9a-f-]+@example\\.com>$")
                    .match(QString::fromStdString(header(ascii, "Message-ID")))
                    .hasMatch())
        << header(ascii, "Message-ID");
    EXPECT_EQ(header(ascii, "MIME-Version"), "1.0");
    EXPECT_EQ(header(ascii, "Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(header(ascii, "Content-Transfer-Encoding"), "7bit");
    EXPECT_EQ(bodyOf(ascii), kMessage.body);
    // Two messages get different Message-IDs, so they cannot come from the message's fields alone.
    EXPECT_NE(header(ascii, "Message-ID"), header(rfc5322Message("sync@example.com", kMessage, 0), "Message-ID"));

    // Text outside ASCII: the name and subject as encoded words, the body as base64.
    const std::string persian = rfc5322Message("لومو <sync@example.com>", {"reader@example.com", "کد شما", "سلام\r\n"}, 0);
    // Only the display name becomes a base64 encoded word; the address in angle brackets stays as
    // written.
    EXPECT_EQ(header(persian, "From"), "=?UTF-8?B?2YTZiNmF2Yg=?= <sync@example.com>");
    EXPECT_EQ(header(persian, "Subject"), "=?UTF-8?B?2qnYryDYtNmF2Kc=?=");
    EXPECT_EQ(header(persian, "Content-Transfer-Encoding"), "base64");
    // Under base64 transfer encoding, decoding the body must give back the original UTF-8 text
    // exactly.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(bodyOf(persian))).toStdString(), "سلام\r\n");

    // A subject's line break cannot start a header either.
    EXPECT_EQ(header(rfc5322Message("sync@example.com", {"reader@example.com", "code\r\nBcc: x@evil.test", "b"}, 0), "Bcc"),
              "");
    // Each bad From or To must throw, with the given words in the message. A bare LF counts as a
    // line break just as CRLF does.
    const struct {
        std::string from, to, words;
    } refused[] = {
        {"sync@example.com", "reader@example.com\r\nBcc: x@evil.test", "line break"},
        {"sync@example.com", "reader@example.com\nBcc: x@evil.test", "line break"},
        {"Lumo\r\nBcc: x@evil.test <sync@example.com>", "reader@example.com", "line break"},
        {"Lumo <sync@example.com", "reader@example.com", "closing"},
        {"no address", "reader@example.com", "not a mail address"},
    };
    for (const auto& c : refused) {
        try {
            rfc5322Message(c.from, {c.to, "s", "b"}, 0);
            // Reached only when the call did not throw.
            ADD_FAILURE() << c.from << " / " << c.to << " was taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

// SmtpMailer's constructor checks its options, so a bad setting fails at startup rather than at
// the first send.
TEST(SmtpMailerTest, RefusesAConfigurationThatWouldLeakOrMisroute) {
    const struct {
        std::string url, user, from, words;
    } cases[] = {
        {"http://relay.test", "", "sync@example.com", "smtp://"},
        {"smtp://user:pw@relay.test:587", "", "sync@example.com", "user or password"},
        {"smtp://relay.test:587", "u", "sync@example.com", "needs a password"},
        {"smtp://relay.test:587", "", "Lumo <sync@example.com>\r\nBcc: x@evil.test", "line break"},
    };
    for (const auto& c : cases) {
        // Fields not set here keep their defaults, including an empty password, which is why user
        // "u" alone is refused.
        SmtpOptions options;
        options.url = c.url;
        options.user = c.user;
        options.from = c.from;
        try {
            SmtpMailer mailer(options);
            ADD_FAILURE() << c.url << " was taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
    }
}

// Runs the account flow once for each name in kEngines, passed to ServerUnderTest as its first
// argument.
class SmtpAccountTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SmtpAccountTest, TheMailedCodeConfirmsAndAFailedSendIsA503AndALogLine) {
    SmtpPeer relay;
    ServerUnderTest server(GetParam(), testPolicy(), 32u << 20, std::make_unique<SmtpMailer>(optionsFor(relay)));
    ApiClient api = server.client();
    // Registering sends exactly one confirmation mail through the relay.
    ASSERT_EQ(api.post("/auth/register", {{"email", "reader@example.com"}, {"passphrase", "passphrase1"}}).status, 200);
    ASSERT_EQ(relay.sessions().size(), 1u);
    const std::string message = relay.sessions().front().message;
    // Reads the six-digit code from the delivered message text and checks it against the Subject.
    const QRegularExpressionMatch code = QRegularExpression("code is (\\d{6})").match(QString::fromStdString(message));
    ASSERT_TRUE(code.hasMatch()) << message;
    EXPECT_EQ(header(message, "Subject"), "Your Lumo sync code: " + code.captured(1).toStdString());
    // The code that arrived by mail is the one the server accepts.
    EXPECT_EQ(api.post("/auth/verify/confirm", {{"email", "reader@example.com"}, {"code", code.captured(1).toStdString()}})
                  .json["verified"],
              true);

    // A relay with no STARTTLS makes every send fail, so registration cannot mail a code.
    SmtpPeer plainOnly({.offerStartTls = false});
    ServerUnderTest failing(GetParam(), testPolicy(), 32u << 20, std::make_unique<SmtpMailer>(optionsFor(plainOnly)));
    const Reply registered =
        failing.client().post("/auth/register", {{"email", "reader@example.com"}, {"passphrase", "passphrase1"}});
    // The failed send reaches the client as 503 with a fixed detail text.
    EXPECT_EQ(registered.status, 503);
    EXPECT_EQ(registered.json["detail"], "the confirmation mail could not be sent; ask for a new code later");
    const std::string log = failing.log();
    // The log line names the recipient, the relay URL and the STARTTLS failure.
    EXPECT_NE(log.find("confirmation mail to reader@example.com not sent: SMTP relay " + plainOnly.url() + ": STARTTLS"),
              std::string::npos)
        << log;
    // The password from optionsFor must appear nowhere in the log.
    EXPECT_EQ(log.find("relay-secret"), std::string::npos) << log;
    // Nothing was sent over the plain connection.
    EXPECT_EQ(plainOnly.sessions().front().message, "");
}

INSTANTIATE_TEST_SUITE_P(Engines, SmtpAccountTest, ::testing::ValuesIn(kEngines));

// The program: the relay's password from a file or the environment, never
// an argument; the --help says where it comes from.
TEST(SmtpProgramTest, ServerMailsThroughTheRelayWithThePasswordFromFileOrEnvironment) {
    // The help text must name both places the password can come from.
    const ProgramResult help = runProgram(LUMO_SYNC_SERVER_PATH, {"run", "--help"});
    EXPECT_NE(help.out.find("VELMORA_SMTP_PASSWORD"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--smtp-password-file"), std::string::npos) << help.out;

    QTemporaryDir dir;
    const QString passwordFile = dir.filePath("smtp-password");
    // The file ends in a newline. The peer accepts only the exact password, so authenticated below
    // also proves the newline was dropped.
    std::ofstream(passwordFile.toStdString()) << "relay-secret\n";
    const struct {
        const char* name;
        QStringList passwordArgs;
        const char* environment;
    } cases[] = {
        {"password file", {"--smtp-password-file", passwordFile}, nullptr},
        {"environment", {}, "relay-secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpPeer relay;
        // The variable is set only in the environment case.
        if (c.environment) qputenv("VELMORA_SMTP_PASSWORD", c.environment);
        ServerProcess server("sqlite", QStringList{"--smtp-url", QString::fromStdString(relay.url()), "--smtp-user",
                                                   "relay-user", "--smtp-ca-file", lumo::test::testTlsIdentity().caPath,
                                                   "--mail-from", "Lumo <sync@example.com>"} +
                                           c.passwordArgs);
        // It is unset right after the ServerProcess is built, so later cases and programs do not
        // inherit it.
        qunsetenv("VELMORA_SMTP_PASSWORD");
        ApiClient api(server.port);
        EXPECT_EQ(api.post("/auth/register", {{"email", "reader@example.com"}, {"passphrase", "passphrase1"}}).status, 200);
        const std::vector<SmtpSession> sessions = relay.sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_TRUE(sessions.front().authenticated);
        EXPECT_NE(sessions.front().message.find("code is "), std::string::npos);
        // No outbox directory exists, so the mail went only through the relay.
        EXPECT_FALSE(QDir(server.outbox()).exists());
        // SIGTERM must end the server with exit code 0.
        EXPECT_EQ(server.stop(SIGTERM), 0);
        // The log states which relay is used, without its secret.
        EXPECT_NE(server.log().find("mail goes through " + relay.url()), std::string::npos) << server.log();
        EXPECT_EQ(server.log().find("relay-secret"), std::string::npos) << server.log();
    }

    // Settings that cannot work stop the program before it serves: 1 for
    // options that do not go together, 2 for a password not to be had.
    const struct {
        QStringList args;
        // 1 for conflicting options, 2 when no password can be had.
        int exitCode;
        std::string words;
    } refused[] = {
        {{"--smtp-user", "relay-user"}, 2, "needs a password"},
        {{"--smtp-user", "relay-user", "--smtp-password-file", dir.filePath("missing")}, 2, "cannot read the SMTP password file"},
        {{"--outbox", dir.filePath("outbox")}, 1, "excludes"},
    };
    // Each run points at a relay on port 1 with placeholder cert and key. The program must stop
    // during option checks, before it tries to connect or serve.
    for (const auto& c : refused) {
        const ProgramResult result =
            runProgram(LUMO_SYNC_SERVER_PATH,
                       QStringList{"--data", dir.filePath("data"), "run", "--cert", "c", "--key", "k", "--smtp-url",
                                   "smtp://127.0.0.1:1"} + c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.words), std::string::npos) << result.err;
    }
}

}  // namespace
