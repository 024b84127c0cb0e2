#pragma once
// How long the event loop was held: the longest wait between two ticks of a
// 16 ms timer (one frame) while some work runs on the same loop.

#include <QObject>
#include <QTimer>

#include <chrono>

namespace lumo::bench {

struct Gap {
    double ms = 0;
    std::chrono::steady_clock::time_point from, to;  // the ticks around it
};

// The longest wait between two timer ticks while `work` runs.
template <typename Work>
inline Gap longestGap(Work work) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Gap longest;
    const auto tick = [&] {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        if (ms > longest.ms) longest = {ms, last, now};
        last = now;
    };
    QTimer ticks;
    ticks.setInterval(16);
    QObject::connect(&ticks, &QTimer::timeout, tick);
    ticks.start();
    work();
    ticks.stop();
    tick();
    return longest;
}

template <typename Work>
inline double longestGapMs(Work work) {
    return longestGap(std::move(work)).ms;
}

}  // namespace lumo::bench
