#pragma once
// How the server's mail (verification codes) leaves it: into an outbox folder
// or through an SMTP relay. Both hand over the same RFC 5322 message.

#include <ctime>
#include <filesystem>
#include <string>

namespace lumo::server {

struct MailMessage {
    std::string to;       // a bare address
    std::string subject;  // one line of UTF-8
    std::string body;     // plain UTF-8 text, lines ending in CRLF
};

class Mailer {
public:
    virtual ~Mailer() = default;
    // Raises std::runtime_error when the message could not be handed over;
    // its text names the reason and never a password or the message's text.
    virtual void send(const MailMessage& message) = 0;
};

// The bare address of a sender written "Name <address>" or "address".
// std::invalid_argument when it holds a line break, has no '@' or is not
// closed by '>'.
std::string mailboxAddress(const std::string& sender);

// The whole message as it goes out: From, To, Subject, Date, Message-ID,
// MIME-Version, Content-Type (text/plain; charset=UTF-8) and
// Content-Transfer-Encoding (7bit for ASCII text, else base64), then the
// body. A subject or sender name outside ASCII is an RFC 2047 word.
// std::invalid_argument when an address holds a line break (it would add
// headers); line breaks in the subject become spaces.
std::string rfc5322Message(const std::string& from, const MailMessage& message, std::time_t date);

// One file per message in a folder ("<nanoseconds since 1970>-<random>.eml",
// an RFC 5322 message, so the names sort by time), written whole under a
// temporary name and then renamed, so a reader never sees half a message.
// The folder is made owner-only.
class OutboxMailer final : public Mailer {
public:
    OutboxMailer(std::filesystem::path folder, std::string from);
    void send(const MailMessage& message) override;

private:
    std::filesystem::path m_folder;
    std::string m_from;
};

struct SmtpOptions {
    // smtp://host[:port] (STARTTLS is required: a relay that does not offer
    // it, or refuses it, gets nothing) or smtps://host[:port] (TLS from the
    // first byte). No user or password in it.
    std::string url;
    std::string user;      // empty: no AUTH
    std::string password;  // kept in memory only, never in a message or log
    std::string caFile;    // PEM authorities for the relay; empty: the system's
    std::string from;      // "Name <address>" or "address"
    long timeoutSeconds = 60;
};

// Each message over a connection of its own (libcurl): the relay's
// certificate and name are checked, AUTH (PLAIN or LOGIN, whichever the relay
// offers) only under TLS. Safe to call from several threads at once.
class SmtpMailer final : public Mailer {
public:
    // std::invalid_argument for a URL that is not smtp:// or smtps:// or
    // carries credentials, a sender that mailboxAddress refuses, or a user
    // without a password.
    explicit SmtpMailer(SmtpOptions options);
    void send(const MailMessage& message) override;

private:
    SmtpOptions m_options;
    std::string m_envelopeFrom;
};

}  // namespace lumo::server
