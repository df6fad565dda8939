// The programs' pseudo-random generator, seeded from the time of day to the hundredth. Its
// state lives in the Screen record; the seed comes from the device's clock of day.
#pragma once
#include "screen/screen.h"

namespace kuoppala {

void seed_random_from_clock(Screen& screen);
float random_unit(Screen& screen);  // uniform in [0, 1)

}  // namespace kuoppala
