// The shipped courses, the course checker and the launcher: every course of the distribution is
// safe and can be holed within its par, and none of the second nine in one stroke; a whole round
// of all eighteen courses played from a copy of the distribution with the strokes the checker
// found; the checker's verdicts on small courses
// drawn here; and the launcher's directory of the user's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "course/course_image.h"
#include "e2e_support.h"
#include "screen/surface.h"

namespace fs = std::filesystem;
using kuoppala::LineShape;
using kuoppala::Screen;

namespace {

using e2e::dist_dir;
const std::string& checker = e2e::checker_binary;

struct Stroke {
    int angle = 0;
    int power = 0;
};

// One course's part of a checker report.
struct Verdict {
    bool safe = false;
    bool passes = false;
    int fewest = 0;
    std::vector<Stroke> best;  // the strokes of the hole found with the fewest
    std::string text;
};

// The whole number that starts at `at` in `text` (0 when there is none).
int number_at(const std::string& text, std::size_t at) {
    int value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10 + (text[at] - '0');
    return value;
}

// The strokes "suunta A°, voima P" of a report line, in order.
std::vector<Stroke> parse_strokes(const std::string& text) {
    std::vector<Stroke> strokes;
    const std::string direction = "suunta ", power = "°, voima ";
    for (std::size_t at = text.find(direction); at != std::string::npos;
         at = text.find(direction, at + 1)) {
        const std::size_t p = text.find(power, at);
        if (p == std::string::npos) break;
        strokes.push_back(
            {number_at(text, at + direction.size()), number_at(text, p + power.size())});
    }
    return strokes;
}

std::map<std::string, Verdict> parse_report(const std::string& report) {
    std::map<std::string, Verdict> verdicts;
    Verdict* current = nullptr;
    const std::string hole = "  Reikä (",
                      found = "): ", passes = "  Tulos:   KELPAA, vähiten lyöntejä ";
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Rata ", 0) == 0) current = &verdicts[line.substr(5)];
        if (!current) continue;
        current->text += line + "\n";
        if (line.rfind("  Reunat:  turvallinen", 0) == 0) current->safe = true;
        if (line.rfind(hole, 0) == 0 && line.find(found) != std::string::npos) {
            const std::vector<Stroke> strokes = parse_strokes(line);
            if (!strokes.empty() &&
                (current->best.empty() || strokes.size() < current->best.size()))
                current->best = strokes;
        }
        if (line.rfind(passes, 0) == 0) {
            current->passes = true;
            current->fewest = number_at(line, passes.size());
        }
    }
    return verdicts;
}

// The courses in playing order, as a shipped list gives them: radat.dat the first nine (the
// default round), toinen.dat the second nine, kaikki.dat all eighteen.
std::vector<std::string> shipped_courses(const std::string& list) {
    std::vector<std::string> names;
    for (std::string line :
         e2e::split_lines(e2e::read_file_text(fs::path(PROJECT_SOURCE_DIR) / "data" / list))) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

// The par written in the header of a course's script ("# Par: 3").
int par_of(const std::string& name) {
    const std::string script =
        e2e::read_file_text(fs::path(PROJECT_SOURCE_DIR) / "data" / "courses" / (name + ".txt"));
    const std::size_t at = script.find("# Par: ");
    return at == std::string::npos ? 0 : number_at(script, at + 7);
}

e2e::RunResult run_checker(const fs::path& directory, const std::vector<std::string>& args) {
    return e2e::run_program(checker, args, "", directory);
}

// Checks the courses of one list: each safe, holed within its par and in no fewer than
// `fewest_at_least` strokes; and the whole report is the one kept beside this test, word for
// word (the search's every count, its ways and its water), so that a faster search gives the
// same answers.
void check_courses(const std::string& list, int fewest_at_least) {
    const std::vector<std::string> names = shipped_courses(list);
    ASSERT_EQ(names.size(), 9u);
    const e2e::RunResult run = run_checker(dist_dir, names);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string kept = list.substr(0, list.find('.')) + ".txt";
    EXPECT_EQ(run.out,
              e2e::read_file_text(fs::path(TEST_SOURCE_DIR) / "e2e" / "checker_reports" / kept));
    const std::map<std::string, Verdict> verdicts = parse_report(run.out);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(verdicts.count(name)) << run.out;
        const Verdict& v = verdicts.at(name);
        EXPECT_TRUE(v.safe) << v.text;
        EXPECT_TRUE(v.passes) << v.text;
        const int par = par_of(name);
        EXPECT_GE(par, 1) << "no par in the course's script";
        EXPECT_GE(v.fewest, fewest_at_least) << v.text;
        EXPECT_LE(v.fewest, par) << v.text;
        EXPECT_EQ(int(v.best.size()), v.fewest) << v.text;
        EXPECT_EQ(v.text.find("yksikään lyönti ei löydä"), std::string::npos) << v.text;
    }
}

