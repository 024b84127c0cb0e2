#pragma once
// A refusal the API answers with: its HTTP status and the "detail" text the
// client shows or matches (the editor recognises "already registered",
// "email_not_verified", "at least 10", "contain a letter", "contain a digit"
// and "invalid email").

#include "sync_server/server_log.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace lumo::server {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& detail, std::optional<std::int64_t> retryAfter = std::nullopt)
        : std::runtime_error(detail), m_status(status), m_retryAfter(retryAfter) {}
    int status() const { return m_status; }
    // Seconds, for 429.
    const std::optional<std::int64_t>& retryAfter() const { return m_retryAfter; }

private:
    int m_status;
    std::optional<std::int64_t> m_retryAfter;
};

// Seconds since the Unix epoch; tests replace it.
using ServerClock = std::function<std::int64_t()>;
ServerClock systemClock();


}  // namespace lumo::server
