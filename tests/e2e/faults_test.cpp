// Failures of the file system, injected through the file module's test switch (KUOPPALA_FAULT)
// into the real programs: each one gets its error, and nothing the user had is lost — the old
// files stay byte for byte, the editor keeps its picture, earlier statistics records stay, and
// no temporary file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "e2e/editor_scripts/editor_e2e.h"
#include "game_e2e_support.h"
#include "screen/surface.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using editor_e2e::move_cursor;
using editor_e2e::run_vallimo;
using editor_e2e::text_rows;

std::set<std::string> names_in(const e2e::TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path))
        names.insert(entry.path().filename().string());
    return names;
}

// The colour of pixel (x, y) of a course half as its file stores it (rows 0-174 of the half).
int stored_colour(const Bytes& file, int x, int y) {
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t byte = file[std::size_t(11 + 320 * y + 80 * plane + x / 8)];
        if ((byte >> (7 - x % 8)) & 1) colour |= 1 << plane;
    }
    return colour;
}

// Pixels where a saved pair differs from the course area of a shot, away from the cursor marks
// around (cursor_x, cursor_y).
int pair_differences(const e2e::TempDir& dir, const std::string& name,
                     const e2e::PngIndices& picture, int cursor_x, int cursor_y) {
    const Bytes upper = e2e::read_file_bytes(dir / (name + ".kv2"));
    const Bytes lower = e2e::read_file_bytes(dir / (name + ".kv1"));
    int differences = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (std::abs(x - cursor_x) <= 5 && std::abs(y - cursor_y) <= 5) continue;
            const int stored =
                y < 175 ? stored_colour(upper, x, y) : stored_colour(lower, x, y - 175);
            if (stored != picture.at(x, y)) ++differences;
        }
    }
    return differences;
}

TEST(Faults, a_failed_editor_save_keeps_the_old_pair_the_picture_and_the_snapshot) {
    const struct {
        const char* name;
        const char* saved_as;
        const char* fault;
    } cases[] = {
        {"the second file cannot be written, over the old pair", "rata1", "write:rata1.kv1:61"},
        {"the second file cannot be written, a new pair", "uusi", "write:uusi.kv1:61"},
        {"the disk fills up in the first file", "rata1", "write:rata1.kv2:61:1000"},
        {"the disk fills up in the second file", "rata1", "write:rata1.kv1:61:30000"},
    };
    for (const auto& c : cases) {
        // Paint a hole, save (fails), dismiss the message; then undo, or save as rata2 instead.
        for (const bool undo : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (undo ? ", then undo" : ", then save as rata2"));
            e2e::TempDir dir;
            e2e::write_course(dir.path, "rata1", [](kuoppala::Screen& screen) {
                kuoppala::draw_line(screen, 0, 0, 639, 349, 4, kuoppala::LineShape::filled_box);
            });
            const Bytes old_upper = e2e::read_file_bytes(dir / "rata1.kv2");
            const Bytes old_lower = e2e::read_file_bytes(dir / "rata1.kv1");
            const std::string then = undo ? "key x\nshot undone.png\n"
                                          : "key t\ntype rata2\nkey Enter\nshot saved.txt\n";
            const std::string script =
                move_cursor(100, 100) + "key 1\nshot painted.png\n" + "key t\ntype " + c.saved_as +
                "\nkey Enter\nshot failed.txt\n" + "key Space\nshot after.png\n" + then;
            const auto result = run_vallimo(dir, script, {}, {{"KUOPPALA_FAULT", c.fault}});
            EXPECT_EQ(result.status, 3) << "the editor is still running: " << result.err;

            EXPECT_EQ(text_rows(dir, "failed.txt")[27].substr(0, 9), "Disk full");
            EXPECT_EQ(e2e::read_file_bytes(dir / "rata1.kv2"), old_upper);
            EXPECT_EQ(e2e::read_file_bytes(dir / "rata1.kv1"), old_lower);

            const auto painted = editor_e2e::shot(dir, "painted.png");
            const auto after = editor_e2e::shot(dir, "after.png");
            EXPECT_EQ(editor_e2e::course_differences(painted, after), std::vector<std::string>{});
            EXPECT_EQ(after.at(100, 101), 0) << "the hole is still on the screen";
            std::set<std::string> names = {"rata1.kv1", "rata1.kv2", "painted.png", "failed.txt",
                                           "after.png"};
            if (undo) {
                // The snapshot is still the one the hole took.
                EXPECT_EQ(editor_e2e::shot(dir, "undone.png").at(100, 101), 2);
                names.insert("undone.png");
            } else {
                // The work is not lost: saved under another name it is the picture on the
                // screen.
                EXPECT_EQ(pair_differences(dir, "rata2", after, 100, 100), 0);
                names.insert({"rata2.kv1", "rata2.kv2", "saved.txt"});
            }
            // No half of a new pair and no temporary file is left.
            EXPECT_EQ(names_in(dir), names);
        }
    }
}

