/*
 * Plays the beginnings of turns: begin_turn picks the player and hole, loads the course and places
 * the ball, then begin_stroke fills in the panel and the values below the course. The tests call
 * the two in that order on one game state, and check both the state and single pixels or text
 * cells. The course and picture files must be in the current directory before the first turn,
 * which also needs a key to leave the opening screen.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "files/file_access.h"
#include "game/stages.h"
#include "game_support.h"
#include "screen/console.h"
#include "screen/surface.h"
#include "support/test_screen.h"
#include "system/run_error.h"

using namespace kuoppala;
using game_test::Game;
using game_test::InTempDir;
using kuoppala::testing::row_text;

namespace {

// Two players, three courses of ground colours 2, 3 and 5, the pictures in place.
void set_up_game(Game& game) {
    // Needs a temporary current directory already in place. Course names are stored from index 1,
    // and the player is left as a fresh state has it: the first begin_turn moves on to player 1.
    game_test::write_game_pictures();
    game_test::write_course_files("RATA1", 2);
    game_test::write_course_files("RATA2", 3);
    game_test::write_course_files("RATA3", 5);
    GameState& g = game.g();
    g.course_names[1] = "RATA1";
    g.course_names[2] = "RATA2";
    g.course_names[3] = "RATA3";
    g.course_count = 3;
    g.player_count = 2;
    g.current_hole = 1;
}

// Columns count from 1. The row text comes without its trailing blanks, so it is padded to full
// width first; otherwise a short row would make substr throw or return too few cells.
std::string cells(std::string row, int column, int count) {
    row.resize(text_columns, ' ');
    return row.substr(std::size_t(column - 1), std::size_t(count));
}

}  // namespace

TEST(HolePlay, turns_run_player_by_player_and_hole_by_hole) {
    InTempDir dir;
    Game game("key Space");  // ends the opening screen; no later turn may wait for a key
    set_up_game(game);
    GameState& g = game.g();
    Screen& s = game.s();
    const std::vector<std::pair<int, int>> order = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
    const int grounds[] = {0, 2, 3, 5};
    for (const auto& [hole, player] : order) {
        // Left-over values from an earlier turn, different from the 5 and 0 expected below, so
        // that a missing reset is noticed.
        g.power = 13;
        g.aim_angle = 45;
        g.total_strokes[player] = float(10 * hole);
        EXPECT_EQ(begin_turn(s, g), Stage::begin_stroke);
        EXPECT_EQ(g.current_hole, hole);
        EXPECT_EQ(g.current_player, player);
        EXPECT_EQ(g.power, 5);
        EXPECT_EQ(g.aim_angle, 0);
        EXPECT_EQ(g.strokes_on_hole[player], 1);
        EXPECT_EQ(get_pixel(s, 300, 200), grounds[hole]) << "the course of hole " << hole;
        EXPECT_EQ(get_pixel(s, 79, 54), 15) << "the ball at the start";
        EXPECT_EQ(get_pixel(s, 78, 53), grounds[hole]) << "a corner of the ball's square";

        EXPECT_EQ(begin_stroke(s, g), Stage::aim_and_strike);
        const std::string row28 = row_text(s, 28);
        EXPECT_EQ(cells(row28, 10, 3), " " + std::to_string(player) + " ");
        EXPECT_EQ(cells(row28, 26, 3), " 1 ");
        EXPECT_EQ(cells(row28, 47, 4), " " + std::to_string(10 * hole) + " ")
            << "strokes of the finished holes";
        EXPECT_EQ(cells(row_text(s, 24), 41, 5), "RATA" + std::to_string(hole));
        EXPECT_EQ(cells(row_text(s, 25), 41, 7), " " + std::to_string(hole) + " / 3 ");
        // Checked on each turn, so a hide without its matching show would be caught.
        EXPECT_EQ(game.device->input.mouse.show_counter, 0);
        clear_screen(s);  // as the end of a turn leaves it
    }
}

TEST(HolePlay, the_screen_of_a_turn_is_laid_out_row_by_row) {
    InTempDir dir;
    Game game("key Space");
    set_up_game(game);
    begin_turn(game.s(), game.g());
    begin_stroke(game.s(), game.g());
    Screen& s = game.s();
    // The panel picture is 113 rows high and starts at 352, so it ends at 464, between the two
    // groups of separator lines. From 468 down the screen is black.
    const std::pair<int, int> rows[] = {{348, 2}, {349, 8}, {350, 7}, {351, 8}, {352, 6}, {464, 6},
                                        {465, 8}, {466, 7}, {467, 8}, {468, 0}, {479, 0}};
    for (const auto& [row, colour] : rows) {
        EXPECT_EQ(get_pixel(s, 600, row), colour) << row;
        EXPECT_EQ(get_pixel(s, 0, row), colour) << row;
        EXPECT_EQ(get_pixel(s, 639, row), colour) << row;
    }
    // The values are printed in colour 11 over the panel, each cell blanked behind the glyphs.
    bool saw_value = false;
    // Text row 28 covers y 432 to 447, and x 72 to 87 are columns 10 and 11: the blank and the
    // digit of the player number.
    for (int y = 27 * 16; y < 28 * 16; ++y)
        for (int x = 9 * 8; x < 10 * 8 + 8; ++x) {
            const int c = get_pixel(s, x, y);
            EXPECT_TRUE(c == 0 || c == 11) << x << "," << y;
            saw_value = saw_value || c == 11;
        }
    EXPECT_TRUE(saw_value);
}

TEST(HolePlay, a_missing_half_of_a_course_fails_when_its_turn_begins) {
    InTempDir dir;
    Game game("key Space");
    set_up_game(game);
    // Only one of the two course files is removed, so the other half being present must not hide
    // the error.
    delete_file("RATA1.kv1");
    try {
        begin_turn(game.s(), game.g());
        ADD_FAILURE() << "no error";
    } catch (const RunError& failure) {
        EXPECT_EQ(failure.number, error::file_not_found);
    }
}
