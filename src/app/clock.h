#pragma once
// Time and one-shot timers behind one seam, so the controller's debounced
// autosave and TM lookup can be driven by tests without sleeping.

#include <QDateTime>
#include <QTimeZone>
#include <functional>
#include <map>
#include <memory>

namespace lumo {

class Clock {
public:
    using TimerId = quint64;
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Runs `callback` once, `ms` milliseconds from now, unless cancelled first.
    virtual TimerId startTimer(int ms, std::function<void()> callback) = 0;
    // Cancelling an id that fired or never existed does nothing.
    virtual void cancelTimer(TimerId id) = 0;
};

// Wall-clock time and Qt's event-loop timers.
std::unique_ptr<Clock> createSystemClock();

// A clock that moves only when told: advance() fires every timer that falls due,
// in the order they fall due, with now() at each timer's moment.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    QDateTime now() const override { return m_now; }
    TimerId startTimer(int ms, std::function<void()> callback) override;
    void cancelTimer(TimerId id) override;
    void advance(int ms);
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Timer {
        QDateTime due;
        std::function<void()> callback;
    };
    QDateTime m_now;
    TimerId m_next = 1;
    std::map<TimerId, Timer> m_timers;
};

}  // namespace lumo
