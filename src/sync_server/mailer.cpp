#include "sync_server/mailer.h"

#include "sync_server/server_secrets.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace lumo::server {

namespace {

std::string rfc5322Date(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// A header value on one line: line breaks would let a value add headers.
std::string oneLine(std::string value) {
    for (char& c : value)
        if (c == '\r' || c == '\n') c = ' ';
    return value;
}

}  // namespace

OutboxMailer::OutboxMailer(std::filesystem::path folder, std::string from)
    : m_folder(std::move(folder)), m_from(std::move(from)) {}

void OutboxMailer::send(const MailMessage& message) {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, error);
    const std::time_t now = std::time(nullptr);
    // Nanoseconds first, so the names sort in the order the mail was sent.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::string name = std::to_string(nanoseconds) + '-' + newId().substr(0, 8);
    const std::filesystem::path final = m_folder / (name + ".eml");
    const std::filesystem::path temporary = m_folder / (name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary);
        out << "From: " << oneLine(m_from) << "\r\n"
            << "To: " << oneLine(message.to) << "\r\n"
            << "Subject: " << oneLine(message.subject) << "\r\n"
            << "Date: " << rfc5322Date(now) << "\r\n"
            << "MIME-Version: 1.0\r\n"
            << "Content-Type: text/plain; charset=utf-8\r\n"
            << "Content-Transfer-Encoding: 8bit\r\n\r\n"
            << message.body;
        out.flush();
        if (!out) throw std::runtime_error("cannot write to the outbox " + m_folder.string());
    }
    std::filesystem::rename(temporary, final, error);
    if (error) throw std::runtime_error("cannot write to the outbox " + m_folder.string() + ": " + error.message());
}

}  // namespace lumo::server
