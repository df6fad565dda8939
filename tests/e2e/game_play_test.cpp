// Whole games of kuoppa, played headless by script with keys and with the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "game_e2e_support.h"
#include "screen/surface.h"

using namespace game_e2e;

namespace {

const std::string a_uml = "\xc3\xa4";  // UTF-8, as shots and standard output show text
const std::string o_uml = "\xc3\xb6";

void write_two_holes(const e2e::TempDir& dir, int delay_count) {
    write_game_files(dir, delay_count);
    write_hole_course(dir, "REIKA1", 120);
    write_hole_course(dir, "REIKA2", 250);
    e2e::write_file_bytes(dir / "radat.dat", "REIKA1\r\nREIKA2\r\n");
}

std::string standings(int first, int second) {
    return "\nTilanne :\nPelaaja 1  -  " + std::to_string(first) + " ly" + o_uml + "nti" + a_uml +
           "\nPelaaja 2  -  " + std::to_string(second) + " ly" + o_uml + "nti" + a_uml + "\n";
}

// The first rows of a .txt shot up to its last non-empty one.
std::string shot_text(const e2e::TempDir& dir, const std::string& name) {
    std::string text = e2e::read_file_text(dir / name);
    while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
        text.pop_back();
    return text;
}

std::string expected_statistics(const std::string& script) {
    const std::vector<double> enters = enter_times(script);
    const double first = enters[enters.size() - 2];
    const double second = enters.back();
    const std::string tail_3 = "       Reiki\x84:  2  Ly\x94ntej\x84:  3 \r\n";
    const std::string tail_2 = "       Reiki\x84:  2  Ly\x94ntej\x84:  2 \r\n";
    return "01-02-2003 * " + time_after_start(first) + " * Voittaja" + tail_3 + "01-02-2003 * " +
           time_after_start(second) + " * Toinen" + tail_2;
}

void expect_whole_game_results(const e2e::TempDir& dir, const e2e::RunResult& run,
                               const std::string& script) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(shot_text(dir, "standings1.txt"), standings(1, 1));
    EXPECT_EQ(shot_text(dir, "standings2.txt"), standings(3, 2));
    EXPECT_EQ(e2e::read_file_text(dir / "tilasto.dat"), expected_statistics(script));
    // The statistics are shown at the end; the program leaves them on the character screen.
    EXPECT_NE(run.out.find("* Voittaja       Reiki" + a_uml + ":  2  Ly" + o_uml + "ntej" + a_uml +
                           ":  3"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("* Toinen       Reiki"), std::string::npos) << run.out;
}

}  // namespace

