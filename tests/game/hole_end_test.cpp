/*
 * Tests what follows a holed ball: the picture and tune, the end of a turn with its pause and
 * scoreboard, and the end of the round with its summary, name prompt and statistics record. Each
 * test puts a fresh game in the wanted position, runs one stage against scripted input and
 * compares the returned stage, the device clock, the screen and the written files. The clock moves
 * with the script, so the expected times are sums of its delays. Tests that reach the record first
 * enter a temporary directory, since tilasto.dat is appended to in the current one.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "files/file_access.h"
#include "files/test_switches.h"
#include "game/stages.h"
#include "game_support.h"
#include "platform/frame_render.h"
#include "platform/program_exit.h"
#include "screen/console.h"
#include "screen/surface.h"
#include "support/test_screen.h"
#include "system/run_error.h"

using namespace kuoppala;
using game_test::Game;
using game_test::InTempDir;
using game_test::read_text;
using kuoppala::testing::row_text;

namespace {

// Splits at LF only: a CR stays at the end of its line, and a final line end adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The colour of the set glyph pixels in the text row `row` of the graphics screen (-1 if none,
// -2 if mixed).
int text_colour(const Screen& screen, int row) {
    // Text rows count from 1 and are 16 pixels high, so row 2 covers y 16 to 31. Colour 0 is taken
    // as background and skipped.
    int colour = -1;
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
        for (int x = 0; x < surface_width; ++x) {
            const int c = screen.frame.pixels[y * surface_width + x];
            if (c == 0) continue;
            if (colour != -1 && colour != c) return -2;
            colour = c;
        }
    return colour;
}

void set_up_turn(Game& game, int players, float holes, int player, float hole) {
    set_mode(game.s(), 12);
    GameState& g = game.g();
    g.player_count = std::int16_t(players);
    g.course_count = holes;
    g.current_player = std::int16_t(player);
    g.current_hole = hole;
}

}  // namespace

TEST(HoleEnd, holed_ball_shows_the_picture_in_a_frame_and_plays_the_tune) {
    Game game;
    set_mode(game.s(), 12);
    draw_line(game.s(), 0, 0, 639, 348, 2, LineShape::filled_box);
    // A 100 x 100 picture of colour 14.
    GameState& g = game.g();
    // The block starts with four bytes for width and height, then holds each row as four planes.
    // 100 pixels need 13 bytes a plane, so a row takes 52; the last byte carries only 4 pixels,
    // hence 0xF0. Colour 14 is binary 1110: plane 0 stays zero and planes 1 to 3 are set.
    g.holed_image[0] = 100;
    g.holed_image[2] = 100;
    for (int row = 0; row < 100; ++row)
        for (int plane = 0; plane < 4; ++plane)
            for (int byte = 0; byte < 13; ++byte)
                g.holed_image[4 + row * 52 + plane * 13 + byte] =
                    (14 >> plane) & 1 ? (byte == 12 ? 0xF0 : 0xFF) : 0;
    const double before = game.device->now_s();
    EXPECT_EQ(on_ball_holed(game.s(), g), Stage::finish_turn);
    EXPECT_NEAR(game.device->now_s() - before, 0.3125, 1e-6) << "five 32nd notes";
    Screen& s = game.s();
    // The picture covers columns 270 to 369 and rows 190 to 289, while the frame runs from (270,
    // 189) to (370, 289). The left and bottom edges thus overwrite picture pixels, and the top and
    // right edges lie just outside.
    EXPECT_EQ(get_pixel(s, 300, 189), 0) << "top edge one row above the picture";
    EXPECT_EQ(get_pixel(s, 300, 188), 2);
    EXPECT_EQ(get_pixel(s, 270, 250), 0) << "left edge on the picture's first column";
    EXPECT_EQ(get_pixel(s, 271, 250), 14);
    EXPECT_EQ(get_pixel(s, 369, 250), 14);
    EXPECT_EQ(get_pixel(s, 370, 250), 0) << "right edge after the picture";
    EXPECT_EQ(get_pixel(s, 300, 289), 0) << "bottom edge on the picture's last row";
    EXPECT_EQ(get_pixel(s, 300, 290), 2);
}

TEST(HoleEnd, finish_turn_adds_the_strokes_and_pauses_two_seconds) {
    Game game("wait 5");
    // Player 1 of 2 is not the last on the hole, so the call returns after the two seconds without
    // waiting at a scoreboard.
    set_up_turn(game, 2, 3, 1, 1);
    game.g().strokes_on_hole[1] = 3;
    game.g().total_strokes[1] = 4;
    EXPECT_EQ(finish_turn(game.s(), game.g()), Stage::begin_turn);
    EXPECT_EQ(game.g().total_strokes[1], 7);
    EXPECT_NEAR(game.device->now_s(), 2.0, 1e-9);
}

TEST(HoleEnd, a_key_shortens_the_pause_and_stays_queued_for_the_next_turn) {
    Game game("+0.5 key x\nwait 5");
    set_up_turn(game, 2, 3, 1, 1);
    game.g().strokes_on_hole[1] = 12;
    finish_turn(game.s(), game.g());
    EXPECT_NEAR(game.device->now_s(), 0.5, 0.002);
    // The key that ended the pause must still be readable here; a pause that consumed it would
    // make this poll come back without the x.
    EXPECT_EQ(poll_key(game.s()), "x");
}

TEST(HoleEnd, scoreboard_lists_every_total_and_waits_for_enter) {
    Game game("key x\nkey Space\n+0.5 key Enter");
    set_up_turn(game, 2, 3, 2, 1);
    game.g().total_strokes[1] = 12;
    game.g().total_strokes[2] = 3;
    show_scoreboard(game.s(), game.g());
    // The expected 0.6 s is 0.05 s for each of the first two keys plus the 0.5 s delay before
    // Enter.
    EXPECT_NEAR(game.device->now_s(), 0.6, 0.003) << "ended by Enter, not by the other keys";
    Screen& s = game.s();
    EXPECT_EQ(row_text(s, 1), "");
    EXPECT_EQ(row_text(s, 2), "Tilanne :");
    // The screen holds code page 437 bytes, where 94 hex is ö and 84 hex is ä; text shots give the
    // same letters in UTF-8.
    EXPECT_EQ(row_text(s, 3), "Pelaaja 1  -  12 ly\x94nti\x84");
    EXPECT_EQ(row_text(s, 4), "Pelaaja 2  -  3 ly\x94nti\x84");
    EXPECT_EQ(row_text(s, 5), "");
    EXPECT_EQ(text_colour(s, 2), 3);
    EXPECT_EQ(text_colour(s, 3), 7);
    EXPECT_EQ(text_colour(s, 4), 7);
    EXPECT_TRUE(game.device->input.keyboard.keys.empty()) << "the other keys were taken";
}

TEST(HoleEnd, scoreboard_ends_on_a_mouse_button_and_the_turn_waits_for_its_release) {
    // The press at 2.5 s falls after the two-second pause, so it ends the scoreboard and not the
    // pause. The release follows at 3.0 s, and only then may the stage return.
    Game game("+2.5 mouse 100 100 1\n+0.5 mouse 100 100 0\nwait 5");
    set_up_turn(game, 1, 3, 1, 1);
    game.g().strokes_on_hole[1] = 2;
    EXPECT_EQ(finish_turn(game.s(), game.g()), Stage::begin_turn);
    EXPECT_NEAR(game.device->now_s(), 3.0, 0.003);
    EXPECT_EQ(game.g().last_mouse_reading.buttons, 0);
}

TEST(HoleEnd, the_last_turn_of_the_last_hole_ends_the_round) {
    Game game("+2.5 key Enter\nwait 1");
    set_up_turn(game, 2, 3, 2, 3);
    EXPECT_EQ(finish_turn(game.s(), game.g()), Stage::end_round);
    // Same hole, but player 1 of 2: being on the last hole is not enough while another player
    // still has a turn.
    Game earlier("+2.5 key Enter\nwait 1");
    set_up_turn(earlier, 2, 3, 1, 3);
    EXPECT_EQ(finish_turn(earlier.s(), earlier.g()), Stage::begin_turn);
}

namespace {

struct RoundCase {
    float holes, strokes;
    const char* average_line;
    bool praise;
};

}  // namespace

// 54 strokes on 18 holes average exactly 3, the highest average that is praised. One stroke more
// gives 3.0555..., printed with seven digits as 3.055556, and the praise line stays empty.
TEST(HoleEnd, summary_shows_the_average_and_praises_three_or_less) {
    const RoundCase cases[] = {
        {18, 54, "    Keskim\xc3\xa4\xc3\xa4rin  3  ly\xc3\xb6nti\xc3\xa4 per reik\xc3\xa4.", true},
        {18, 55, "    Keskim\xc3\xa4\xc3\xa4rin  3.055556  ly\xc3\xb6nti\xc3\xa4 per reik\xc3\xa4.",
         false},
        {2, 5, "    Keskim\xc3\xa4\xc3\xa4rin  2.5  ly\xc3\xb6nti\xc3\xa4 per reik\xc3\xa4.", true},
    };
    for (const RoundCase& c : cases) {
        InTempDir dir;
        LocalTime clock;
        clock.year = 1999;
        clock.month = 12;
        clock.day = 24;
        clock.hour = 18;
        clock.minute = 5;
        clock.second = 32;
        // The shot at 0.4 s comes before the first letter, so it catches the name prompt still
        // unanswered. Eight letters and Enter at 0.05 s each then end at 0.85 s.
        Game game("+0.4 shot summary.txt\ntype Voittaja\nkey Enter", clock);
        set_up_turn(game, 1, c.holes, 1, c.holes);
        game.g().total_strokes[1] = c.strokes;
        EXPECT_EQ(end_round(game.s(), game.g()), Stage::end_program);
        EXPECT_EQ(game.g().exit_status, 0);

        const std::vector<std::string> summary = lines_of(read_text("summary.txt"));
        ASSERT_GE(summary.size(), 11u);
        EXPECT_EQ(summary[2], "    ---- Kuoppala v1.12 ----");
        EXPECT_EQ(summary[3], "    Pelaaja: 1");
        // Numbers are printed with a blank on each side, which together with the blanks of the
        // text gives two in a row.
        EXPECT_EQ(summary[4], "    Reiki\xc3\xa4 oli " +
                                  std::string(c.holes == 18 ? " 18 " : " 2 ") +
                                  " kpl ja niihin meni " +
                                  (c.strokes == 54   ? " 54 "
                                   : c.strokes == 55 ? " 55 "
                                                     : " 5 ") +
                                  " ly\xc3\xb6nti\xc3\xa4.");
        EXPECT_EQ(summary[5], c.average_line);
        EXPECT_EQ(summary[6], c.praise ? "    Ihan hyv\xc3\xa4 tulos..." : "");
        // The program's own two lines; they name no person.
        EXPECT_EQ(summary[7], "    Kuoppala v1.12 - minigolfia koko porukalle");
        EXPECT_EQ(summary[8], "    Kiitos pelist\xc3\xa4!");
        EXPECT_EQ(summary[10], "    Nimesi:");

        // The record: Enter came at 0.85 s, so 18:05:32.85 rounds to 18:05:33.
        const std::string holes = c.holes == 18 ? " 18 " : " 2 ";
        const std::string strokes = c.strokes == 54 ? " 54 " : c.strokes == 55 ? " 55 " : " 5 ";
        // The date is written month first. Seven blanks separate the name from the hole count
        // whatever the name's length; the name is not padded to a column.
        EXPECT_EQ(read_text("tilasto.dat"), "12-24-1999 * 18:05:33 * Voittaja       Reiki\x84: " +
                                                holes + " Ly\x94ntej\x84: " + strokes + "\r\n");
        // The statistics are shown last, on the character screen.
        EXPECT_NE(character_screen_text(game.s().frame).find("Voittaja"), std::string::npos);
    }
}

TEST(HoleEnd, an_empty_name_gets_one_of_the_six_joke_names) {
    InTempDir dir;
    // The directory is made once, outside the loop, so all 120 rounds append to the same file and
    // the names can be counted afterwards.
    std::map<std::string, int> seen;
    for (int seed = 0; seed < 120; ++seed) {
        Game game("key Enter");
        game.s().random.seed(seed);
        set_up_turn(game, 1, 1, 1, 1);
        game.g().total_strokes[1] = 2;
        try {
            end_round(game.s(), game.g());
        } catch (const ProgramExit&) {
            // The pager waits for a key once the file fills a screen; the record is written.
        }
    }
    for (const std::string& line : lines_of(read_text("tilasto.dat"))) {
        // A record begins with a ten-character date, so its first separator is at index 10.
        // Searching from 12 skips that one and finds the separator after the time, at 21; the name
        // starts at 24.
        const std::size_t start = line.find(" * ", 12) + 3;
        ++seen[line.substr(start, line.find("       Reiki") - start)];
    }
    // Checked before the loop below, because indexing the map would add a missing name and change
    // its size.
    ASSERT_EQ(seen.size(), 6u);
    for (int i = 1; i <= 6; ++i) EXPECT_GT(seen[joke_names[i]], 0) << joke_names[i];
}

TEST(HoleEnd, a_comma_in_a_name_is_asked_again_and_quotes_keep_it) {
    InTempDir dir;
    Game game("type Matti, Teppo\nkey Enter\ntype \"Matti, Teppo\"\nkey Enter");
    set_up_turn(game, 1, 1, 1, 1);
    game.g().total_strokes[1] = 2;
    end_round(game.s(), game.g());
    const std::string record = read_text("tilasto.dat");
    EXPECT_NE(record.find(" * Matti, Teppo       Reiki"), std::string::npos) << record;
    // A single record shows that the refused first answer wrote nothing.
    EXPECT_EQ(lines_of(record).size(), 1u);
}

TEST(HoleEnd, statistics_that_cannot_be_written_fail_with_their_error) {
    InTempDir dir;
    Game game("type Voittaja\nkey Enter");
    set_up_turn(game, 1, 1, 1, 1);
    inject_fault(FileOperation::append, "tilasto", error::disk_full);
    try {
        end_round(game.s(), game.g());
        ADD_FAILURE() << "no error";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, error::disk_full);
    }
    // The fault is not tied to the Game object, so it is cleared here to keep it from reaching
    // later tests.
    clear_faults();
}
