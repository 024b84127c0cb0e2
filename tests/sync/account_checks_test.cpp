// The account commands' local checks and the Persian words for the server's
// refusals.

#include "domain/messages.h"
#include "sync/account_checks.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

TEST(CredentialProblem, ChecksTheAddressAlwaysAndThePasswordOnlyWhenRegistering) {
    const struct {
        const char* email;
        const char* password;
        bool registering;
        std::optional<QString> problem;
    } cases[] = {
        {" a@example.com ", "x", false, std::nullopt},
        {"a@example", "longenough1", true, messages::emailInvalid()},
        {"a b@example.com", "longenough1", false, messages::emailInvalid()},
        {"a@@example.com", "", false, messages::emailInvalid()},
        {"a@example.c0m", "", false, messages::emailInvalid()},
        {"a@example.com", "short1abc", true, messages::passwordTooShort()},
        {"a@example.com", "1234567890", true, messages::passwordNeedsLetter()},
        {"a@example.com", "رمزعبورطولانی", true, messages::passwordNeedsDigit()},
        {"a@example.com", "رمزعبورطولانی۱۲", true, messages::passwordNeedsDigit()},  // ASCII digits only
        {"a@example.com", "رمزعبورطولانی12", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(credentialProblem(QString::fromUtf8(c.email), QString::fromUtf8(c.password), c.registering), c.problem)
            << c.email << " / " << c.password;
}

TEST(AuthMessage, FirstMatchingPhraseWins) {
    const std::pair<QString, QString> cases[] = {
        {"/auth/register: email already registered", messages::emailAlreadyRegistered()},
        {"/auth/register: passphrase must be at least 10 characters", messages::passwordTooShort()},
        {"/auth/register: passphrase must contain a letter", messages::passwordNeedsLetter()},
        {"/auth/register: passphrase must contain a digit", messages::passwordNeedsDigit()},
        {"/auth/register: invalid email · at least 10", messages::passwordTooShort()},
        {"/auth/login: email_not_verified", messages::emailNotVerified()},
        {"/auth/login: request failed (422)", messages::credentialsInvalid()},
        {"/auth/login: invalid credentials", "/auth/login: invalid credentials"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(authMessage(text), shown) << text.toStdString();
    EXPECT_TRUE(isEmailNotVerified("/auth/login: email_not_verified"));
    EXPECT_FALSE(isEmailNotVerified("/auth/login: invalid credentials"));
}

}  // namespace
