/*
 * Tests the way from the command line to the first turn: choosing the courses, reading the step
 * delay from kuoppa.dat, asking for the number of players, and clearing the statistics. A count on
 * the command line draws courses at random from a pool file into randomra.ta, a name after a star
 * is a single course, and other text names a list file played in order. Each test writes its input
 * files into a temporary directory, sets the command line on the state and then runs the stage.
 * The list files use CR LF line ends, so the helpers read and write bytes unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "files/file_access.h"
#include "files/test_switches.h"
#include "game/stages.h"
#include "game_support.h"
#include "platform/frame_render.h"
#include "support/error_of.h"
#include "system/run_error.h"

using namespace kuoppala;
using game_test::Game;
using game_test::InTempDir;
using game_test::read_text;
using kuoppala::testing::error_of;

namespace {

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the game opens it.
void write_text(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

// Splits at CR LF and marks a last line that lacks it: "A", CR LF, "B" gives "A" and "B<no line
// end>". The mark makes such a line fail any comparison with a course name. Empty text gives no
// lines.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The lines of a text shot.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The count is given apart from the command line because pick_random_courses takes it as an
// argument and reads only the pool name from the text. Fewer lines than the count are drawn when
// the pool is smaller or the count has a fraction.
struct DrawCase {
    const char* command_line;
    float count;
    std::vector<std::string> pool;  // the names that may be drawn
    std::size_t drawn;              // how many lines "randomra.ta" gets
};

}  // namespace

TEST(StartUp, random_draw_takes_distinct_courses_from_the_named_pool) {
    const std::vector<std::string> radat = {"R1", "R2", "R3", "R4", "R5"};
    const std::vector<std::string> my = {"M1", "M2", "M3", "M4"};
    // A count of 2.7 draws 2 courses and 0.5 draws none, so only whole draws count. Ten from
    // MY.LST gives 4, since its two empty entries are never drawn. Without a blank after the
    // number, "3MY.LST" falls back to radat.dat.
    const DrawCase cases[] = {
        {"3", 3, radat, 3},       {"3 MY.LST", 3, my, 3},         {"3   MY.LST", 3, my, 3},
        {"3MY.LST", 3, radat, 3}, {"10 MY.LST", 10, my, 4},       {"2.7 MY.LST", 2.7f, my, 2},
        {"0.5", 0.5f, radat, 0},  {"1E+30 MY.LST", 1e30f, my, 4},  // ends once every entry is taken
    };
    for (const DrawCase& c : cases) {
        InTempDir dir;
        write_text("radat.dat", "R1\r\nR2\r\nR3\r\nR4\r\nR5\r\n");
        write_text("MY.LST", "M1\r\n\r\nM2\r\nM3\r\n\r\nM4\r\n");  // two empty entries
        Game game;
        game.g().command_line = c.command_line;
        pick_random_courses(game.s(), game.g(), c.count);
        // The command line is replaced by the name of the drawn list, which is then an ordinary
        // list file.
        EXPECT_EQ(game.g().command_line, "randomra.ta");
        const std::vector<std::string> drawn = crlf_lines(read_text("randomra.ta"));
        EXPECT_EQ(drawn.size(), c.drawn) << c.command_line;
        // The pool names all differ, so a set smaller than the list would mean that an entry was
        // drawn twice.
        const std::set<std::string> distinct(drawn.begin(), drawn.end());
        EXPECT_EQ(distinct.size(), drawn.size()) << c.command_line;
        for (const std::string& name : drawn)
            EXPECT_TRUE(std::count(c.pool.begin(), c.pool.end(), name)) << name;
    }
}

TEST(StartUp, the_command_line_chooses_the_courses) {
    const std::vector<std::string> radat = {"R1", "R2", "R3", "R4", "R5"};
    const std::vector<std::string> my = {"M1", "M2", "M3", "M4"};
    const std::vector<std::string> twelve = {"T1", "T2", "T3"};
    struct Case {
        const char* command_line;
        std::vector<std::string> pool;  // the names that may be played
        std::size_t holes;
        bool random;  // drawn in a random order; otherwise the pool in file order
    };
    // These run the whole start, so the count is parsed from the command line too. "0" is no valid
    // count and opens the file named 0, which holds the single course Z.
    const Case cases[] = {
        {"3", radat, 3, true},
        {"3 MY.LST", my, 3, true},
        {"3   MY.LST", my, 3, true},
        {"3MY.LST", radat, 3, true},    // no space: no pool name
        {"5 12.LST", twelve, 3, true},  // blanks skipped: 512 courses, all of 12.LST
        {"2.7 MY.LST", my, 2, true},
        {"0", {"Z"}, 1, false},  // not a count: a list file name
        {"ABC", {"A", "B", "C"}, 3, false},
    };
    for (const Case& c : cases) {
        InTempDir dir;
        write_text("kuoppa.dat", "0\r\n");
        write_text("radat.dat", "R1\r\nR2\r\nR3\r\nR4\r\nR5\r\n");
        write_text("MY.LST", "M1\r\n\r\nM2\r\nM3\r\n\r\nM4\r\n");
        write_text("12.LST", "T1\r\nT2\r\nT3\r\n");
        write_text("0", "Z\r\n");
        write_text("ABC", "A\r\nB\r\nC\r\n");
        // The answer to the player question; the start asks it after the courses are chosen.
        Game game("type 1\nkey Enter");
        game.g().command_line = c.command_line;
        ASSERT_EQ(game_start_up(game.s(), game.g()), Stage::begin_turn) << c.command_line;
        // Stops the test on a wrong count, since the loop below reads that many course names.
        ASSERT_EQ(game.g().course_count, float(c.holes)) << c.command_line;
        std::set<std::string> names;
        for (std::size_t i = 1; i <= c.holes; ++i) {
            const std::string& name = game.g().course_names[i];
            names.insert(name);
            EXPECT_TRUE(std::count(c.pool.begin(), c.pool.end(), name)) << c.command_line;
            if (!c.random) {
                EXPECT_EQ(name, c.pool[i - 1]) << c.command_line;
            }
        }
        EXPECT_EQ(names.size(), c.holes) << c.command_line << ": a course drawn twice";
        // The drawn list is written only for a random game; a named list is played straight from
        // its own file.
        EXPECT_EQ(std::filesystem::exists("randomra.ta"), c.random) << c.command_line;
    }
}

// Entries are told apart by their place in the file and not by their text, so both are drawn. The
// count of 5 is above the pool size, and the draw ends after two.
TEST(StartUp, equal_names_in_the_pool_are_two_entries) {
    InTempDir dir;
    write_text("radat.dat", "A\r\nA\r\n");
    Game game;
    game.g().command_line = "5";
    pick_random_courses(game.s(), game.g(), 5);
    EXPECT_EQ(read_text("randomra.ta"), "A\r\nA\r\n");
}

TEST(StartUp, the_draw_is_random_in_order) {
    std::set<std::string> orders;
    for (int seed = 0; seed < 20; ++seed) {
        // A new directory for each seed, so the list read below can only come from this draw.
        InTempDir dir;
        write_text("radat.dat", "A\r\nB\r\nC\r\n");
        LocalTime clock;
        clock.second = seed;
        Game seeded("", clock);
        seeded.g().command_line = "3";
        pick_random_courses(seeded.s(), seeded.g(), 3);
        orders.insert(read_text("randomra.ta"));
    }
    // Three names have six possible orders. Only more than one is asked for, so the test does not
    // depend on which order a seed gives.
    EXPECT_GT(orders.size(), 1u) << "the generator is seeded from the clock";
}

TEST(StartUp, a_single_course_is_played_without_a_list) {
    InTempDir dir;
    write_text("kuoppa.dat", "650\r\n");
    Game game("type 2\nkey Enter");
    // The star is dropped and the rest is the course name, blank included. No radat.dat is written
    // here, so a start that tried to read a list would fail.
    game.g().command_line = "*COURSE 1";
    EXPECT_EQ(game_start_up(game.s(), game.g()), Stage::begin_turn);
    EXPECT_EQ(game.g().course_count, 1);
    EXPECT_EQ(game.g().course_names[1], "COURSE 1");
    EXPECT_EQ(game.g().step_delay_count, 650);
    EXPECT_EQ(game.g().player_count, 2);
    EXPECT_EQ(game.g().current_hole, 1);
    // No player has the turn yet; begin_turn moves on to player 1.
    EXPECT_EQ(game.g().current_player, 0);
}

TEST(StartUp, no_argument_plays_radat_dat_in_file_order) {
    InTempDir dir;
    // Only the number before the comma is used as the step delay.
    write_text("kuoppa.dat", "12.5, 7\r\n");
    // The last name has no line end and must still count as a course. The names are out of
    // alphabetical order, so sorting them would be noticed.
    write_text("radat.dat", "B\r\nA\r\nC");
    Game game("type 1\nkey Enter");
    EXPECT_EQ(game_start_up(game.s(), game.g()), Stage::begin_turn);
    EXPECT_EQ(game.g().course_count, 3);
    EXPECT_EQ(game.g().course_names[1], "B");
    EXPECT_EQ(game.g().course_names[2], "A");
    EXPECT_EQ(game.g().course_names[3], "C");
    EXPECT_EQ(game.g().step_delay_count, 12.5f);
}

TEST(StartUp, player_count_is_asked_again_until_it_is_one_to_nine) {
    InTempDir dir;
    // Out of range (10, 0), not a number (abc), empty: each asks again; 4 is taken.
    Game game(
        "type 10\nkey Enter\n+0.2 shot again.txt\ntype 0\nkey Enter\n"
        "type abc\nkey Enter\n+0.2 shot redo.txt\nkey Enter\nkey Enter\ntype 4\nkey Enter");
    ask_player_count(game.s(), game.g());
    EXPECT_EQ(game.g().player_count, 4);
    EXPECT_EQ(game.g().current_hole, 1);
    const std::string title = "        -=> Kuoppala v1.12 <=-";
    const std::string prompt = "Montako golffaajaa? (max: 9)?";
    // Only the title and the accepted answer are left, so the screen was cleared after the empty
    // answer as well.
    EXPECT_EQ(character_screen_text(game.s().frame), title + "\n" + prompt + " 4\n");

    // Taken after the answer 10: the prompt stands alone, with nothing of the refused number
    // behind it.
    const std::vector<std::string> again = text_lines(read_text("again.txt"));
    ASSERT_GE(again.size(), 3u);
    EXPECT_EQ(again[0], title);
    EXPECT_EQ(again[1], prompt) << "asked again on a cleared screen";
    EXPECT_EQ(again[2], "");
    const std::vector<std::string> redo = text_lines(read_text("redo.txt"));
    ASSERT_GE(redo.size(), 2u);
    EXPECT_EQ(redo[0], title);
    EXPECT_EQ(redo[1], prompt + " abc");
    // Text that is not a number is handled differently: the screen is kept, the message appears
    // below the answer abc, and the prompt is repeated on the next line.
    const auto message = std::find(redo.begin(), redo.end(), "Redo from start");
    ASSERT_NE(message, redo.end());
    ASSERT_NE(message + 1, redo.end());
    EXPECT_EQ(*(message + 1), prompt);
}

TEST(StartUp, a_list_of_a_hundred_names_is_accepted) {
    InTempDir dir;
    std::string names;
    for (int i = 1; i <= 100; ++i) names += "R" + std::to_string(i) + "\r\n";
    write_text("L.LST", names);
    write_text("kuoppa.dat", "0\r\n");
    Game game("type 1\nkey Enter");
    game.g().command_line = "L.LST";
    EXPECT_EQ(game_start_up(game.s(), game.g()), Stage::begin_turn);
    EXPECT_EQ(game.g().course_count, 100);
    // Names are stored from index 1, so the last of the hundred is at 100.
    EXPECT_EQ(game.g().course_names[100], "R100");
}

TEST(StartUp, clearing_the_statistics_that_fails_keeps_the_old_file) {
    InTempDir dir;
    write_text("tilasto.dat", "old records\r\n");
    Game game("key k");
    inject_fault(FileOperation::write, "tilasto", error::disk_full, 10);
    EXPECT_EQ(error_of([&] { clear_statistics(game.s()); }), error::disk_full);
    clear_faults();
    // Checks the contents as well as the error: a clear that emptied the file before its write
    // failed would give the same error but lose the records.
    EXPECT_EQ(read_text("tilasto.dat"), "old records\r\n");
}
