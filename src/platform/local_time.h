// Clock-of-day arithmetic for devices whose day starts at a given time (a fixed clock for
// scripted runs and tests): the local time a number of hundredths of a second later.
#pragma once
#include <cstdint>

#include "platform/device.h"

namespace kuoppala {

LocalTime local_time_after(const LocalTime& start, std::int64_t centiseconds);

}  // namespace kuoppala
