#include "sync_server/rate_limiter.h"

#include "sync_server/api_error.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>

namespace lumo::server {

ServerClock systemClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

std::string limitedAddress(const std::string& client) {
    in6_addr address{};
    if (inet_pton(AF_INET6, client.c_str(), &address) != 1) return client;
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text);
        return text;
    }
    std::memset(&address.s6_addr[8], 0, 8);
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &address, text, sizeof text);
    return std::string(text) + "/64";
}

std::optional<std::int64_t> RateLimiter::exhausted(SqlConnection& connection, const std::string& key,
                                                   const RateRule& rule, std::int64_t now) {
    const SqlRows rows = connection.query("SELECT window_end, attempts FROM rate_limits WHERE key = $1", {key});
    if (rows.empty() || rows.front().integer(0) <= now || rows.front().integer(1) < rule.attempts) return std::nullopt;
    return std::max<std::int64_t>(1, rows.front().integer(0) - now);
}

std::optional<std::int64_t> RateLimiter::attempt(SqlConnection& connection, const std::string& key,
                                                 const RateRule& rule, std::int64_t now) {
    prune(connection, now);
    // Refused attempts write nothing, so a flood costs reads only.
    if (std::optional<std::int64_t> wait = exhausted(connection, key, rule, now)) return wait;
    // Counting returns the count, so attempts that met here from several
    // processes still let no more than the rule through.
    const SqlRows counted = connection.query(
        "INSERT INTO rate_limits (key, window_end, attempts) VALUES ($1, $3, 1) "
        "ON CONFLICT (key) DO UPDATE SET "
        "attempts = CASE WHEN rate_limits.window_end <= $2 THEN 1 ELSE rate_limits.attempts + 1 END, "
        "window_end = CASE WHEN rate_limits.window_end <= $2 THEN $3 ELSE rate_limits.window_end END "
        "RETURNING window_end, attempts",
        {key, now, now + rule.window});
    if (counted.front().integer(1) <= rule.attempts) return std::nullopt;
    return std::max<std::int64_t>(1, counted.front().integer(0) - now);
}

void RateLimiter::prune(SqlConnection& connection, std::int64_t now) {
    std::int64_t last = m_lastPrune.load();
    if (now - last < 60 || !m_lastPrune.compare_exchange_strong(last, now)) return;
    connection.query("DELETE FROM rate_limits WHERE window_end <= $1", {now});
}

}  // namespace lumo::server
