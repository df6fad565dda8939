// Crashes while the programs write: the kill switch (KUOPPALA_KILL) ends a real program right
// after the k-th write, sync, rename or removal of a file operation, for every k, and then every
// reader of that file is run on what was left: each sees the whole old content or the whole new
// one, never a mix, and the next write in the folder removes what the killed write left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "e2e/editor_scripts/editor_e2e.h"
#include "files/file_access.h"
#include "files/test_switches.h"
#include "game_e2e_support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using editor_e2e::move_cursor;

const std::string& checker = e2e::checker_binary;
// A statistics file's line from an earlier game.
const std::string old_statistics_line =
    "01-02-2003 * 10:20:30 * Vanha       Reiki\x84:  1  Ly\x94ntej\x84:  1 \r\n";
const std::string killed_status_text = std::to_string(kuoppala::kill_exit_status);

// A copy of everything in `from`, hidden files too, in a directory of its own.
void copy_into(const e2e::TempDir& from, const e2e::TempDir& to) {
    fs::copy(from.path, to.path,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<std::string> temporaries_in(const e2e::TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".kuoppala-")) found.push_back(name);
    }
    return found;
}

e2e::RunResult run_killed(const std::string& binary, const std::vector<std::string>& args,
                          const std::string& script, const e2e::TempDir& dir, int step,
                          const std::string& name_part) {
    e2e::EnvList env{{"KUOPPALA_CLOCK", game_e2e::clock_start}};
    if (step > 0) env.push_back({"KUOPPALA_KILL", std::to_string(step) + ":" + name_part});
    return e2e::run_program(binary, args, script, dir.path, env);
}

// Calls `attempt(k)` for k = 1, 2, ... while it reports a killed run; returns the number of
// steps, after checking that there were some.
int for_every_step(const std::function<bool(int)>& attempt) {
    int step = 1;
    while (attempt(step)) {
        ++step;
        if (step > 200) {
            ADD_FAILURE() << "the program never got past the kill switch";
            break;
        }
    }
    EXPECT_GT(step, 1) << "the kill switch never fired";
    return step - 1;
}

// The rows of the course area (0-348) of a shot.
std::vector<std::uint8_t> course_rows(const e2e::PngIndices& shot) {
    return {shot.indices.begin(), shot.indices.begin() + 640 * 349};
}

// ---- The course pair

const std::string load_script = "key l\ntype rata\nkey Enter\n+0.2 shot load.png\n";
const std::string play_script =
    "type 1\nkey Enter\n+0.3 key Space\n+0.3 shot course.png\nkey Esc\n";

// Loads the old pair, adds a hole to each half and saves it again under its name.
const std::string save_script = load_script + move_cursor(300, 100) + "key 1\n" +
                                move_cursor(300, 100, 300, 250) + "key 1\n" +
                                "key t\ntype rata\nkey Enter\n+0.2 shot saved.txt\n";

void write_old_pair(const e2e::TempDir& dir) {
    game_e2e::write_game_files(dir);
    game_e2e::write_hole_course(dir, "rata", 120);
}

// What each reader makes of the pair in `dir`, each run on a copy of its own.
struct Readings {
    std::vector<std::uint8_t> editor;  // the editor's load
    std::vector<std::uint8_t> game;    // the game's course on the screen
    std::string checker;               // the checker's report
    int checker_status = -1;
};

Readings read_pair(const e2e::TempDir& dir) {
    Readings readings;
    {
        e2e::TempDir copy;
        copy_into(dir, copy);
        const auto run = editor_e2e::run_vallimo(copy, load_script);
        EXPECT_EQ(run.status, 3) << run.err;
        readings.editor = course_rows(e2e::read_png_indices(copy / "load.png"));
    }
    {
        e2e::TempDir copy;
        copy_into(dir, copy);
        const auto run = run_killed(KUOPPA_BINARY, {"*RATA"}, play_script, copy, 0, "");
        EXPECT_EQ(run.status, 0) << run.err;
        readings.game = course_rows(e2e::read_png_indices(copy / "course.png"));
    }
    {
        e2e::TempDir copy;
        copy_into(dir, copy);
        const auto run = e2e::run_program(
            checker, {"--syvyys", "1", "--leveys", "1", "-j", "1", "rata"}, "", copy.path);
        readings.checker = run.out;
        readings.checker_status = run.status;
    }
    return readings;
}

TEST(Crash, a_course_save_killed_at_any_step_leaves_the_old_pair_or_the_new_one) {
    e2e::TempDir old_dir;
    write_old_pair(old_dir);
    const Readings old_pair = read_pair(old_dir);
    e2e::TempDir new_dir;
    copy_into(old_dir, new_dir);
    ASSERT_EQ(editor_e2e::run_vallimo(new_dir, save_script).status, 3);
    const Readings new_pair = read_pair(new_dir);
    ASSERT_NE(old_pair.editor, new_pair.editor);
    ASSERT_NE(old_pair.checker, new_pair.checker);
    ASSERT_EQ(old_pair.checker_status, 0);

    int journals_seen = 0;
    const int steps = for_every_step([&](int step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        e2e::TempDir dir;
        write_old_pair(dir);
        const auto run = run_killed(VALLIMO_BINARY, {}, save_script, dir, step, "rata");
        if (run.status != kuoppala::kill_exit_status) {
            EXPECT_EQ(run.status, 3) << run.err;
            return false;
        }
        const Readings readings = read_pair(dir);
        const bool old_seen = readings.editor == old_pair.editor;
        EXPECT_TRUE(old_seen || readings.editor == new_pair.editor) << "the editor loads a mix";
        const auto& game_expected = old_seen ? old_pair.game : new_pair.game;
        EXPECT_TRUE(readings.game == game_expected) << "the game plays another pair";
        EXPECT_EQ(readings.checker, old_seen ? old_pair.checker : new_pair.checker);

        // Neither the journal nor a temporary file is ever offered as a course.
        if (fs::exists(dir / ".kuoppala-journal")) {
            ++journals_seen;
            e2e::TempDir copy;
            copy_into(dir, copy);
            editor_e2e::run_vallimo(copy, "+0.2 shot list.txt\n", {"#"});
            const auto rows = editor_e2e::text_rows(copy, "list.txt");
            EXPECT_EQ(rows.at(1).substr(0, 8), "RATA");
            EXPECT_EQ(rows.at(2).substr(0, 8).find_first_not_of(' '), std::string::npos);
        }
        // The next write in the folder finishes the change and removes what was left.
        const auto next = editor_e2e::run_vallimo(dir, "key t\ntype muu\nkey Enter\n");
        EXPECT_EQ(next.status, 3);
        EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{});
        return true;
    });
    EXPECT_GE(steps, 8) << "two files, a journal, renames and syncs";
    EXPECT_GT(journals_seen, 0) << "no kill came while the journal was there";
}