TEST(Faults, a_course_list_that_cannot_be_created_keeps_the_old_list) {
    const struct {
        const char* name;
        const char* fault;  // nullptr: a real failure
        const char* list_name;
        const char* message;
    } cases[] = {
        {"cannot create", "create:lista:75", "lista.dat", "Path/File access error"},
        {"missing directory", nullptr, "puuttuu\\lista.dat", "Path not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir dir;
        for (const char* course : {"rata1", "rata2"})
            e2e::write_course(dir.path, course, [](kuoppala::Screen&) {});
        e2e::write_file_bytes(dir / "lista.dat", "VANHA1\r\nVANHA2\r\n");
        const Bytes course_bytes = e2e::read_file_bytes(dir / "rata1.kv2");
        e2e::EnvList env;
        if (c.fault) env.push_back({"KUOPPALA_FAULT", c.fault});
        const std::string script = "key Space\nkey Esc\ntype " + std::string(c.list_name) +
                                   "\nkey Enter\n+0.5 shot report.txt\nkey Space\n";
        const auto result = run_vallimo(dir, script, {"#"}, env);
        EXPECT_EQ(result.status, 1) << result.err;

        const auto rows = text_rows(dir, "report.txt");
        const auto message = std::find(rows.begin(), rows.end(), c.message);
        ASSERT_NE(message, rows.end()) << result.out;
        ASSERT_NE(message + 1, rows.end());
        EXPECT_EQ(*(message + 1), "Hit any key to return to system");

        EXPECT_EQ(e2e::read_file_text(dir / "lista.dat"), "VANHA1\r\nVANHA2\r\n");
        EXPECT_EQ(e2e::read_file_bytes(dir / "rata1.kv2"), course_bytes);
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"lista.dat", "rata1.kv1", "rata1.kv2",
                                                        "rata2.kv1", "rata2.kv2", "report.txt"}));
    }
}

e2e::RunResult run_game(const e2e::TempDir& dir, const std::vector<std::string>& args,
                        const std::string& script, const std::string& fault) {
    return e2e::run_program(KUOPPA_BINARY, args, script, dir.path,
                            {{"KUOPPALA_CLOCK", game_e2e::clock_start}, {"KUOPPALA_FAULT", fault}});
}

