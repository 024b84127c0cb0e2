#include "sync_server/rate_limiter.h"

#include "sync_server/api_error.h"

#include <chrono>

namespace lumo::server {

ServerClock systemClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

std::optional<std::int64_t> RateLimiter::attempt(const std::string& key, const RateRule& rule, std::int64_t now) {
    std::lock_guard lock(m_mutex);
    if (now - m_lastPrune >= 60) prune(now);
    auto& [window, length] = m_windows[key];
    if (now >= window.start + rule.window) window = {now, 0};
    length = rule.window;
    if (window.count >= rule.attempts) return std::max<std::int64_t>(1, window.start + rule.window - now);
    ++window.count;
    return std::nullopt;
}

void RateLimiter::prune(std::int64_t now) {
    m_lastPrune = now;
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (now >= it->second.first.start + it->second.second) it = m_windows.erase(it);
        else ++it;
    }
}

}  // namespace lumo::server
