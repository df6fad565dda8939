// The programs' pseudo-random generator, seeded from the time of day.
#pragma once
#include "screen/screen.h"

namespace kuoppala {

void seed_random_from_clock(Screen& screen);
float random_unit(Screen& screen);  // uniform in [0, 1)

}  // namespace kuoppala
