// Hostile files named as courses or data: a 2 GiB sparse file (whose zero header states no
// bytes), course halves that state fewer bytes than a block image's header, and FIFOs. Each of
// the three programs refuses each of them at once with the same error number, and none of them
// hangs, reads the whole file or aborts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "e2e/editor_scripts/editor_e2e.h"
#include "game_e2e_support.h"
#include "screen/surface.h"

namespace fs = std::filesystem;

namespace {

const std::string& checker = e2e::checker_binary;
// Generous for a refusal that takes milliseconds; a program that waits in open() is killed.
constexpr double timeout_s = 20;

void make_sparse(const fs::path& path, std::uintmax_t size) {
    e2e::write_file_bytes(path, "");
    fs::resize_file(path, size);
}

// A memory-image file stating `n` bytes and holding them (zeros).
void write_stated(const fs::path& path, int n) {
    std::string bytes = {char(0xFD), 0, 0, 0, 0, char(n & 0xFF), char(n >> 8)};
    bytes += std::string(std::size_t(n), '\0');
    e2e::write_file_bytes(path, bytes);
}

struct Hostile {
    const char* what;
    std::function<void(const e2e::TempDir&)> make;  // makes the course "paha" (or its halves)
    int error_number;
    const char* message;
};

const Hostile hostile_courses[] = {
    {"2 GiB sparse upper half",
     [](const e2e::TempDir& dir) {
         game_e2e::write_hole_course(dir, "paha", 200);
         make_sparse(dir / "paha.kv2", std::uintmax_t(2) << 30);
     },
     5, "Illegal function call"},
    {"2 GiB sparse lower half",
     [](const e2e::TempDir& dir) {
         game_e2e::write_hole_course(dir, "paha", 200);
         make_sparse(dir / "paha.kv1", std::uintmax_t(2) << 30);
     },
     5, "Illegal function call"},
    {"upper half stating no bytes",
     [](const e2e::TempDir& dir) {
         game_e2e::write_hole_course(dir, "paha", 200);
         write_stated(dir / "paha.kv2", 0);
     },
     5, "Illegal function call"},
    {"lower half stating three bytes",
     [](const e2e::TempDir& dir) {
         game_e2e::write_hole_course(dir, "paha", 200);
         write_stated(dir / "paha.kv1", 3);
     },
     5, "Illegal function call"},
    {"FIFOs for both halves",
     [](const e2e::TempDir& dir) {
         ASSERT_EQ(::mkfifo((dir / "paha.kv2").c_str(), 0644), 0);
         ASSERT_EQ(::mkfifo((dir / "paha.kv1").c_str(), 0644), 0);
     },
     53, "File not found"},
    {"FIFO for the lower half",
     [](const e2e::TempDir& dir) {
         game_e2e::write_hole_course(dir, "paha", 200);
         fs::remove(dir / "paha.kv1");
         ASSERT_EQ(::mkfifo((dir / "paha.kv1").c_str(), 0644), 0);
     },
     53, "File not found"},
};

TEST(HostileFiles, every_program_refuses_a_hostile_course_at_once) {
    for (const Hostile& c : hostile_courses) {
        SCOPED_TRACE(c.what);
        {
            e2e::TempDir dir;
            game_e2e::write_game_files(dir);
            c.make(dir);
            const auto run =
                e2e::run_program(KUOPPA_BINARY, {"*PAHA"},
                                 "type 1\nkey Enter\nkey Space\n+0.5 shot error.txt\nkey Up\n",
                                 dir.path, {}, timeout_s);
            game_e2e::expect_error_screen(dir, run, std::to_string(c.error_number));
        }
        {
            e2e::TempDir dir;
            c.make(dir);
            const auto run = e2e::run_program(VALLIMO_BINARY, {},
                                              "key l\ntype paha\nkey Enter\n+0.2 shot failed.txt\n",
                                              dir.path, {}, timeout_s);
            EXPECT_EQ(run.status, 3) << "the editor goes on: " << run.err;
            EXPECT_EQ(editor_e2e::text_rows(dir, "failed.txt").at(27), c.message);
        }
        {
            e2e::TempDir dir;
            c.make(dir);
            const auto run = e2e::run_program(checker, {"paha"}, "", dir.path, {}, timeout_s);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err,
                      std::string("tarkistin: rataa paha ei voi lukea: ") + c.message + "\n");
        }
    }
}

using MakeCourse = std::function<void(const e2e::TempDir&)>;

// The course that `make` writes as the game shows it while aiming (the game data beside it).
e2e::PngIndices game_view(const MakeCourse& make, const std::string& course_argument) {
    e2e::TempDir dir;
    game_e2e::write_game_files(dir);
    make(dir);
    const auto run = e2e::run_program(KUOPPA_BINARY, {course_argument},
                                      "type 1\nkey Enter\nkey Space\n+0.5 shot course.png\n",
                                      dir.path, {}, timeout_s);
    EXPECT_EQ(run.status, 3) << "the game waits in aiming: " << run.err;
    return e2e::read_png_indices(dir / "course.png");
}

