#pragma once
// Attempts counted per key ("login address 203.0.113.7", "login account
// x@example.com") in fixed windows, in the database: every server process on
// it counts together, and a restart forgets nothing.

#include "sync_server/sql_database.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace lumo::server {

struct RateRule {
    int attempts = 0;         // allowed per window
    std::int64_t window = 0;  // seconds
};

// The part of a client's address that limits count by: an IPv4 address
// whole (also when it comes mapped into IPv6), an IPv6 address by its /64,
// which one subscriber usually holds whole ("2001:db8:1:2::/64"). Text that
// is no address stays as it is.
std::string limitedAddress(const std::string& client);

class RateLimiter {
public:
    // Counts one attempt under key at `now`; none when allowed, else the
    // seconds until the window ends (at least 1). An attempt that finds the
    // window used up is not counted.
    std::optional<std::int64_t> attempt(SqlConnection& connection, const std::string& key, const RateRule& rule,
                                        std::int64_t now);
    // The seconds to wait while the key's window is used up; counts nothing.
    std::optional<std::int64_t> exhausted(SqlConnection& connection, const std::string& key, const RateRule& rule,
                                          std::int64_t now);

private:
    // Now and then drops the windows that ended, so the table stays as
    // large as the recent callers.
    void prune(SqlConnection& connection, std::int64_t now);

    std::atomic<std::int64_t> m_lastPrune = 0;
};

}  // namespace lumo::server
