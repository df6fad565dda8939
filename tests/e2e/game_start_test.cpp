// kuoppa's start: help, clearing the statistics, a random draw, and failures shown on the
// error screen.
#include <gtest/gtest.h>

#include <set>

#include "e2e_support.h"
#include "game_e2e_support.h"

using namespace game_e2e;
namespace fs = std::filesystem;

namespace {

// UTF-8, for text compared with standard output; the statistics file holds the single byte \x84
// for the same letter.
const std::string a_uml = "\xc3\xa4";

// The help screen as standard output shows it (UTF-8, the last empty line trimmed).
std::string help_text() {
    const char* const lines[] = {
        "",
        "        -=> Kuoppala v1.12 <=-",
        "",
        "KUOPPA <Toiminto>",
        "",
        "Toiminnot :             Mit\xc3\xa4 tapahtuu :",
        "----------------------  --------------------------------------------------",
        " ?                      -> Tulostaa t\xc3\xa4m\xc3\xa4n ruudun",
        " <Tiedostonimi>         -> k\xc3\xa4ynnist\xc3\xa4\xc3\xa4 Kuoppalan ja "
        "k\xc3\xa4ytt\xc3\xa4\xc3\xa4",
        "                        ratalistana ko. <Tiedosto>:a",
        " *<Tiedostonimi>        -> k\xc3\xa4ynnist\xc3\xa4\xc3\xa4 Kuoppalan ja "
        "k\xc3\xa4ytt\xc3\xa4\xc3\xa4",
        "                        pelk\xc3\xa4st\xc3\xa4\xc3\xa4n <Tiedosto>-rataa",
        " <Numero>               -> k\xc3\xa4ynnist\xc3\xa4\xc3\xa4 Kuoppalan ja arpoo",
        "                        RADAT.DAT:sta <Numero>:n verran ratoja",
        " <Numero> <Tiedosto>    -> k\xc3\xa4ynnist\xc3\xa4\xc3\xa4 Kuoppalan ja arpoo",
        "                        <Tiedostosta>:sta <Numero>:n verran ratoja",
        " POISTILASTO            -> Tyhjent\xc3\xa4\xc3\xa4 tilaston",
        "",
        "",
        "                                                       - JV",
    };
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

// One record with the file's single-byte letters. It must differ from the replacement record, or a
// kept file and a cleared one would look alike.
const std::string old_statistics =
    "12-24-1999 * 18:05:33 * Voittaja       Reiki\x84:  18  "
    "Ly\x94ntej\x84:  54 \r\n";

}  // namespace

// The arguments cover a lone question mark and a leading dash with or without text. -POISTILASTO
// shows that the dash wins over the clearing command.
TEST(GameStart, help_for_a_question_mark_or_a_leading_dash) {
    for (const char* argument : {"?", "-x", "-", "-POISTILASTO"}) {
        e2e::TempDir dir;  // no kuoppa.dat, no list: help reads no file
        const e2e::RunResult run = run_kuoppa(dir, {argument}, "");
        EXPECT_EQ(run.status, 0) << argument << run.err;
        EXPECT_EQ(run.out, help_text()) << argument;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().filename(), "sound.log") << argument << ": a file written";
    }
}

// The argument in small letters and the file name in capitals check that both are matched without
// regard to case.
TEST(GameStart, poistilasto_clears_the_statistics_on_k) {
    for (const char* key : {"k", "K"}) {
        e2e::TempDir dir;
        e2e::write_file_bytes(dir / "TILASTO.DAT", old_statistics);
        const e2e::RunResult run = run_kuoppa(dir, {"poistilasto"}, std::string("key ") + key);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "Tyhjennet" + a_uml + a_uml +
                               "nk\xc3\xb6 tilasto? (K/E)\n"
                               "Tilasto.dat tyhjennetty!!!\n");
        EXPECT_EQ(e2e::read_file_text(dir / "TILASTO.DAT"),
                  "30-05-2028 * 12:34:56 * Tauno Tuppurain       Reiki\x84:  50  "
                  "Ly\x94ntej\x84:  50\r\n")
            << "the existing file, found without regard to case, is replaced";
        // Holds only on a file system that tells case apart: there a second file in small letters
        // would mean the program created one instead of replacing TILASTO.DAT.
        EXPECT_FALSE(fs::exists(dir / "tilasto.dat"));
    }
}

