// The statistics file's record: date, time to the nearest second, name, holes and strokes.
// Built from the device's time of day and the number format; the end of the round appends it.
#pragma once
#include <string>

#include "platform/device.h"

namespace kuoppala {

// The statistics file: every round appends a record per player; POISTILASTO resets it.
constexpr const char* statistics_file = "tilasto.dat";

std::string current_date_text(const LocalTime& time);  // MM-DD-YYYY
std::string current_time_text(const LocalTime& time);  // HH:MM:SS, rounded; may read 24:00:00
std::string statistics_record(const LocalTime& time, const std::string& name, float holes,
                              float strokes);

}  // namespace kuoppala
