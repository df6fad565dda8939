// The statistics file's record: date, time to the nearest second, name, holes and strokes.
// Built from the device's time of day and the number format; the end of the round appends it.
#pragma once
#include <string>

#include "platform/device.h"

namespace kuoppala {

std::string current_date_text(const LocalTime& time);  // MM-DD-YYYY
std::string current_time_text(const LocalTime& time);  // HH:MM:SS, rounded; may read 24:00:00
std::string statistics_record(const LocalTime& time, const std::string& name, float holes,
                              float strokes);

}  // namespace kuoppala