// Enter and Up check that keys other than letters also count as a refusal. The question is still
// printed, but the record must stay byte for byte.
TEST(GameStart, poistilasto_leaves_the_statistics_on_another_key) {
    for (const char* key : {"e", "Enter", "Up"}) {
        e2e::TempDir dir;
        e2e::write_file_bytes(dir / "tilasto.dat", old_statistics);
        const e2e::RunResult run = run_kuoppa(dir, {"POISTILASTO"}, std::string("key ") + key);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "Tyhjennet" + a_uml + a_uml + "nk\xc3\xb6 tilasto? (K/E)\n");
        EXPECT_EQ(e2e::read_file_text(dir / "tilasto.dat"), old_statistics);
    }
}

// The draw is random, so no particular course is expected: the test checks what any draw must
// satisfy, then compares the screen with the list the run wrote.
TEST(GameStart, a_number_draws_courses_into_randomra_ta_and_plays_them) {
    e2e::TempDir dir;
    write_game_files(dir);
    for (const char* name : {"A1", "A2", "A3"}) write_hole_course(dir, name, 300);
    // The empty line must not be drawn as a name, and the argument pool.lst must find this file
    // despite its capitals.
    e2e::write_file_bytes(dir / "POOL.LST", "A1\r\n\r\nA2\r\nA3\r\n");
    // Four old lines against two drawn ones: any leftover of the earlier list would show in the
    // count below.
    e2e::write_file_bytes(dir / "randomra.ta", "OLD\r\nOLD\r\nOLD\r\nOLD\r\n");
    const e2e::RunResult run = run_kuoppa(
        dir, {"2", "pool.lst"}, "type 1\nkey Enter\nkey Space\n+0.5 shot aim.txt\nkey Esc\n");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> drawn =
        e2e::split_lines(e2e::read_file_text(dir / "randomra.ta"));
    ASSERT_EQ(drawn.size(), 2u);
    std::set<std::string> names;
    for (std::string line : drawn) {
        // split_lines leaves the carriage return of each CR LF ending in place, so it must be
        // removed before names are compared.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        names.insert(line);
        EXPECT_TRUE(line == "A1" || line == "A2" || line == "A3") << line;
    }
    // A set drops repeats, so two names from two lines prove that no course was drawn twice.
    EXPECT_EQ(names.size(), 2u);
    // The first hole is the first course drawn, of two.
    const std::vector<std::string> rows = e2e::split_lines(e2e::read_file_text(dir / "aim.txt"));
    std::string first = drawn[0];
    first.pop_back();
    EXPECT_EQ(rows[23].substr(40), first);
    EXPECT_EQ(rows[24].substr(40), " 1 / 2");
}

