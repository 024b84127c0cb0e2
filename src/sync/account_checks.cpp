/*
 * Checks account input before it is sent and maps server failure texts to Persian messages. The
 * e-mail check always applies; the password checks apply only when registering. Failure texts are
 * matched by substring against an ordered table, and the first phrase found wins.
 */
#include "sync/account_checks.h"

#include "domain/messages.h"

#include <QRegularExpression>
#include <algorithm>

namespace lumo {

std::optional<QString> credentialProblem(const QString& email, const QString& password, bool registering) {
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"));
    if (!address.match(email.trimmed()).hasMatch()) return messages::accountEmailInvalid();
    if (!registering) return std::nullopt;
    // Length counts UTF-16 code units.
    if (password.size() < 10) return messages::accountPasswordTooShort();
    // isLetter accepts letters of any script, including Persian ones.
    if (std::none_of(password.begin(), password.end(), [](QChar c) { return c.isLetter(); }))
        return messages::accountPasswordNeedsLetter();
    // Only ASCII digits count, so Persian or Arabic-Indic digits do not satisfy this check.
    if (std::none_of(password.begin(), password.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return messages::accountPasswordNeedsDigit();
    return std::nullopt;
}

bool isEmailNotVerified(const QString& failureText) { return failureText.contains(QStringLiteral("email_not_verified")); }

QString authMessage(const QString& failureText) {
    // "422" comes last so the more specific phrases, which can appear in the same text, are
    // matched first.
    const std::pair<const char*, QString (*)()> rules[] = {
        {"already registered", messages::accountAlreadyRegistered},
        {"at least 10", messages::accountPasswordTooShort},
        {"contain a letter", messages::accountPasswordNeedsLetter},
        {"contain a digit", messages::accountPasswordNeedsDigit},
        {"invalid email", messages::accountEmailInvalid},
        {"email_not_verified", messages::accountEmailNotVerified},
        {"422", messages::accountInputInvalid},  // also covers a refusal with no detail (messages::syncStatusOnly)
    };
    for (const auto& [phrase, message] : rules)
        if (failureText.contains(QLatin1String(phrase))) return message();
    // Text that matches none of the phrases is returned unchanged.
    return failureText;
}

}  // namespace lumo
