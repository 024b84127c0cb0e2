#pragma once
// Rows of accounts and registrations as the account service and the
// administrator's directory read and write them.

#include "sync_server/account_service.h"

#include <optional>
#include <string>

namespace lumo::server {

// The columns accountFrom reads, of "accounts a".
inline constexpr const char* kAccountColumns = "a.id, a.email, a.email_verified, a.disabled, a.created_at";
AccountView accountFrom(const SqlRow& row);
std::optional<AccountView> accountByEmail(SqlConnection& connection, const std::string& email);

// The client's passphrase rules, in the words it recognises: ApiError 422.
void checkPassphrase(const std::string& passphrase);

// Makes the registration the account of its address, under the
// registration's id, and removes every registration of the address with
// their codes; none when the registration is gone or the address has an
// account already.
std::optional<AccountView> confirmRegistration(SqlConnection& connection, const std::string& registrationId);

// Removes the registrations made at `cutoff` or before, with their codes.
void forgetLapsedRegistrations(SqlConnection& connection, std::int64_t cutoff);

}  // namespace lumo::server