// One test per nine, so that the two searches can run side by side.
TEST(ShippedCourses, the_first_nine_are_safe_and_holed_within_their_par) {
    check_courses("radat.dat", 1);
}

TEST(ShippedCourses, the_second_nine_are_safe_and_none_is_holed_in_one) {
    check_courses("toinen.dat", 2);
}

TEST(ShippedCourses, the_lists_of_both_rounds_and_of_all_eighteen) {
    const std::vector<std::string> first = shipped_courses("radat.dat"),
                                   second = shipped_courses("toinen.dat"),
                                   all = shipped_courses("kaikki.dat");
    std::vector<std::string> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(all, both);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 18u);
    for (const char* list : {"radat.dat", "toinen.dat", "kaikki.dat"}) {
        SCOPED_TRACE(list);
        // Text files of the programs: every line ends in CR LF; the names fit the list editor.
        const std::string text = e2e::read_file_text(dist_dir / list);
        EXPECT_EQ(text, e2e::read_file_text(fs::path(PROJECT_SOURCE_DIR) / "data" / list));
        std::size_t lines = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 1), ++lines)
            EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << at;
        EXPECT_EQ(lines, list == std::string("kaikki.dat") ? 18u : 9u);
    }
    for (const std::string& name : all) {
        EXPECT_LE(name.size(), 8u) << name;
        EXPECT_TRUE(fs::exists(dist_dir / (name + ".kv2")) &&
                    fs::exists(dist_dir / (name + ".kv1")))
            << name;
    }
}

// Key lines that turn the aim from (angle, power) to the stroke's and strike.
std::string aim_and_strike(int& angle, int& power, const Stroke& stroke) {
    std::string lines;
    const int up = ((stroke.angle - angle) % 360 + 360) % 360 / 5;  // presses of "a", +5 each
    if (up > 0 && up <= 36) lines += "key a *" + std::to_string(up) + "\n";
    if (up > 36) lines += "key q *" + std::to_string(72 - up) + "\n";
    if (stroke.power > power) lines += "key w *" + std::to_string(stroke.power - power) + "\n";
    if (stroke.power < power) lines += "key s *" + std::to_string(power - stroke.power) + "\n";
    angle = stroke.angle;
    power = stroke.power;
    return lines + "key Enter\n";
}

