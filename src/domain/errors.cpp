#include "domain/errors.h"

#include "domain/messages.h"

namespace lumo {

LumoError::LumoError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString userMessage(const std::exception& failure) {
    if (const auto* lumo = dynamic_cast<const LumoError*>(&failure)) return lumo->message();
    return messages::unexpectedFailure(QString::fromLocal8Bit(failure.what()));
}

}  // namespace lumo
