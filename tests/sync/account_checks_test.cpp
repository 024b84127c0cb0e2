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
        {"a@example", "longenough1", true, messages::accountEmailInvalid()},
        {"a b@example.com", "longenough1", false, messages::accountEmailInvalid()},
        {"a@@example.com", "", false, messages::accountEmailInvalid()},
        {"a@example.c0m", "", false, messages::accountEmailInvalid()},
        {"a@example.com", "short1abc", true, messages::accountPasswordTooShort()},
        {"a@example.com", "1234567890", true, messages::accountPasswordNeedsLetter()},
        {"a@example.com", "رمزعبورطولانی", true, messages::accountPasswordNeedsDigit()},
        {"a@example.com", "رمزعبورطولانی۱۲", true, messages::accountPasswordNeedsDigit()},  // ASCII digits only
        {"a@example.com", "رمزعبورطولانی12", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(credentialProblem(QString::fromUtf8(c.email), QString::fromUtf8(c.password), c.registering), c.problem)
            << c.email << " / " << c.password;
}

TEST(AuthMessage, FirstMatchingPhraseWins) {
    const std::pair<QString, QString> cases[] = {
        {"/auth/register: email already registered", messages::accountAlreadyRegistered()},
        {"/auth/register: passphrase must be at least 10 characters", messages::accountPasswordTooShort()},
        {"/auth/register: passphrase must contain a letter", messages::accountPasswordNeedsLetter()},
        {"/auth/register: passphrase must contain a digit", messages::accountPasswordNeedsDigit()},
        {"/auth/register: invalid email · at least 10", messages::accountPasswordTooShort()},
        {"/auth/login: email_not_verified", messages::accountEmailNotVerified()},
        {messages::syncRequestRefused("/auth/login", messages::syncStatusOnly(422)), messages::accountInputInvalid()},
        {"/auth/login: invalid credentials", "/auth/login: invalid credentials"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(authMessage(text), shown) << text.toStdString();
    EXPECT_TRUE(isEmailNotVerified("/auth/login: email_not_verified"));
    EXPECT_FALSE(isEmailNotVerified("/auth/login: invalid credentials"));
}

}  // namespace
