#include "sync_server/account_records.h"

#include <QString>
#include <algorithm>
#include <regex>

namespace lumo::server {

namespace {

constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::size_t kMaxPassphraseBytes = 1024;

}  // namespace

std::string normalisedEmail(const std::string& email) {
    static const std::regex address(R"(^[^@\s]+@[^@\s]+\.[A-Za-z]{2,}$)");
    std::string out = QString::fromStdString(email).trimmed().toLower().toStdString();
    if (out.size() > kMaxEmailBytes || out.find('\0') != std::string::npos || !std::regex_match(out, address))
        throw ApiError(422, "invalid email address");
    return out;
}

AccountView accountFrom(const SqlRow& row) {
    return {row.text(0), row.text(1), row.flag(2), row.flag(3), row.integer(4)};
}

std::optional<AccountView> accountByEmail(SqlConnection& connection, const std::string& email) {
    const SqlRows rows =
        connection.query(std::string("SELECT ") + kAccountColumns + " FROM accounts a WHERE a.email = $1", {email});
    if (rows.empty()) return std::nullopt;
    return accountFrom(rows.front());
}

void checkPassphrase(const std::string& passphrase) {
    if (passphrase.size() > kMaxPassphraseBytes)
        throw ApiError(422, "passphrase is too long (at most " + std::to_string(kMaxPassphraseBytes) + " bytes)");
    const QString text = QString::fromStdString(passphrase);
    if (text.size() < 10) throw ApiError(422, "passphrase must be at least 10 characters");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        throw ApiError(422, "passphrase must contain a letter");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        throw ApiError(422, "passphrase must contain a digit");
}

std::optional<AccountView> confirmRegistration(SqlConnection& connection, const std::string& registrationId) {
    const SqlRows made = connection.query(
        "INSERT INTO accounts (id, email, passphrase_hash, email_verified, disabled, created_at) "
        "SELECT id, email, passphrase_hash, 1, 0, created_at FROM registrations WHERE id = $1 "
        "ON CONFLICT DO NOTHING RETURNING id, email, email_verified, disabled, created_at",
        {registrationId});
    if (made.empty()) return std::nullopt;
    const AccountView account = accountFrom(made.front());
    connection.query("DELETE FROM mailed_codes WHERE email = $1 AND purpose = 'confirm'", {account.email});
    connection.query("DELETE FROM registrations WHERE email = $1", {account.email});
    return account;
}

void forgetLapsedRegistrations(SqlConnection& connection, std::int64_t cutoff) {
    connection.query(
        "DELETE FROM mailed_codes WHERE purpose = 'confirm' AND holder IN "
        "(SELECT id FROM registrations WHERE created_at <= $1)",
        {cutoff});
    connection.query("DELETE FROM registrations WHERE created_at <= $1", {cutoff});
}

}  // namespace lumo::server
