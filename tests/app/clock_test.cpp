#include "app/clock.h"

#include <gtest/gtest.h>

using namespace lumo;

TEST(ManualClockTest, FiresDueTimersInOrderAndHonoursCancelAndRestart) {
    ManualClock clock;
    const QDateTime start = clock.now();
    QStringList fired;
    clock.startTimer(300, [&] { fired << QStringLiteral("b@%1").arg(start.msecsTo(clock.now())); });
    const auto cancelled = clock.startTimer(100, [&] { fired << "cancelled"; });
    clock.startTimer(200, [&] {
        fired << QStringLiteral("a@%1").arg(start.msecsTo(clock.now()));
        // A timer started from a callback counts from the callback's moment.
        clock.startTimer(50, [&] { fired << QStringLiteral("c@%1").arg(start.msecsTo(clock.now())); });
    });
    clock.cancelTimer(cancelled);
    clock.advance(260);
    EXPECT_EQ(fired, QStringList({"a@200", "c@250"}));
    clock.advance(40);
    EXPECT_EQ(fired.back(), "b@300");
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(start.msecsTo(clock.now()), 300);
}