TEST(ShippedCourses, a_whole_round_of_eighteen_from_the_distribution_ends_with_the_statistics) {
    // The checker's ways of holing each course; a search that stops once the holes are found
    // finds the same ones as the full check.
    const std::vector<std::string> names = shipped_courses("kaikki.dat");
    ASSERT_EQ(names.size(), 18u);
    std::vector<std::string> args = {"--syvyys", "1"};
    args.insert(args.end(), names.begin(), names.end());
    const e2e::RunResult check = run_checker(dist_dir, args);
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    const std::map<std::string, Verdict> verdicts = parse_report(check.out);
    e2e::TempDir dir;
    fs::copy(dist_dir, dir.path, fs::copy_options::recursive);
    ASSERT_FALSE(fs::exists(dir / "tilasto.dat"));

    // One player plays the eighteen holes of kaikki.dat with the strokes the checker found; a
    // full-power roll takes four seconds, the holed ball's tune and pause three, then the
    // standings want Enter.
    std::string script = "type 1\nkey Enter\n+0.5 key Space\n";
    int total = 0;
    for (const std::string& name : names) {
        const Verdict& v = verdicts.at(name);
        ASSERT_FALSE(v.best.empty()) << name;
        script += "# " + name + "\n+1 shot " + name + ".txt\n";
        int angle = 0, power = 5;
        for (std::size_t i = 0; i < v.best.size(); ++i) {
            script += aim_and_strike(angle, power, v.best[i]);
            script += i + 1 < v.best.size() ? "+5 wait 0\n"
                                            : "+8 shot standings-" + name + ".txt\nkey Enter\n";
        }
        total += int(v.best.size());
    }
    script += "+1 type Pelaaja\nkey Enter\n+2 key Space\n";
    const e2e::RunResult game =
        e2e::run_program((dir / "kuoppa").string(), {"kaikki.dat"}, script, dir.path,
                         {{"KUOPPALA_CLOCK", "2024-06-01 12:00:00"}});
    ASSERT_EQ(game.status, 0) << game.out << game.err;

    // Each hole showed its name in the panel and, once holed, the standings with the strokes
    // of the holes so far.
    int so_far = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string panel = e2e::read_file_text(dir / (name + ".txt"));
        EXPECT_NE(panel.find(name), std::string::npos) << panel;
        so_far += int(verdicts.at(name).best.size());
        const std::string standings = e2e::read_file_text(dir / ("standings-" + name + ".txt"));
        EXPECT_NE(standings.find("Tilanne :\nPelaaja 1  -  " + std::to_string(so_far) + " lyöntiä"),
                  std::string::npos)
            << standings;
    }

    // One statistics record: date and time of the clock, the name, 18 holes and the strokes.
    const std::string stats = e2e::read_file_text(dir / "tilasto.dat");
    const std::string strokes = "  " + std::to_string(total);
    const std::string tail = " * Pelaaja       Reiki\x84:  18  Ly\x94ntej\x84:" + strokes + " \r\n";
    EXPECT_EQ(stats.rfind("06-01-2024 * 12:", 0), 0u) << stats;
    EXPECT_EQ(stats.size(), 21 + tail.size()) << stats;
    EXPECT_EQ(stats.substr(21), tail) << stats;
    // The statistics are shown at the end and left on the character screen.
    EXPECT_NE(game.out.find("* Pelaaja       Reikiä:  18  Lyöntejä:" + strokes + "\n"),
              std::string::npos)
        << game.out;
}

// Green ground inside a box of walls 10 pixels thick, from (20, 20) to (619, 329), and `outside`
// round it.
void draw_walled_green(Screen& screen, int outside) {
    kuoppala::draw_line(screen, 0, 0, 639, 348, outside, LineShape::filled_box);
    kuoppala::draw_line(screen, 30, 30, 609, 319, 2, LineShape::filled_box);
    kuoppala::draw_line(screen, 20, 20, 619, 29, 7, LineShape::filled_box);
    kuoppala::draw_line(screen, 20, 320, 619, 329, 7, LineShape::filled_box);
    kuoppala::draw_line(screen, 20, 20, 29, 329, 7, LineShape::filled_box);
    kuoppala::draw_line(screen, 610, 20, 619, 329, 7, LineShape::filled_box);
}

void draw_hole(Screen& screen, int x, int y) {
    kuoppala::draw_circle(screen, x, y, 6, 0);
    kuoppala::flood_fill(screen, x, y, 0, 0);
}