// The course that `make` writes as the editor shows it once loaded.
e2e::PngIndices editor_view(const MakeCourse& make, const std::string& name) {
    e2e::TempDir dir;
    make(dir);
    const auto run = e2e::run_program(VALLIMO_BINARY, {},
                                      "key l\ntype " + name + "\nkey Enter\n+0.2 shot load.png\n",
                                      dir.path, {}, timeout_s);
    EXPECT_EQ(run.status, 3) << run.err;
    return e2e::read_png_indices(dir / "load.png");
}

TEST(HostileFiles, a_small_but_whole_block_still_loads_everywhere) {
    // An upper half holding a 16 x 2 block of colour 4 (20 bytes): the header is whole, so the
    // game and the editor put it at the top left of a course whose lower half is sound.
    auto make = [](const e2e::TempDir& dir) {
        game_e2e::write_hole_course(dir, "pieni", 200);
        e2e::write_picture(dir.path, "pieni.kv2", 16, 2, [](kuoppala::Screen& screen) {
            kuoppala::draw_line(screen, 0, 0, 15, 1, 4, kuoppala::LineShape::filled_box);
        });
    };
    const auto game = game_view(make, "*PIENI");
    EXPECT_EQ(game.at(15, 1), 4);
    EXPECT_EQ(game.at(16, 1), 0) << "the screen was cleared before the block";
    EXPECT_EQ(game.at(300, 200), 2) << "the lower half";
    const auto editor = editor_view(make, "pieni");
    EXPECT_EQ(editor.at(15, 1), 4);
    EXPECT_EQ(editor.at(300, 200), 2);
}

TEST(HostileFiles, halves_with_bytes_after_their_data_load_everywhere) {
    // Padded to a 128-byte record by a transfer tool, and an upper half followed by 2 GiB of
    // nothing: each loads as its header states, without the rest being read.
    const std::pair<const char*, std::uintmax_t> cases[] = {{"padded to a record", 56064},
                                                            {"2 GiB long", std::uintmax_t(2) << 30}};
    for (const auto& [what, size] : cases) {
        SCOPED_TRACE(what);
        auto make = [size = size](const e2e::TempDir& dir) {
            game_e2e::write_hole_course(dir, "pitka", 200);
            fs::resize_file(dir / "pitka.kv2", size);
            fs::resize_file(dir / "pitka.kv1", std::min<std::uintmax_t>(size, 56068));
        };
        for (const auto& view : {game_view(make, "*PITKA"), editor_view(make, "pitka")}) {
            EXPECT_EQ(view.at(300, 100), 2) << "the upper half";
            EXPECT_EQ(view.at(300, 300), 2) << "the lower half";
        }
        e2e::TempDir dir;
        make(dir);
        const auto run = e2e::run_program(checker, {"pitka"}, "", dir.path, {}, timeout_s);
        EXPECT_LT(run.status, 2) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

TEST(HostileFiles, the_checker_under_a_memory_limit_reports_instead_of_aborting) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit";
#endif
    e2e::TempDir dir;
    game_e2e::write_hole_course(dir, "paha", 200);
    make_sparse(dir / "paha.kv2", std::uintmax_t(2) << 30);
    game_e2e::write_hole_course(dir, "hyva", 200);
    // 300 MB of address space: enough to check a course, far from enough to read 2 GiB.
    const auto run = e2e::run_program(
        "/bin/sh", {"-c", "ulimit -v 300000 && exec \"$0\" -j 2 paha hyva", checker}, "", dir.path,
        {}, timeout_s);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "tarkistin: rataa paha ei voi lukea: Illegal function call\n");
    EXPECT_NE(run.out.find("hyva"), std::string::npos) << "the next course is still checked";
}

TEST(HostileFiles, fifos_as_the_game_s_data_files_are_refused_without_waiting) {
    // The first two are read before the player prompt, the picture after it.
    const std::string at_start = "+0.5 shot error.txt\nkey Up\n";
    const std::pair<const char*, std::string> cases[] = {
        {"kuoppa.dat", at_start},
        {"radat.dat", at_start},
        {"kuva.001", "type 1\nkey Enter\n" + at_start}};
    for (const auto& [file, script] : cases) {
        SCOPED_TRACE(file);
        e2e::TempDir dir;
        game_e2e::write_game_files(dir);
        game_e2e::write_hole_course(dir, "A1", 200);
        e2e::write_file_bytes(dir / "radat.dat", "A1\r\n");
        fs::remove(dir / file);
        ASSERT_EQ(::mkfifo((dir / file).c_str(), 0644), 0);
        const auto run = e2e::run_program(KUOPPA_BINARY, {}, script, dir.path, {}, timeout_s);
        game_e2e::expect_error_screen(dir, run, "53");
    }
}

}  // namespace
