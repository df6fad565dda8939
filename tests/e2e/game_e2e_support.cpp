/*
 * Prepares a directory of game files, runs the program in it on a script, and checks or predicts
 * what the run leaves behind. The writers must run before run_kuoppa on the same TempDir, and the
 * shots and the sound log are then read from there. enter_times and time_after_start work
 * together: one takes the moments from the script, the other turns a moment into the clock text
 * expected in a record.
 */
#include "game_e2e_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/script.h"
#include "screen/surface.h"

namespace game_e2e {

void write_game_files(const e2e::TempDir& dir, int delay_count) {
    const struct {
        const char* name;
        int width, height, colour;
    } pictures[] = {{"kuva.001", 640, 175, 1},
                    {"kuva.002", 640, 175, 4},
                    {"kuva.003", 100, 100, 14},
                    {"kuva.004", 640, 113, 6}};
    for (const auto& p : pictures)
        e2e::write_picture(dir.path, p.name, p.width, p.height, [&](kuoppala::Screen& screen) {
            kuoppala::draw_line(screen, 0, 0, p.width - 1, p.height - 1, p.colour,
                                kuoppala::LineShape::filled_box);
        });
    e2e::write_file_bytes(dir / "kuoppa.dat", std::to_string(delay_count) + "\r\n");
}

void write_hole_course(const e2e::TempDir& dir, const std::string& name, int hole_x) {
    e2e::write_course(dir.path, name, [&](kuoppala::Screen& screen) {
        using kuoppala::LineShape;
        kuoppala::draw_line(screen, 0, 0, 639, 349, 2, LineShape::filled_box);
        kuoppala::draw_line(screen, 2, 2, 637, 347, 7, LineShape::box);
        // The ring is drawn before the fill because the fill spreads from the centre until it
        // meets colour 0; without a closed ring it would run out over the ground.
        kuoppala::draw_circle(screen, hole_x, 54, 6, 0);
        kuoppala::flood_fill(screen, hole_x, 54, 0, 0);
    });
}

std::string game_script(const std::string& name) {
    return e2e::read_file_text(std::string(TEST_SOURCE_DIR) + "/e2e/game_scripts/" + name);
}

e2e::RunResult run_kuoppa(const e2e::TempDir& dir, const std::vector<std::string>& args,
                          const std::string& script_text) {
    return e2e::run_program(
        KUOPPA_BINARY, args, script_text, dir.path,
        {{"KUOPPALA_CLOCK", clock_start}, {"KUOPPALA_SOUND_LOG", (dir / "sound.log").string()}});
}

std::string time_after_start(double seconds) {
    // The clock starts at 10:20:30; the record rounds to the nearest second.
    const long hundredths = std::lround(seconds * 100);
    // Must agree with clock_start. The comparison adds 1 from half a second up: 29.5 s gives 2950
    // hundredths, so 37230 + 29 + 1 = 37260, shown as 10:21:00.
    const long total = 10 * 3600 + 20 * 60 + 30 + hundredths / 100 + (hundredths % 100 >= 50);
    char text[40];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                  total % 60);
    return text;
}

std::vector<double> enter_times(const std::string& script_text) {
    std::vector<double> times;
    for (const kuoppala::ScriptEvent& event : kuoppala::parse_script(script_text).events)
        if (event.kind == kuoppala::ScriptEvent::Kind::key_press &&
            event.press.key == kuoppala::PhysicalKey::enter)
            times.push_back(event.time_s);
    return times;
}

std::string one_hole_two_names(const std::string& first, const std::string& second,
                               const std::string& ending) {
    // The names go in raw, and `ending` starts on a line of its own, so it can hold further script
    // lines or be empty.
    return "type 2\nkey Enter\n+0.3 key Space\n+0.3 key Enter\n+3 key Enter\n+3 key Enter\n"
           "+1 type " +
           first + "\nkey Enter\n+1 type " + second + "\nkey Enter\n" + ending;
}

void expect_error_screen(const e2e::TempDir& dir, const e2e::RunResult& run,
                         const std::string& number) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "- Hehhee...\n");
    const auto rows = e2e::split_lines(e2e::read_file_text(dir / "error.txt"));
    // Guards rows[17]; a failure leaves only this helper, and the calling test goes on.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[17], std::string(34, ' ') + "Error no: " + number);
}

}  // namespace game_e2e