TEST(GamePlay, two_players_two_holes_with_keys) {
    e2e::TempDir dir;
    write_two_holes(dir, 10);
    const std::string script = game_script("two_players_keys.script");
    const e2e::RunResult run = run_kuoppa(dir, {}, script);
    expect_whole_game_results(dir, run, script);

    // The opening screen: the title pictures placed by exclusive-or, bands in the margins.
    const e2e::PngIndices opening = e2e::read_png_indices(dir / "opening.png");
    ASSERT_EQ(opening.width, 640);
    ASSERT_EQ(opening.height, 480);
    EXPECT_EQ(opening.at(300, 100), 1);
    EXPECT_EQ(opening.at(300, 239), 1);
    EXPECT_EQ(opening.at(300, 240), 4);
    EXPECT_EQ(opening.at(300, 400), 4);
    int coloured = 0;
    for (int y = 0; y < 64; ++y) coloured += opening.at(10, y) != 0;
    EXPECT_GT(coloured, 0) << "no bands in the top margin";
    // The bands sweep rows -2 to 67 and 413 to 482; between them the pictures stay whole.
    for (int y = 68; y < 240; ++y) ASSERT_EQ(opening.at(10, y), 1) << y;
    for (int y = 240; y <= 412; ++y) ASSERT_EQ(opening.at(10, y), 4) << y;

    // The first stroke's screen: course, ball, separators, panel, values, gauges.
    const e2e::PngIndices aim = e2e::read_png_indices(dir / "hole1-player1.png");
    EXPECT_EQ(aim.at(300, 200), 2);
    EXPECT_EQ(aim.at(120, 54), 0) << "the hole";
    EXPECT_EQ(aim.at(79, 54), 15) << "the ball at the start";
    EXPECT_EQ(aim.at(78, 53), 2);
    for (const auto& [row, colour] :
         {std::pair{349, 8}, {350, 7}, {351, 8}, {465, 8}, {466, 7}, {467, 8}, {470, 0}})
        EXPECT_EQ(aim.at(500, row), colour) << row;
    EXPECT_EQ(aim.at(600, 400), 6) << "the panel picture";
    EXPECT_EQ(aim.at(166, 418), 14) << "power 5: the bar's top row";
    EXPECT_EQ(aim.at(166, 417), 0);
    EXPECT_EQ(aim.at(30, 407), 15) << "the dial's ball";
    const std::vector<std::string> rows =
        e2e::split_lines(e2e::read_file_text(dir / "hole1-player1.txt"));
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[23].substr(40), "REIKA1");
    EXPECT_EQ(rows[24].substr(40), " 1 / 2");
    EXPECT_EQ(rows[27].substr(9, 3), " 1 ");
    EXPECT_EQ(rows[27].substr(25, 3), " 1 ");
    EXPECT_EQ(rows[27].substr(46), " 0") << "no strokes so far";

    // The holed ball: the picture framed at the middle of the course.
    const e2e::PngIndices holed = e2e::read_png_indices(dir / "holed.png");
    EXPECT_EQ(holed.at(300, 250), 14);
    EXPECT_EQ(holed.at(300, 189), 0);
    EXPECT_EQ(holed.at(370, 250), 0);

    // Player 2 starts fresh: total 0 on the first hole, player number 2.
    const std::vector<std::string> p2 =
        e2e::split_lines(e2e::read_file_text(dir / "hole1-player2.txt"));
    EXPECT_EQ(p2[27].substr(9, 3), " 2 ");
    EXPECT_EQ(p2[27].substr(46), " 0");

    // Power 1 after four "s": the bar's top at row 425 in colour 2.
    const e2e::PngIndices power1 = e2e::read_png_indices(dir / "power1.png");
    EXPECT_EQ(power1.at(166, 425), 2);
    EXPECT_EQ(power1.at(166, 424), 0);

    // The second stroke of hole 2: stroke 2, one stroke so far plus player 1's hole 1.
    const std::vector<std::string> s2 =
        e2e::split_lines(e2e::read_file_text(dir / "hole2-stroke2.txt"));
    EXPECT_EQ(s2[23].substr(40), "REIKA2");
    EXPECT_EQ(s2[24].substr(40), " 2 / 2");
    EXPECT_EQ(s2[27].substr(25, 3), " 2 ");
    EXPECT_EQ(s2[27].substr(46), " 2");

    // The summary of player 1.
    const std::vector<std::string> summary =
        e2e::split_lines(e2e::read_file_text(dir / "summary1.txt"));
    ASSERT_GE(summary.size(), 11u);
    EXPECT_EQ(summary[2], "    ---- Kuoppala v1.12 ----");
    EXPECT_EQ(summary[3], "    Pelaaja: 1");
    EXPECT_EQ(summary[4], "    Reiki" + a_uml + " oli  2  kpl ja niihin meni  3  ly" + o_uml +
                              "nti" + a_uml + ".");
    EXPECT_EQ(summary[5], "    Keskim" + a_uml + a_uml + "rin  1.5  ly" + o_uml + "nti" + a_uml +
                              " per reik" + a_uml + ".");
    EXPECT_EQ(summary[6], "    Ihan hyv" + a_uml + " tulos...");
    EXPECT_EQ(summary[7], "    Kuoppala v1.12 - minigolfia koko porukalle");
    EXPECT_EQ(summary[8], "    Kiitos pelist" + a_uml + "!");
    EXPECT_EQ(summary[10], "    Nimesi:");
    const std::vector<std::string> summary2 =
        e2e::split_lines(e2e::read_file_text(dir / "summary2.txt"));
    EXPECT_EQ(summary2[3], "    Pelaaja: 2");

    // Sounds: the strike's click, and the rising tune of every holed ball.
    const std::string sounds = e2e::read_file_text(dir / "sound.log");
    int clicks = 0, tunes = 0;
    for (const std::string& line : e2e::split_lines(sounds)) {
        std::istringstream in(line);
        double start = 0, duration = 0;
        std::string frequency;
        in >> start >> frequency >> duration;
        if (frequency == "50") {
            ++clicks;
            EXPECT_NEAR(duration, 0.3 / 18.2, 1e-4);
        }
        if (frequency == "1568") ++tunes;  // the last note of c d e f g
    }
    EXPECT_EQ(clicks, 5);
    EXPECT_EQ(tunes, 4);
}

TEST(GamePlay, two_players_two_holes_with_the_mouse) {
    e2e::TempDir dir;
    // A slower ball, so that a press released at once is let go before the ball stops.
    write_two_holes(dir, 1000);
    const std::string script = game_script("two_players_mouse.script");
    const e2e::RunResult run = run_kuoppa(dir, {}, script);
    expect_whole_game_results(dir, run, script);
}

