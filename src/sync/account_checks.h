#pragma once
// The account commands' own words: checks of what the user typed, made before
// anything is sent, and the server's English refusals in Persian. Shared by
// the editor's account commands and velmora-cli's.

#include <QString>
#include <optional>

namespace lumo {

// The problem with the e-mail (and, when registering, the password), or none.
std::optional<QString> credentialProblem(const QString& email, const QString& password, bool registering);

// The text to show for a failure's message: the Persian form of a known
// server phrase, else the text itself.
QString authMessage(const QString& failureText);

// The server refused a sign-in because the address is not confirmed yet.
bool isEmailNotVerified(const QString& failureText);

}  // namespace lumo