// The game's pictures and start-up data, from the distribution.
void copy_game_files(const e2e::TempDir& dir) {
    for (const char* name : {"kuva.001", "kuva.002", "kuva.003", "kuva.004", "kuoppa.dat"})
        fs::copy_file(dist_dir / name, dir / name);
}

TEST(CourseChecker, a_gap_in_the_wall_is_unsafe_and_its_stroke_fails_the_game) {
    e2e::TempDir dir;
    e2e::write_course(dir.path, "AUKKO", [](Screen& screen) {
        draw_walled_green(screen, 2);
        kuoppala::draw_line(screen, 610, 40, 619, 70, 2, LineShape::filled_box);  // the gap
        draw_hole(screen, 300, 250);
    });
    // The escape is found among the first strokes; no need to search deeper than the hole.
    const e2e::RunResult check = run_checker(dir.path, {"--syvyys", "1", "AUKKO"});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.out.find("Reunat:  VAARALLINEN"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("pallo karkaa oikeasta reunasta"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Tulos:   EI KELPAA, pallo voi karata radalta\n"), std::string::npos)
        << check.out;

    // The example the report gives, played in the game, ends on the error screen.
    const std::size_t example = check.out.find("esimerkiksi ");
    ASSERT_NE(example, std::string::npos) << check.out;
    const std::vector<Stroke> strokes =
        parse_strokes(check.out.substr(example, check.out.find('\n', example) - example));
    ASSERT_FALSE(strokes.empty());
    copy_game_files(dir);
    std::string script = "type 1\nkey Enter\n+0.5 key Space\n";
    int angle = 0, power = 5;
    for (const Stroke& stroke : strokes) script += "+1 " + aim_and_strike(angle, power, stroke);
    script += "+6 shot error.txt\nkey x\n";
    const e2e::RunResult game = e2e::run_program(KUOPPA_BINARY, {"*AUKKO"}, script, dir.path);
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_NE(e2e::read_file_text(dir / "error.txt").find("Error no: 5"), std::string::npos)
        << e2e::read_file_text(dir / "error.txt");
}

TEST(CourseChecker, a_hole_walled_off_from_the_start_cannot_be_holed) {
    e2e::TempDir dir;
    // The hole lies on an island in a pond that no ball can cross; the course stands in a lake.
    e2e::write_course(dir.path, "UMPI", [](Screen& screen) {
        draw_walled_green(screen, 9);
        kuoppala::draw_line(screen, 400, 150, 560, 300, 9, LineShape::filled_box);
        kuoppala::draw_line(screen, 415, 165, 545, 285, 3, LineShape::filled_box);
        draw_hole(screen, 480, 225);
        kuoppala::draw_line(screen, 150, 40, 200, 70, 9, LineShape::filled_box);  // a pond
    });
    // A narrow search is enough here: it still runs to the tenth stroke looking for the hole.
    const e2e::RunResult check = run_checker(dir.path, {"--leveys", "8", "UMPI"});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.out.find("Reunat:  turvallinen"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("10 lyöntiin asti"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("Reikä (480, 225): yksikään lyönti ei löydä tätä reikää"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("Vesi (150-200, 40-70): aloituspaikalta "), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("Tulos:   EI KELPAA, palloa ei saa reikään\n"), std::string::npos)
        << check.out;
}

TEST(CourseChecker, the_picture_of_a_shipped_course_shows_its_best_way_and_its_water) {
    // KUJA: two strokes round a wall to the hole at (560, 285), a pond the first strokes reach.
    e2e::TempDir dir;
    const fs::path picture_file = dir / "kuja.png";
    const e2e::RunResult check =
        run_checker(dist_dir, {"--syvyys", "1", "--kuva", picture_file.string(), "KUJA"});
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    const e2e::PngIndices picture = e2e::read_png_indices(picture_file);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 480);
    auto course = std::make_unique<Screen>();
    kuoppala::set_mode(*course, 12);
    {
        auto upper = std::make_unique<kuoppala::CourseBuffer>();
        auto lower = std::make_unique<kuoppala::CourseBuffer>();
        kuoppala::load_course_files((dist_dir / "KUJA").string(), *upper, *lower);
        kuoppala::put_course(*course, *upper, *lower, kuoppala::PutAction::exclusive_or);
    }
    auto ground = [&](int x, int y) { return kuoppala::pixel_at(*course, x, y); };
    // The tracks are what the picture adds to the course in the first two strokes' colours
    // (yellow, light red); the water's marks are red.
    const int first = 14, second = 12, mark = 4;
    int track_pixels = 0, marks = 0;
    bool starts_at_the_start = false, ends_in_the_hole = false;
    for (int y = 0; y < 349; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int colour = picture.at(x, y);
            if (colour == ground(x, y)) continue;
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            if (colour == first || colour == second) {
                ++track_pixels;
                EXPECT_NE(ground(x, y), 7);  // never on a wall
                // Nor in water, but on its very edge, where a ball rolls past unharmed.
                if (ground(x, y) == 9) {
                    bool at_edge = false;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) at_edge |= ground(x + dx, y + dy) != 9;
                    EXPECT_TRUE(at_edge);
                }
                if (colour == first && std::abs(x - 79) <= 1 && std::abs(y - 54) <= 1)
                    starts_at_the_start = true;
                if (colour == second && ground(x, y) == 0 && std::abs(x - 560) < 8 &&
                    std::abs(y - 285) < 8)
                    ends_in_the_hole = true;
            }
            if (colour == mark) {
                ++marks;
                bool by_water = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) by_water |= ground(x + dx, y + dy) == 9;
                EXPECT_TRUE(by_water);
            }
        }
    }
    EXPECT_GT(track_pixels, 600);  // two long strokes, two pixels wide
    EXPECT_TRUE(starts_at_the_start);
    EXPECT_TRUE(ends_in_the_hole);
    EXPECT_GT(marks, 100);  // 109 strokes from the start end in the pond
    // Below the course the strokes are written out in their colours.
    int legend = 0;
    for (int y = 376; y < 392; ++y)
        for (int x = 0; x < 320; ++x) legend += picture.at(x, y) == first;
    EXPECT_GT(legend, 100);

    // One picture is of one course.
    const e2e::RunResult two =
        run_checker(dist_dir, {"--kuva", picture_file.string(), "KUJA", "SUORA"});
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("--kuva"), std::string::npos) << two.err;
}

