// What the game's end-to-end tests share: a game directory with the four pictures, a speed
// setting and courses whose holes lie straight right of the start, the scripts beside the
// tests, and the run of kuoppa with a fixed clock.
#pragma once
#include <string>
#include <vector>

#include "e2e_support.h"

namespace game_e2e {

// kuva.001-004 as plain blocks of colours 1, 4, 14 and 6; "kuoppa.dat" with `delay_count`.
void write_game_files(const e2e::TempDir& dir, int delay_count = 10);

// A course of green ground inside a wall box, with a black hole disc of radius 6 centred on
// (hole_x, 54), straight right of the start.
void write_hole_course(const e2e::TempDir& dir, const std::string& name, int hole_x);

// The text of a script in tests/e2e/game_scripts/.
std::string game_script(const std::string& name);

constexpr const char* clock_start = "2003-01-02 10:20:30";

// Runs kuoppa in `dir` with the script text, the fixed clock and the sound log "sound.log".
e2e::RunResult run_kuoppa(const e2e::TempDir& dir, const std::vector<std::string>& args,
                          const std::string& script_text);

// The clock text "HH:MM:SS" that a record written at `seconds` after the start shows.
std::string time_after_start(double seconds);

// The times of the script's key presses of Enter, in order.
std::vector<double> enter_times(const std::string& script_text);

// A script: two players hole a one-hole course with one stroke each and give their names, then
// the lines `ending`.
std::string one_hole_two_names(const std::string& first, const std::string& second,
                               const std::string& ending);

// The game ended on its error screen for error `number`, shot as error.txt in `dir`, and said
// its farewell.
void expect_error_screen(const e2e::TempDir& dir, const e2e::RunResult& run,
                         const std::string& number);

}  // namespace game_e2e
