#pragma once
// How long the event loop was held: the longest wait between two ticks of a
// 16 ms timer (one frame) while some work runs on the same loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace lumo::bench {

// The longest wait between two timer ticks while `work` runs.
template <typename Work>
inline double longestGapMs(Work work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(16);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    work();
    ticks.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return longest / 1e6;
}

}  // namespace lumo::bench