TEST(CourseChecker, command_line) {
    e2e::TempDir dir;
    e2e::write_course(dir.path, "HELPPO", [](Screen& screen) {
        draw_walled_green(screen, 9);
        draw_hole(screen, 200, 54);
    });
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // a part of standard output, or of standard error for status 2
    };
    const Case cases[] = {
        {{}, 2, "anna tarkistettavan radan nimi"},
        {{"--help"}, 0, "Käyttö: tarkistin"},
        {{"-x", "HELPPO"}, 2, "tuntematon valitsin -x"},
        {{"-j", "0", "HELPPO"}, 2, "-j tarvitsee luvun"},
        {{"--syvyys", "11", "HELPPO"}, 2, "--syvyys tarvitsee luvun 1-10"},
        {{"PUUTTUU"}, 2, "rataa PUUTTUU ei voi lukea: File not found"},
        // The name is matched without regard to case, and an extension typed with it is dropped.
        {{"--syvyys", "1", "helppo.KV2"}, 0, "Tulos:   KELPAA, vähiten lyöntejä 1\n"},
    };
    for (const Case& c : cases) {
        const e2e::RunResult r = run_checker(dir.path, c.args);
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        const std::string& text = c.status == 2 ? r.err : r.out;
        EXPECT_NE(text.find(c.out), std::string::npos) << text;
    }
}

