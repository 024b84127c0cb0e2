#include "app/clock.h"

#include <QTimer>
#include <unordered_map>

namespace lumo {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    TimerId startTimer(int ms, std::function<void()> callback) override {
        const TimerId id = m_next++;
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, cb = std::move(callback)] {
            m_timers.erase(id);
            timer->deleteLater();
            cb();
        });
        m_timers.emplace(id, timer);
        timer->start(ms);
        return id;
    }

    void cancelTimer(TimerId id) override {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) return;
        it->second->stop();
        it->second->deleteLater();
        m_timers.erase(it);
    }

    ~SystemClock() override {
        for (auto& [id, timer] : m_timers) delete timer;
    }

private:
    TimerId m_next = 1;
    std::unordered_map<TimerId, QTimer*> m_timers;
};

}  // namespace

std::unique_ptr<Clock> createSystemClock() { return std::make_unique<SystemClock>(); }

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

Clock::TimerId ManualClock::startTimer(int ms, std::function<void()> callback) {
    const TimerId id = m_next++;
    m_timers.emplace(id, Timer{m_now.addMSecs(ms), std::move(callback)});
    return id;
}

void ManualClock::cancelTimer(TimerId id) { m_timers.erase(id); }

void ManualClock::advance(int ms) {
    const QDateTime end = m_now.addMSecs(ms);
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->second.due <= end && (next == m_timers.end() || it->second.due < next->second.due)) next = it;
        if (next == m_timers.end()) break;
        m_now = next->second.due;
        auto callback = std::move(next->second.callback);
        m_timers.erase(next);
        callback();  // may start or cancel timers
    }
    m_now = end;
}

}  // namespace lumo
