// The aiming gauges: the unit direction of an angle, the power bar's height and colour and the
// areas a mouse press works on. The aiming stage draws them on the surface and reads the keys and
// the mouse through the console and maus.
#pragma once

namespace kuoppala {

struct Direction {
    float dx = 0;
    float dy = 0;
};

// The unit direction of an angle the aim can take (0 to 355 degrees in steps of 5; any other
// throws std::logic_error): 0 degrees strikes to the right, angles grow anticlockwise on the
// screen. The same numbers in every build.
Direction direction_from_angle(float aim_angle);

struct PowerBar {
    float h = 0;     // the bar's top lies at row 388 + h
    int colour = 0;  // 2, 14, 12 or 4 from low to high power
};

PowerBar power_bar(float power);

// The gauge areas that a mouse press works on.
bool in_power_control(int x, int y);
bool in_dial_control(int x, int y);

}  // namespace kuoppala