// ---- Files replaced whole: course lists, randomra.ta, the statistics reset

struct ReplacedFile {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    std::string script;
    std::string file;
    std::string old_content;
};

void write_game_folder(const e2e::TempDir& dir, const std::string& file, const std::string& old) {
    game_e2e::write_game_files(dir);
    game_e2e::write_hole_course(dir, "reika1", 120);
    game_e2e::write_hole_course(dir, "reika2", 300);
    e2e::write_file_bytes(dir / "pool.lst", "REIKA1\r\nREIKA2\r\n");
    e2e::write_file_bytes(dir / file, old);
}

TEST(Crash, a_replaced_file_killed_at_any_step_is_whole_old_or_whole_new) {
    const ReplacedFile cases[] = {
        {"course list",
         VALLIMO_BINARY,
         {"#"},
         "key k\nkey Esc\ntype lista\nkey Enter\n",
         "lista",
         "VANHA\r\n"},
        {"random draw",
         KUOPPA_BINARY,
         {"2", "pool.lst"},
         "type 1\nkey Enter\nkey Space\n+0.5 shot aim.txt\nkey Esc\n",
         "randomra.ta",
         "OLD\r\nOLD\r\n"},
        {"statistics reset",
         KUOPPA_BINARY,
         {"POISTILASTO"},
         "key k\n",
         "tilasto.dat",
         old_statistics_line},
    };
    for (const ReplacedFile& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::TempDir reference;
        write_game_folder(reference, c.file, c.old_content);
        run_killed(c.program, c.args, c.script, reference, 0, "");
        const std::string new_content = e2e::read_file_text(reference / c.file);
        ASSERT_NE(new_content, c.old_content);

        const int steps = for_every_step([&](int step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            e2e::TempDir dir;
            write_game_folder(dir, c.file, c.old_content);
            const auto run = run_killed(c.program, c.args, c.script, dir, step, c.file);
            if (run.status != kuoppala::kill_exit_status) return false;
            const std::string left = e2e::read_file_text(dir / c.file);
            EXPECT_TRUE(left == c.old_content || left == new_content) << left;
            // The same command again: it completes, and nothing of the killed one stays.
            run_killed(c.program, c.args, c.script, dir, 0, "");
            EXPECT_EQ(e2e::read_file_text(dir / c.file), new_content);
            EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{});
            return true;
        });
        EXPECT_GE(steps, 3) << "a write, a sync and a rename";
    }
}

// ---- The statistics append

TEST(Crash, statistics_appends_killed_at_any_step_keep_whole_lines_and_the_earlier_ones) {
    const std::string& old_line = old_statistics_line;
    // Two players hole in one on one course and give their names; two records are appended.
    const std::string script = game_e2e::one_hole_two_names("Eka", "Toka", "+1 shot end.txt\n");
    auto setup = [&](const e2e::TempDir& dir) { write_game_folder(dir, "tilasto.dat", old_line); };
    e2e::TempDir reference;
    setup(reference);
    run_killed(KUOPPA_BINARY, {"*REIKA1"}, script, reference, 0, "");
    const std::string full = e2e::read_file_text(reference / "tilasto.dat");
    const auto new_lines = e2e::split_lines(full.substr(old_line.size()));
    ASSERT_EQ(new_lines.size(), 2u) << full;
    ASSERT_TRUE(full.starts_with(old_line));

    std::set<std::size_t> records_seen;
    const int steps = for_every_step([&](int step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        e2e::TempDir dir;
        setup(dir);
        const auto run = run_killed(KUOPPA_BINARY, {"*REIKA1"}, script, dir, step, "tilasto");
        if (run.status != kuoppala::kill_exit_status) return false;
        // Right after the kill and after the next program has touched the folder: the old
        // line, then none, one or both of the new ones, each whole.
        for (int pass = 0; pass < 2; ++pass) {
            const std::string left = e2e::read_file_text(dir / "tilasto.dat");
            EXPECT_TRUE(left == old_line || left == old_line + new_lines[0] + "\n" || left == full)
                << left;
            if (pass == 0) {
                records_seen.insert(left.size());
                run_killed(KUOPPA_BINARY, {"*REIKA1"}, "key Esc\n", dir, 0, "");
            }
        }
        return true;
    });
    EXPECT_GE(steps, 8);
    EXPECT_EQ(records_seen.size(), 3u) << "kills before, between and after the two records";
}

}  // namespace