TEST(GamePlay, water_and_the_stroke_limits_end_a_turn_with_their_tunes) {
    e2e::TempDir dir;
    write_game_files(dir, 10);
    // Hole 1: water straight right of the start. Hole 2: open ground without a hole.
    e2e::write_course(dir.path, "ALLAS", [](kuoppala::Screen& screen) {
        kuoppala::draw_line(screen, 0, 0, 639, 349, 2, kuoppala::LineShape::filled_box);
        kuoppala::draw_line(screen, 2, 2, 637, 347, 7, kuoppala::LineShape::box);
        kuoppala::draw_line(screen, 90, 30, 140, 80, 9, kuoppala::LineShape::filled_box);
    });
    e2e::write_course(dir.path, "AUKEA", [](kuoppala::Screen& screen) {
        kuoppala::draw_line(screen, 0, 0, 639, 349, 2, kuoppala::LineShape::filled_box);
        kuoppala::draw_line(screen, 2, 2, 637, 347, 7, kuoppala::LineShape::box);
    });
    e2e::write_file_bytes(dir / "radat.dat", "ALLAS\r\nAUKEA\r\n");
    std::string script = "type 1\nkey Enter\nkey Space\n";
    for (int stroke = 1; stroke <= 8; ++stroke) script += "+0.6 key Enter\n";
    script += "+1 shot limit.png\n+3 shot standings1.txt\nkey Enter\n";
    for (int stroke = 1; stroke <= 10; ++stroke) script += "+0.3 key Enter\n";
    script += "+3 shot standings2.txt\nkey Enter\n+0.5 type Uimari\nkey Enter\n";
    const e2e::RunResult run = run_kuoppa(dir, {}, script);
    ASSERT_EQ(run.status, 0) << run.err;

    // No holed picture after a stroke limit; the ball is back at the start.
    const e2e::PngIndices limit = e2e::read_png_indices(dir / "limit.png");
    EXPECT_EQ(limit.at(300, 250), 2);
    EXPECT_EQ(limit.at(79, 54), 15);
    const std::string row = "Pelaaja 1  -  ";
    EXPECT_EQ(shot_text(dir, "standings1.txt"),
              "\nTilanne :\n" + row + "10 ly" + o_uml + "nti" + a_uml + "\n");
    EXPECT_EQ(shot_text(dir, "standings2.txt"),
              "\nTilanne :\n" + row + "22 ly" + o_uml + "nti" + a_uml + "\n");
    EXPECT_NE(e2e::read_file_text(dir / "tilasto.dat")
                  .find(" * Uimari       Reiki\x84:  2  "
                        "Ly\x94ntej\x84:  22 \r\n"),
              std::string::npos);

    // Every stroke clicks; each ball in the water plays f e d c, and each stroke limit
    // e d e d and a longer c.
    std::vector<std::string> notes;
    int clicks = 0;
    for (const std::string& line : e2e::split_lines(e2e::read_file_text(dir / "sound.log"))) {
        std::istringstream in(line);
        double start = 0, duration = 0;
        std::string frequency;
        in >> start >> frequency >> duration;
        if (frequency == "50") ++clicks;
        if (frequency == "50" || frequency == "0") continue;
        std::ostringstream note;
        note << frequency << "/" << std::lround(duration * 10000);
        notes.push_back(note.str());
    }
    EXPECT_EQ(clicks, 18);
    const std::vector<std::string> water = {"1397/547", "1319/547", "1175/547", "1047/547"};
    const std::vector<std::string> stroke_limit = {"1319/547", "1175/547", "1319/547", "1175/547",
                                                   "1047/2188"};
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) expected.insert(expected.end(), water.begin(), water.end());
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), stroke_limit.begin(), stroke_limit.end());
    EXPECT_EQ(notes, expected);
}

TEST(GamePlay, esc_while_aiming_ends_the_game_at_once) {
    e2e::TempDir dir;
    write_two_holes(dir, 10);
    const e2e::RunResult run =
        run_kuoppa(dir, {}, "type 1\nkey Enter\nkey Space\n+0.5 key w\nkey Esc\n+5 key Enter\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "") << "nothing printed";
    EXPECT_FALSE(std::filesystem::exists(dir / "tilasto.dat")) << "no statistics written";
}

TEST(GamePlay, a_used_up_script_ends_the_waiting_game_with_status_3) {
    e2e::TempDir dir;
    write_two_holes(dir, 10);
    EXPECT_EQ(run_kuoppa(dir, {}, "type 1\nkey Enter\nkey Space\n").status, 3);
}
