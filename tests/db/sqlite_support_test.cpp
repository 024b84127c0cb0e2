#include "db/sqlite_support.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace std::chrono;

TEST(TimestampTextTest, WritesMillisecondsAndMicrosecondsOnlyWhenNeeded) {
    const sys_days day = year{2024} / 2 / 29;
    struct Case {
        sys_time<microseconds> at;
        const char* expected;
    } cases[] = {
        {day + 13h + 5min + 9s, "2024-02-29T13:05:09.000Z"},
        {day + 23h + 59min + 59s + 125ms, "2024-02-29T23:59:59.125Z"},
        {day + 1s + 125250us, "2024-02-29T00:00:01.125250Z"},
        {day + 7us, "2024-02-29T00:00:00.000007Z"},
    };
    for (const Case& c : cases) {
        const QString text = db::timestampText(c.at);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(db::parseTimestampText(text).toMSecsSinceEpoch(),
                  duration_cast<milliseconds>(c.at.time_since_epoch()).count());
    }
}

TEST(TimestampTextTest, RefusesEverythingElse) {
    for (const char* text : {"", "2024-02-29T13:05:09Z", "2024-02-29 13:05:09.000Z", "2024-02-30T13:05:09.000Z",
                             "2024-02-29T13:05:09.000", "2024-02-29T13:05:09.0000Z", "2024-02-29T24:00:00.000Z",
                             "٢٠٢٤-02-29T13:05:09.000Z"})
        EXPECT_THROW(db::parseTimestampText(QString::fromUtf8(text)), FormatError) << text;
}
