#include "game/statistics.h"

#include <cstdio>

#include "platform/cp437.h"
#include "system/number_format.h"

namespace kuoppala {

std::string current_date_text(const LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month % 100, time.day % 100,
                  time.year % 10000);
    return text;
}

std::string current_time_text(const LocalTime& time) {
    // To the nearest second: half a second or more rounds up and carries into the minutes and
    // hours, so that the last half second of the day reads 24:00:00.
    int seconds = time.hour * 3600 + time.minute * 60 + time.second;
    if (time.hundredths >= 50) ++seconds;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", (seconds / 3600) % 100, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string statistics_record(const LocalTime& time, const std::string& name, float holes,
                              float strokes) {
    return current_date_text(time) + " * " + current_time_text(time) + " * " + name +
           cp437("       Reikiä: ") + format_float(holes) + cp437(" Lyöntejä: ") +
           format_float(strokes);
}

}  // namespace kuoppala
