// The pseudo-random generator of both programs, seeded from the time of day to the hundredth.
#include "services/random.h"

#include <cmath>
#include <stdexcept>

namespace kuoppala {

void seed_random_from_clock(Screen& screen) {
    if (!screen.device) throw std::logic_error("seeding from the clock needs a device");
    const LocalTime now = screen.device->local_time();
    const unsigned long hundredths_of_day =
        ((now.hour * 60UL + now.minute) * 60UL + now.second) * 100UL + now.hundredths;
    const unsigned long day = (now.year * 12UL + now.month) * 31UL + now.day;
    std::seed_seq seed{static_cast<unsigned>(hundredths_of_day), static_cast<unsigned>(day)};
    screen.random.seed(seed);
}

float random_unit(Screen& screen) {
    // 24 random bits give every float of [0, 1) with a step of 2^-24, never 1.0.
    const std::uint32_t bits = screen.random() >> 8;
    return std::ldexp(static_cast<float>(bits), -24);
}

}  // namespace kuoppala