// An installation laid out as `cmake --install` lays it out: the launcher and the programs in
// bin/, the shipped data in share/games/kuoppala/.
struct Installation {
    Installation() {
        fs::create_directories(root / "bin");
        fs::create_directories(root / "share" / "games" / "kuoppala");
        fs::create_directories(home);
        fs::copy_file(fs::path(PROJECT_BINARY_DIR) / "launcher" / "kuoppala",
                      root / "bin" / "kuoppala");
        fs::permissions(root / "bin" / "kuoppala", fs::perms::owner_all);
        for (const char* program : {"kuoppa", "vallimo", "tarkistin"})
            fs::create_symlink(dist_dir / program, root / "bin" / program);
        for (const auto& entry : fs::directory_iterator(dist_dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "kuoppa" && name != "vallimo" && name != "tarkistin")
                fs::copy_file(entry.path(), root / "share" / "games" / "kuoppala" / name);
        }
    }
    e2e::RunResult run(const std::vector<std::string>& args, const std::string& script) {
        return e2e::run_program((root / "bin" / "kuoppala").string(), args, script, dir.path,
                                {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}});
    }
    e2e::TempDir dir;
    fs::path root = dir / "usr";
    fs::path home = dir / "home";
    fs::path own = home / ".local" / "share" / "kuoppala";
};

TEST(Launcher, gives_each_user_a_directory_of_their_own_and_keeps_it) {
    Installation installed;
    const std::string first_hole = "type 1\nkey Enter\n+0.3 key Space\n+0.5 shot hole.txt\n";

    // The first start copies the shipped data in and plays the shipped list there.
    e2e::RunResult run = installed.run({}, first_hole);
    EXPECT_EQ(run.status, 3) << run.err;
    for (const char* name : {"kuoppa.dat", "radat.dat", "kuva.004", "SUORA.kv2", "SOKKELO.kv1"})
        EXPECT_TRUE(fs::exists(installed.own / name)) << name;
    EXPECT_NE(e2e::read_file_text(installed.own / "hole.txt").find("SUORA"), std::string::npos);

    // Later starts keep what the user has, and bring back only what is missing.
    e2e::write_file_bytes(installed.own / "tilasto.dat", "oma tilasto\r\n");
    e2e::write_file_bytes(installed.own / "radat.dat", "VINO\r\n");
    fs::remove(installed.own / "SUORA.kv1");
    run = installed.run({}, first_hole);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(e2e::read_file_text(installed.own / "tilasto.dat"), "oma tilasto\r\n");
    EXPECT_EQ(e2e::read_file_text(installed.own / "radat.dat"), "VINO\r\n");
    EXPECT_TRUE(fs::exists(installed.own / "SUORA.kv1"));
    EXPECT_NE(e2e::read_file_text(installed.own / "hole.txt").find("VINO"), std::string::npos);

    // Both rounds are offered: a list named on the command line is played from the same
    // directory, the second nine from PORTTI on, all eighteen from SUORA on.
    for (const auto& [list, first] :
         {std::pair{"toinen.dat", "PORTTI"}, std::pair{"kaikki.dat", "SUORA"}}) {
        run = installed.run({list}, first_hole);
        EXPECT_EQ(run.status, 3) << run.err;
        const std::string panel = e2e::read_file_text(installed.own / "hole.txt");
        EXPECT_NE(panel.find(first), std::string::npos) << list << "\n" << panel;
    }

    // The editor and the checker work in the same directory; arguments pass through.
    run = installed.run({"--editori"}, "shot editor.txt\n");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(fs::exists(installed.own / "editor.txt"));
    run = installed.run({"--tarkistin", "--syvyys", "1", "SUORA"}, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Rata SUORA"), std::string::npos) << run.out;
    run = installed.run({"--hakemisto"}, "");
    EXPECT_EQ(run.out, installed.own.string() + "\n");
}

}  // namespace
