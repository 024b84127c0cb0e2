#pragma once
// Attempts counted per key ("login address 10.0.0.1", "login account
// x@example.com") in fixed windows, in memory: a restart forgets them.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lumo::server {

struct RateRule {
    int attempts = 0;       // allowed per window
    std::int64_t window = 0;  // seconds
};

class RateLimiter {
public:
    // Counts one attempt under key at `now`; none when allowed, else the
    // seconds until the window ends (at least 1).
    std::optional<std::int64_t> attempt(const std::string& key, const RateRule& rule, std::int64_t now);

private:
    struct Window {
        std::int64_t start = 0;
        int count = 0;
    };
    // Drops windows that ended, so the map stays as large as the recent callers.
    void prune(std::int64_t now);

    std::mutex m_mutex;
    std::map<std::string, std::pair<Window, std::int64_t>> m_windows;  // window and its length
    std::int64_t m_lastPrune = 0;
};

}  // namespace lumo::server
