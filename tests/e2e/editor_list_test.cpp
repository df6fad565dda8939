// The course-list editor ("vallimo #DIR") through the real binary: ticking course files and
// writing the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "e2e/editor_scripts/editor_e2e.h"

namespace fs = std::filesystem;

namespace {

using editor_e2e::run_vallimo;

void write_courses(const fs::path& directory, const std::vector<std::string>& names) {
    fs::create_directories(directory);
    for (const std::string& name : names)
        e2e::write_course(directory, name, [](kuoppala::Screen&) {});
}

// Script text that ends the editor by saving: Esc brings up the name prompt, then the name is
// typed and confirmed. It goes last in a script, after the ticking keys.
std::string save_as(const std::string& name) {
    return "key Esc\ntype " + name + "\nkey Enter\n";
}

// Call this after the run has ended; it checks that neither of these two working files is left in
// the directory.
void expect_no_temporary_files(const e2e::TempDir& dir) {
    EXPECT_FALSE(fs::exists(dir / "#temppi#.dir"));
    EXPECT_FALSE(fs::exists(dir / "#tempp2#.dir"));
}

// The courses are created out of order, so the sorted result cannot come from creation order.
// Space ticks the first entry, Down twice skips RATA2, and the second Space ticks RATA3.
TEST(EditorList, ticked_courses_are_written_in_listing_order) {
    e2e::TempDir dir;
    write_courses(dir.path, {"rata2", "rata1", "rata3"});
    e2e::write_file_bytes(dir / "muuta.txt", "ei rata\r\n");
    const auto result =
        run_vallimo(dir,
                    "shot list.txt\nkey Space\nkey Down *2\nkey Space\nshot ticked.png\n" +
                        save_as("lista.dat"),
                    {"#"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(e2e::read_file_text(dir / "lista.dat"), "RATA1\r\nRATA3\r\n");
    expect_no_temporary_files(dir);

    const auto rows = editor_e2e::text_rows(dir, "list.txt");
    // Stops the test before the fixed indexes below, up to rows[22], could run past the end.
    ASSERT_GE(rows.size(), 23u);
    EXPECT_EQ(rows[0], "RatalistaEditori  *  Hakemisto");
    EXPECT_EQ(rows[1], "RATA1");
    EXPECT_EQ(rows[2], "RATA2");
    EXPECT_EQ(rows[3], "RATA3");
    // The row after the third course is blank: each file pair gives one entry, and muuta.txt gives
    // none.
    EXPECT_EQ(rows[4], "");
    EXPECT_EQ(rows[21], "[Space] - Valitse/poista  [K] - Valitse kaikki  [L] - Poista kaikki");
    EXPECT_EQ(rows[22], "[Nuolinäpp.] - Siirry  [Esc] - Talleta  [!] - Hylkää lista");

    // Ticked entries in yellow, the cursor entry on blue: the character screen's picture
    // draws cell (row r, column c) at pixels 8(c-1).., 16(r-1)...
    const auto picture = editor_e2e::shot(dir, "ticked.png");
    // Collects the colours in the first 40 pixels of a character row, which is five characters,
    // the length of "RATA1". Rows count from 1 here but from 0 in the text shot, so rows[1] is row
    // 2, at y = 16 to 31.
    auto cell_colours = [&](int row) {
        std::set<int> colours;
        for (int y = 16 * (row - 1); y < 16 * row; ++y)
            for (int x = 0; x < 40; ++x) colours.insert(picture.at(x, y));
        return colours;
    };
    EXPECT_EQ(cell_colours(2), (std::set<int>{0, 14}));  // RATA1: ticked
    EXPECT_EQ(cell_colours(3), (std::set<int>{0, 7}));   // RATA2
    // Down twice left the cursor on this entry, so its background is 1 instead of 0, while the
    // ticked text keeps colour 14.
    EXPECT_EQ(cell_colours(4), (std::set<int>{1, 14}));  // RATA3: ticked, cursor
    // The title and the two help lines are blue bars over the whole width: the help lines
    // carry their trailing blanks to column 80.
    for (int row : {1, 22, 23}) {
        // x = 600 to 639 covers columns 76 to 80, sampled on one pixel line inside the row: row 22
        // is read at y = 344.
        for (int x = 600; x < 640; ++x)
            ASSERT_EQ(picture.at(x, 16 * row - 8), 1) << row << "," << x;
    }
    // Row 24, just below the help lines, is back on colour 0, so the bars end at row 23.
    EXPECT_EQ(picture.at(600, 16 * 24 - 8), 0);

    // The name prompt and the closing messages are looked for in the captured standard output,
    // with the typed name echoed after the prompt.
    const std::string& out = result.out;
    EXPECT_NE(out.find("Anna ratalistalle nimi (Pelkkä [Enter] - hylkää listan) :> lista.dat"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Käynnistä Kuoppala komennolla 'KUOPPA lista.dat' jos haluat käyttää"),
              std::string::npos);
    EXPECT_NE(out.find("juuri tekemääsi ratalistaa."), std::string::npos);
    EXPECT_NE(out.find("Vallimo lopetettu. Näkemiin!"), std::string::npos);
}

// Runs each key sequence in a fresh directory with the same four courses and compares the saved
// list, which shows both what was ticked and where the cursor stood.
TEST(EditorList, keys_tick_untick_and_keep_the_cursor_on_the_entries) {
    struct Case {
        const char* keys;
        const char* list;
    };
    // In the first case k ticks all four, Down twice reaches RATA3, and Space unticks it, leaving
    // 1, 2 and 4. The later cases push the cursor past either end: ten Downs or one Right stop on
    // RATA4, Up or Left on RATA1.
    const Case cases[] = {
        {"key k\nkey Down *2\nkey Space\n", "RATA1\r\nRATA2\r\nRATA4\r\n"},
        {"key k\nkey l\nkey Space\n", "RATA1\r\n"},
        {"key K\nkey L\n", ""},  // capitals do nothing
        {"key Space\nkey Space\n", ""},
        {"key Down *10\nkey Space\n", "RATA4\r\n"},
        {"key Right\nkey Space\n", "RATA4\r\n"},
        {"key Down *2\nkey Left\nkey Space\n", "RATA1\r\n"},
        {"key Up\nkey Space\n", "RATA1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        e2e::TempDir dir;
        write_courses(dir.path, {"rata1", "rata2", "rata3", "rata4"});
        const auto result = run_vallimo(dir, c.keys + save_as("l"), {"#"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(e2e::read_file_text(dir / "l"), c.list);
    }
}

// Covers both ways out without a list: the ! key, and Enter on an empty name after Esc. A course
// is ticked first, so there is a selection to discard.
TEST(EditorList, discarding_writes_nothing) {
    for (const std::string keys : {"key Space\nkey !\n", "key Space\nkey Esc\nkey Enter\n"}) {
        SCOPED_TRACE(keys);
        e2e::TempDir dir;
        write_courses(dir.path, {"rata1"});
        const auto result = run_vallimo(dir, keys, {"#"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("Ratalista hylätty..."), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Vallimo lopetettu. Näkemiin!"), std::string::npos);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.path))
            files.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted first. Comparing the
        // whole directory also catches a stray list or working file.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"rata1.kv1", "rata1.kv2"}));
    }
}

// The courses lie in the radat subdirectory, but the list is saved in the directory the program
// runs in. Its entries carry the prefix in capitals with a backslash.
TEST(EditorList, a_directory_prefixes_every_entry) {
    e2e::TempDir dir;
    write_courses(dir / "radat", {"eka", "toka"});
    const auto result = run_vallimo(dir, "shot title.txt\nkey k\n" + save_as("omat"), {"#radat"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(e2e::read_file_text(dir / "omat"), "RADAT\\EKA\r\nRADAT\\TOKA\r\n");
    // The expected title is exactly 37 characters long, so anything after it on the row is
    // ignored.
    EXPECT_EQ(editor_e2e::text_rows(dir, "title.txt")[0].substr(0, 37),
              "RatalistaEditori  *  Hakemisto RADAT\\");
    expect_no_temporary_files(dir);
}

TEST(EditorList, a_base_name_longer_than_eight_characters_is_listed_whole) {
    e2e::TempDir dir;
    write_courses(dir.path, {"pitkanimi1", "lyhyt"});
    const auto result = run_vallimo(dir, "shot list.txt\nkey k\n" + save_as("l"), {"#"});
    ASSERT_EQ(result.status, 0) << result.err;
    // All ten characters of the name reach the list, though the screen shows nine.
    EXPECT_EQ(e2e::read_file_text(dir / "l"), "LYHYT\r\nPITKANIMI1\r\n");
    // On the screen it is cut one blank short of the next column.
    EXPECT_EQ(editor_e2e::text_rows(dir, "list.txt")[2], "PITKANIMI");
}

// Makes one file more than the limit. Each is a lone .kv1 holding a single byte, so being offered
// depends on neither a matching .kv2 nor valid contents.
TEST(EditorList, at_most_160_courses_are_offered) {
    e2e::TempDir dir;
    for (int i = 1; i <= 161; ++i) {
        char name[16];
        // Zero padding makes alphabetical order the same as numeric order, so R160 is the last
        // entry offered and R161 the one left out.
        std::snprintf(name, sizeof name, "r%03d.kv1", i);
        e2e::write_file_bytes(dir / name, "x");
    }
    // All ticked, then the cursor pushed past the end stops on entry 160, which is unticked.
    const auto result =
        run_vallimo(dir, "key k\nkey Right *9\nkey Down *25\nkey Space\n" + save_as("l"), {"#"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = e2e::split_lines(e2e::read_file_text(dir / "l"));
    // 160 ticked less the one unticked leaves 159; had all 161 been offered, 160 would remain.
    ASSERT_EQ(lines.size(), 159u);
    // split_lines leaves the '\r' of each line ending in place.
    EXPECT_EQ(lines.front(), "R001\r");
    EXPECT_EQ(lines.back(), "R159\r");
}

}  // namespace