TEST(Faults, a_statistics_append_that_fails_keeps_the_records_before_it) {
    e2e::TempDir dir;
    game_e2e::write_game_files(dir);
    game_e2e::write_hole_course(dir, "REIKA1", 120);
    e2e::write_file_bytes(dir / "radat.dat", "REIKA1\r\n");
    const std::string old_records =
        "12-24-1999 * 18:05:33 * Voittaja       Reiki\x84:  18  Ly\x94ntej\x84:  54 \r\n"
        "12-25-1999 * 09:00:00 * Toinen       Reiki\x84:  18  Ly\x94ntej\x84:  60 \r\n";
    e2e::write_file_bytes(dir / "tilasto.dat", old_records);
    // The first append succeeds; the disk fills up 10 bytes into the second record.
    const auto run = run_game(
        dir, {},
        game_e2e::one_hole_two_names("A", "Toinen pelaaja", "+0.5 shot error.txt\nkey Space\n"),
        "append:tilasto:61:10:1");
    game_e2e::expect_error_screen(dir, run, "61");

    const std::string statistics = e2e::read_file_text(dir / "tilasto.dat");
    ASSERT_EQ(statistics.substr(0, old_records.size()), old_records);
    const std::string added = statistics.substr(old_records.size());
    EXPECT_EQ(added.size(), 59u) << added;
    EXPECT_EQ(added.substr(0, 11), "01-02-2003 ");
    EXPECT_EQ(added.substr(21), " * A       Reiki\x84:  1  Ly\x94ntej\x84:  1 \r\n");
    EXPECT_EQ(names_in(dir).count("tilasto.dat"), 1u);
    for (const std::string& name : names_in(dir)) EXPECT_NE(name.rfind(".kuoppala", 0), 0u) << name;
}

TEST(Faults, a_list_that_fails_halfway_is_not_played_in_part) {
    const std::string list = "REIKA1\r\nREIKA1\r\nREIKA1\r\n";
    const std::string old_draw = "REIKA1\r\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"2"}}) {
        SCOPED_TRACE(args.empty() ? "list" : "random draw");
        e2e::TempDir dir;
        game_e2e::write_game_files(dir);
        game_e2e::write_hole_course(dir, "REIKA1", 120);
        e2e::write_file_bytes(dir / "radat.dat", list);
        e2e::write_file_bytes(dir / "randomra.ta", old_draw);
        // The medium fails after the first ten bytes of the list.
        const auto run =
            run_game(dir, args, "+0.5 shot error.txt\nkey Space\n", "read:radat:57:10");
        game_e2e::expect_error_screen(dir, run, "57");
        EXPECT_EQ(e2e::read_file_text(dir / "radat.dat"), list);
        // A draw from a list that could not be read replaces no earlier draw.
        EXPECT_EQ(e2e::read_file_text(dir / "randomra.ta"), old_draw);
        EXPECT_FALSE(fs::exists(dir / "tilasto.dat"));
    }
}

TEST(Faults, the_list_editor_on_a_full_disk_says_disk_full) {
    // The listing of the course files cannot be written: that is the failure the user sees,
    // not a listing file that is missing.
    e2e::TempDir dir;
    e2e::write_course(dir.path, "rata1", [](kuoppala::Screen&) {});
    const auto result = run_vallimo(dir, "+0.5 shot report.txt\nkey Space\n", {"#"},
                                    {{"KUOPPALA_FAULT", "write:#temppi#:61:100"}});
    EXPECT_EQ(result.status, 1) << result.err;
    const auto rows = text_rows(dir, "report.txt");
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Disk full"), rows.end()) << result.out;
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"rata1.kv1", "rata1.kv2", "report.txt"}));
}

TEST(Faults, a_directory_listing_that_fails_halfway_leaves_no_temporary_file) {
    e2e::TempDir dir;
    for (const char* course : {"rata1", "rata2", "rata3"})
        e2e::write_course(dir.path, course, [](kuoppala::Screen&) {});
    const auto result = run_vallimo(dir, "+0.5 shot report.txt\nkey Space\n", {"#"},
                                    {{"KUOPPALA_FAULT", "read:#temppi#:57:100"}});
    EXPECT_EQ(result.status, 1) << result.err;
    const auto rows = text_rows(dir, "report.txt");
    const auto message = std::find(rows.begin(), rows.end(), "Device I/O error");
    ASSERT_NE(message, rows.end()) << result.out;
    EXPECT_EQ(names_in(dir),
              (std::set<std::string>{"rata1.kv1", "rata1.kv2", "rata2.kv1", "rata2.kv2",
                                     "rata3.kv1", "rata3.kv2", "report.txt"}));
}

}  // namespace
