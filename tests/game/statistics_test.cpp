/*
 * Pins the exact text of a statistics line, and of its date and time parts, using hand-made times
 * so that no result depends on the real clock.
 */
#include "game/statistics.h"

#include <gtest/gtest.h>

using namespace kuoppala;

namespace {
// Months count from 1, as printed: 12 gives "12-24-1999".
LocalTime at(int year, int month, int day, int hour, int minute, int second, int hundredths) {
    LocalTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.hundredths = hundredths;
    return time;
}
}  // namespace

TEST(Statistics, record_of_the_winner) {
    EXPECT_EQ(statistics_record(at(1999, 12, 24, 18, 5, 33, 0), "Voittaja", 18, 54),
              "12-24-1999 * 18:05:33 * Voittaja       Reiki\x84:  18  Ly\x94ntej\x84:  54 ");
    // An empty name leaves only the separators around it, and 1 gets no padding, while date and
    // time keep their leading zeros.
    EXPECT_EQ(statistics_record(at(2024, 3, 5, 9, 0, 0, 0), "", 1, 12),
              "03-05-2024 * 09:00:00 *        Reiki\x84:  1  Ly\x94ntej\x84:  12 ");
}

TEST(Statistics, time_rounds_to_the_nearest_second) {
    struct Case {
        int hour, minute, second, hundredths;
        const char* text;
    };
    // Rounding turns at 50 hundredths and carries through minute and hour, so 8:59:59.50 gives
    // 09:00:00; just before midnight the hour becomes 24 instead of wrapping to 00.
    const Case cases[] = {
        {18, 5, 33, 49, "18:05:33"},  {18, 5, 33, 50, "18:05:34"},  {8, 59, 59, 50, "09:00:00"},
        {12, 34, 59, 99, "12:35:00"}, {23, 59, 59, 49, "23:59:59"}, {23, 59, 59, 50, "24:00:00"},
        {0, 0, 0, 0, "00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(current_time_text(at(2000, 1, 1, c.hour, c.minute, c.second, c.hundredths)),
                  c.text);
    // The date stays that of the day the time was read.
    EXPECT_EQ(current_date_text(at(1999, 12, 31, 23, 59, 59, 99)), "12-31-1999");
}
