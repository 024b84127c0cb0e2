#include "sync_server/mailer.h"

#include "sync_server/server_secrets.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <fstream>
#include <memory>
#include <mutex>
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

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string base64(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())).toBase64().toStdString();
}

// Header text as it may stand in a header: ASCII as it is, anything else as
// one RFC 2047 encoded word.
std::string headerText(const std::string& text) {
    if (isAscii(text)) return text;
    return "=?UTF-8?B?" + base64(text) + "?=";
}

// A sender "Name <address>" with the name made header text.
std::string fromHeader(const std::string& sender) {
    const std::size_t open = sender.rfind('<');
    if (open == std::string::npos) return sender;
    std::string name = sender.substr(0, open);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return sender.substr(open);
    return headerText(name) + ' ' + sender.substr(open);
}

// Base64 in lines of 76 characters, as MIME wants them.
std::string base64Lines(const std::string& bytes) {
    const std::string encoded = base64(bytes);
    std::string out;
    for (std::size_t at = 0; at < encoded.size(); at += 76) out += encoded.substr(at, 76) + "\r\n";
    return out;
}

}  // namespace

std::string mailboxAddress(const std::string& sender) {
    if (hasLineBreak(sender)) throw std::invalid_argument("a mail address must not contain a line break");
    std::string address = sender;
    if (const std::size_t open = sender.rfind('<'); open != std::string::npos) {
        const std::size_t close = sender.find('>', open);
        if (close == std::string::npos || close + 1 != sender.size())
            throw std::invalid_argument("the mail address \"" + sender + "\" has no closing '>'");
        address = sender.substr(open + 1, close - open - 1);
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    address.erase(address.begin(), std::find_if_not(address.begin(), address.end(), blank));
    address.erase(std::find_if_not(address.rbegin(), address.rend(), blank).base(), address.end());
    if (address.find('@') == std::string::npos || address.find_first_of("<> \t") != std::string::npos)
        throw std::invalid_argument("\"" + sender + "\" is not a mail address");
    return address;
}

std::string rfc5322Message(const std::string& from, const MailMessage& message, std::time_t date) {
    const std::string sender = mailboxAddress(from);
    const std::string recipient = mailboxAddress(message.to);
    std::string subject = message.subject;
    std::replace_if(subject.begin(), subject.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    const bool ascii = isAscii(message.body);
    return "From: " + fromHeader(from) + "\r\n" +
           "To: " + recipient + "\r\n" +
           "Subject: " + headerText(subject) + "\r\n" +
           "Date: " + rfc5322Date(date) + "\r\n" +
           "Message-ID: <" + newId() + sender.substr(sender.rfind('@')) + ">\r\n" +
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: " + (ascii ? "7bit" : "base64") + "\r\n\r\n" +
           (ascii ? message.body : base64Lines(message.body));
}

OutboxMailer::OutboxMailer(std::filesystem::path folder, std::string from)
    : m_folder(std::move(folder)), m_from(std::move(from)) {
    mailboxAddress(m_from);
}

void OutboxMailer::send(const MailMessage& message) {
    const std::string text = rfc5322Message(m_from, message, std::time(nullptr));
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, error);
    // Nanoseconds first, so the names sort in the order the mail was sent.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::string name = std::to_string(nanoseconds) + '-' + newId().substr(0, 8);
    const std::filesystem::path final = m_folder / (name + ".eml");
    const std::filesystem::path temporary = m_folder / (name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        out.flush();
        if (!out) throw std::runtime_error("cannot write to the outbox " + m_folder.string());
    }
    std::filesystem::rename(temporary, final, error);
    if (error) throw std::runtime_error("cannot write to the outbox " + m_folder.string() + ": " + error.message());
}

namespace {

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot start");
    });
}

// The message, read out to libcurl piece by piece.
struct Upload {
    const std::string& text;
    std::size_t at = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    Upload& upload = *static_cast<Upload*>(user);
    const std::size_t n = std::min(size * count, upload.text.size() - upload.at);
    std::copy_n(upload.text.data() + upload.at, n, buffer);
    upload.at += n;
    return n;
}

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

SmtpMailer::SmtpMailer(SmtpOptions options) : m_options(std::move(options)) {
    const std::string& url = m_options.url;
    if (url.rfind("smtp://", 0) != 0 && url.rfind("smtps://", 0) != 0)
        throw std::invalid_argument("the SMTP URL must start with smtp:// or smtps://");
    const std::size_t authority = url.find("://") + 3;
    if (url.find('@', authority) < url.find('/', authority))
        throw std::invalid_argument("the SMTP URL must not carry a user or password");
    if (!m_options.user.empty() && m_options.password.empty())
        throw std::invalid_argument("an SMTP user needs a password");
    if (hasLineBreak(m_options.user)) throw std::invalid_argument("the SMTP user must not contain a line break");
    m_envelopeFrom = mailboxAddress(m_options.from);
    initialiseCurl();
}

void SmtpMailer::send(const MailMessage& message) {
    const std::string text = rfc5322Message(m_options.from, message, std::time(nullptr));
    const std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) throw std::runtime_error("libcurl cannot make a handle");
    const std::string recipient = '<' + mailboxAddress(message.to) + '>';
    const std::unique_ptr<curl_slist, CurlCleanup> recipients(curl_slist_append(nullptr, recipient.c_str()));
    const std::string envelopeFrom = '<' + m_envelopeFrom + '>';
    Upload upload{text};
    char reason[CURL_ERROR_SIZE] = "";
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, reason);
    curl_easy_setopt(handle, CURLOPT_URL, m_options.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // smtp:// upgrades with STARTTLS or gives up; it never goes on in plain text.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_options.caFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, m_options.caFile.c_str());
    if (!m_options.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, m_options.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, m_options.password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(text.size()));
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, std::min(m_options.timeoutSeconds, 15L));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, m_options.timeoutSeconds);
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK)
        throw std::runtime_error("SMTP relay " + m_options.url + ": " + (*reason ? reason : curl_easy_strerror(result)));
}

}  // namespace lumo::server