TEST(GameStart, failures_show_the_error_screen_with_their_number) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // An empty string differs from nullptr: it leaves an empty file, which gives error 62,
        // where a missing file gives 53.
        const char* kuoppa_dat;  // nullptr: none
        const char* list;        // written as "L.LST" and "radat.dat"; nullptr: none
        const char* number;
        const char* script;
    };
    // Must outlive `cases`, which keeps only the pointer from c_str(), and must not change once
    // the table is built.
    std::string many;
    for (int i = 1; i <= 101; ++i) many += "A1\r\n";
    // The key comes after both shots because it dismisses the error screen.
    const char* const at_start = "+0.5 shot error.png\nshot error.txt\nkey Up\n";
    // 1E+99 and 1E+39 exceed the largest float, about 3.4E+38, and give error 6, while 0.5 and
    // 1E-50 are accepted as counts but draw no course, so the run fails with 62 on the empty
    // randomra.ta.
    const Case cases[] = {
        {"kuoppa.dat missing", {"L.LST"}, nullptr, "A1\r\n", "53", at_start},
        {"kuoppa.dat empty", {"L.LST"}, "", "A1\r\n", "62", at_start},
        {"kuoppa.dat too large for a float", {"L.LST"}, "1E+99\r\n", "A1\r\n", "6", at_start},
        {"list missing", {"NONE.LST"}, "10\r\n", "A1\r\n", "53", at_start},
        {"no radat.dat", {}, "10\r\n", nullptr, "53", at_start},
        // A name with wildcards names no file that could be opened.
        {"?? is a list name, not one that can exist", {"??"}, "10\r\n", "A1\r\n", "64", at_start},
        {"POISTILASTO with a trailing blank is a list name",
         {"POISTILASTO "},
         "10\r\n",
         "A1\r\n",
         "53",
         at_start},
        {"list empty", {"L.LST"}, "10\r\n", "", "62", at_start},
        {"101 names", {}, "10\r\n", many.c_str(), "9", at_start},
        {"no count: randomra.ta empty", {"0.5"}, "10\r\n", "A1\r\n", "62", at_start},
        {"a count too small for a float still draws",
         {"1E-50"},
         "10\r\n",
         "A1\r\n",
         "62",
         at_start},
        {"a count too large for a float", {"1E+39", "L.LST"}, "10\r\n", "A1\r\n", "6", at_start},
        {"directory missing", {"NODIR\\L.LST"}, "10\r\n", "A1\r\n", "76", at_start},
        {"a course without its lower half",
         {"*HALF"},
         "10\r\n",
         "A1\r\n",
         "53",
         "type 1\nkey Enter\nkey Space\n+0.5 shot error.png\nshot error.txt\nkey Up\n"},
    };
    for (const Case& c : cases) {
        e2e::TempDir dir;
        write_game_files(dir);
        write_hole_course(dir, "HALF", 300);
        fs::remove(dir / "HALF.kv1");
        if (c.kuoppa_dat) {
            e2e::write_file_bytes(dir / "kuoppa.dat", c.kuoppa_dat);
        } else {
            fs::remove(dir / "kuoppa.dat");
        }
        if (c.list) {
            // The same content under both names serves the cases that name L.LST and those that
            // fall back to radat.dat.
            e2e::write_file_bytes(dir / "L.LST", c.list);
            e2e::write_file_bytes(dir / "radat.dat", c.list);
        }
        const e2e::RunResult run = run_kuoppa(dir, c.args, c.script);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.out, "- Hehhee...\n") << c.name;
        const std::vector<std::string> rows =
            e2e::split_lines(e2e::read_file_text(dir / "error.txt"));
        // Stops the whole test, later cases included, because the rows below are read by index.
        ASSERT_EQ(rows.size(), 25u) << c.name;
        EXPECT_EQ(rows[7], std::string(34, ' ') + " Kuoppala") << c.name;
        EXPECT_EQ(rows[10],
                  std::string(16, ' ') + "Program did something wrong??? Closing program...");
        EXPECT_EQ(rows[11], std::string(18, ' ') + "Think what you did before it stopped working.");
        EXPECT_EQ(rows[12],
                  std::string(14, ' ') + "Did you do something weird? If you did try fixing it");
        EXPECT_EQ(rows[13], std::string(32, ' ') + "and start again...");
        EXPECT_EQ(rows[15], std::string(32, ' ') + "Press any key...");
        EXPECT_EQ(rows[17], std::string(34, ' ') + "Error no: " + c.number) << c.name;
        // Blue everywhere, the title in blue on light grey, the text in bright white.
        const e2e::PngIndices screen = e2e::read_png_indices(dir / "error.png");
        ASSERT_EQ(screen.width, 640);
        ASSERT_EQ(screen.height, 400);
        EXPECT_EQ(screen.at(5, 5), 1);
        EXPECT_EQ(screen.at(639, 399), 1);
        // Cells are 8 by 16 pixels, so 640 by 400 gives 80 columns and 25 rows. Column 34 of row 7
        // is the blank before the title, and one pixel inside it is (273, 113).
        EXPECT_EQ(screen.at(34 * 8 + 1, 7 * 16 + 1), 7) << "the title's blank on grey";
        // Comparing whole sets catches a stray colour as well as a missing one. The title's eight
        // letters fill columns 35 to 42 of row 7; the text sample takes columns 16 to 29 of row
        // 10.
        std::set<int> title_colours, text_colours;
        for (int y = 7 * 16; y < 8 * 16; ++y)
            for (int x = 35 * 8; x < 43 * 8; ++x) title_colours.insert(screen.at(x, y));
        for (int y = 10 * 16; y < 11 * 16; ++y)
            for (int x = 16 * 8; x < 30 * 8; ++x) text_colours.insert(screen.at(x, y));
        EXPECT_EQ(title_colours, (std::set<int>{1, 7}));
        EXPECT_EQ(text_colours, (std::set<int>{1, 15}));
    }
}
