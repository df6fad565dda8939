// One course from the editor to the game: drawn by script in vallimo, put into a list by the
// course-list editor, and played in kuoppa until the ball drops.
#include <gtest/gtest.h>

#include "e2e/editor_scripts/editor_e2e.h"
#include "game_e2e_support.h"

namespace {

TEST(EditorRoundTrip, a_drawn_course_is_listed_and_played) {
    e2e::TempDir dir;
    const auto drawn =
        editor_e2e::run_vallimo(dir, editor_e2e::script_file("draw_round_course.script"));
    ASSERT_EQ(drawn.status, 3) << drawn.err;
    const auto picture = editor_e2e::shot(dir, "drawn.png");
    // What the script drew: walls, water, the hole.
    EXPECT_EQ(picture.at(200, 20), 7);
    EXPECT_EQ(picture.at(400, 70), 7);
    EXPECT_EQ(picture.at(275, 95), 9);
    EXPECT_EQ(picture.at(150, 55), 0);

    const auto listed =
        editor_e2e::run_vallimo(dir, "key Space\nkey Esc\ntype radat.lst\nkey Enter\n", {"#"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_EQ(e2e::read_file_text(dir / "radat.lst"), "KIERROS\r\n");

    game_e2e::write_game_files(dir);
    const auto played = game_e2e::run_kuoppa(dir, {"radat.lst"},
                                             "type 1\nkey Enter\n+0.3 key Space\n"
                                             "+0.5 shot course.png\nkey Enter\n"
                                             "+3 shot standings.txt\nkey Enter\n"
                                             "+1 type Suunnittelija\nkey Enter\n");
    EXPECT_EQ(played.status, 0) << played.err;

    // The game shows the course as drawn (the ball at (79, 54) aside; row 349 is the game's
    // separator line).
    const auto course = editor_e2e::shot(dir, "course.png");
    int differences = 0;
    for (int y = 0; y < 349; ++y)
        for (int x = 0; x < 640; ++x)
            if (course.at(x, y) != picture.at(x, y) &&
                !(std::abs(x - 79) <= 2 && std::abs(y - 54) <= 2))
                ++differences;
    // The editor's shot holds its cursor marks at the parked cursor.
    EXPECT_LE(differences, 5);

    // One hole, one stroke: the ball dropped with the first strike.
    const std::string statistics = e2e::read_file_text(dir / "tilasto.dat");
    EXPECT_NE(statistics.find("Suunnittelija       Reiki\x84:  1  Ly\x94ntej\x84:  1 "),
              std::string::npos)
        << statistics;
}

}  // namespace
