#pragma once
// Lets a long loop on the UI thread hand the event loop back about once a
// frame: `if (yield.due()) co_await yield.now();`. Keeps the window responsive
// without moving work (and the stores it touches) to another thread.

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <chrono>

namespace lumo {

class EventLoopYield {
public:
    explicit EventLoopYield(int budgetMs = 12) : m_budgetMs(budgetMs) { m_since.start(); }

    // True once the loop has run for longer than its budget since the last yield.
    bool due() const { return m_since.elapsed() >= m_budgetMs; }

    // Resumes on a later pass of the event loop.
    QCoro::Task<> now() {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        m_since.restart();
    }

private:
    int m_budgetMs;
    QElapsedTimer m_since;
};

}  // namespace lumo
