#pragma once
// How the server's mail (verification codes) leaves it.

#include <filesystem>
#include <string>

namespace lumo::server {

struct MailMessage {
    std::string to;
    std::string subject;
    std::string body;  // plain UTF-8 text
};

class Mailer {
public:
    virtual ~Mailer() = default;
    // Raises std::runtime_error when the message could not be handed over.
    virtual void send(const MailMessage& message) = 0;
};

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

}  // namespace lumo::server
