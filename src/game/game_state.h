// The game's one state record: the course sequence, players and their strokes, the stroke being
// aimed and rolled, the picture buffers and the mouse reading. Created fresh for every run, so a
// test can build one, set what it needs and run single stages on it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "course/course_image.h"

namespace kuoppala {

// The stages of play. Each stage function returns the stage that follows it, and one loop runs
// them, so a long game never grows the call stack.
enum class Stage {
    start_up,  // reads GameState::command_line
    begin_turn,
    begin_stroke,
    aim_and_strike,
    roll_ball,
    on_ball_holed,
    finish_turn,
    end_round,
    end_program,  // GameState::exit_status holds the program's exit status
};

// The mouse cursor's shape in the driver: none before aiming first loads one, then the ball over
// the panel or the club over the course.
enum class CursorShape { none, pallo, maila };

// The last position-and-buttons request of the mouse driver, whoever made it.
struct MouseReading {
    int buttons = 0;  // bit 0 left, bit 1 right
    int x = 0;
    int y = 0;
    // The driver's change count when it was last read: an unchanged count means nothing moved.
    std::uint64_t seen_change_count = 0;
};

constexpr int max_players = 9;
constexpr int max_courses = 100;
constexpr int max_pool = 200;
constexpr float start_x = 79;
constexpr float start_y = 54;

struct GameState {
    std::string version_text = "1.12";
    std::string command_line;

    // Courses in playing order, entries 1 to course_count; entry 0 stays empty.
    std::array<std::string, max_courses + 1> course_names;
    float course_count = 0;
    float current_hole = 0;

    std::int16_t player_count = 0;
    std::int16_t current_player = 0;  // 0 before the first turn
    // Per player (1-9): the number of the stroke being played, and the strokes of finished holes.
    std::array<float, 11> strokes_on_hole{};
    std::array<float, 11> total_strokes{};

    float step_delay_count = 0;  // pause passes after every motion step

    // The stroke: power 1-20, direction in degrees 0-355, the unit direction of the rolling ball.
    float power = 5;
    float aim_angle = 0;
    float ball_x = start_x;
    float ball_y = start_y;
    float ball_dx = 0;
    float ball_dy = 0;
    float motion_steps = 0;  // N of the stroke being rolled: 130 x power

    // Picture buffers with the capacities the picture files must fit.
    CourseBuffer upper_image_buffer{};              // "kuva.001", then a course's upper half
    CourseBuffer lower_image_buffer{};              // "kuva.002", then a course's lower half
    std::array<std::uint8_t, 36174> panel_image{};  // "kuva.004"
    std::array<std::uint8_t, 5212> holed_image{};   // "kuva.003"
    std::array<std::uint8_t, 84> ball_background{};
    std::array<float, 17> probe_colours{};  // entries 1-16

    // Aiming: the key last polled (kept from pass to pass and stroke to stroke), the loop's copy
    // of the pointer position, and the cursor shape loaded into the driver.
    std::string last_key;
    int aim_mouse_x = 0;
    int aim_mouse_y = 0;
    CursorShape cursor_shape = CursorShape::none;
    MouseReading last_mouse_reading;

    int exit_status = 0;
};

}  // namespace kuoppala
