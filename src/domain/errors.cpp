#include "domain/errors.h"

namespace lumo {

LumoError::LumoError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

}  // namespace lumo
