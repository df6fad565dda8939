// Saving, loading, undo, New course and the file list through the real vallimo binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/editor_scripts/editor_e2e.h"
#include "platform/program_exit.h"
#include "screen/surface.h"

namespace fs = std::filesystem;

namespace {

using editor_e2e::course_differences;
using editor_e2e::move_cursor;
using editor_e2e::run_vallimo;
using editor_e2e::shot;
using editor_e2e::text_rows;

using Bytes = std::vector<std::uint8_t>;

// The block image of rows top .. top + 174 of a picture, as the course files hold it.
Bytes block_of(const e2e::PngIndices& picture, int top) {
    Bytes bytes = {0x80, 0x02, 0xAF, 0x00};
    for (int y = top; y < top + 175; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            for (int j = 0; j < 80; ++j) {
                std::uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if ((picture.at(8 * j + bit, y) >> plane) & 1) byte |= 0x80 >> bit;
                bytes.push_back(byte);
            }
        }
    }
    return bytes;
}

// Course file bytes without the segment field (bytes 1-2), which no reader uses.
Bytes without_segment(Bytes bytes) {
    if (bytes.size() > 3) bytes.erase(bytes.begin() + 1, bytes.begin() + 3);
    return bytes;
}

Bytes course_file(const Bytes& block) {
    // Marker, offset, length 56011, the block; the buffer's bytes after the image are zero.
    Bytes bytes(5 + 56011, 0);
    const std::uint8_t header[] = {0xFD, 0x00, 0x00, 0xCB, 0xDA};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    std::copy(block.begin(), block.end(), bytes.begin() + 5);
    return bytes;
}

// A picture with the cursor marks at (x, y) put back to the colour under them.
e2e::PngIndices without_cursor(e2e::PngIndices picture, int x, int y, int under) {
    for (const auto& [dx, dy] : {std::pair{-4, -4}, {-4, 5}, {5, -4}, {5, 5}, {0, 0}})
        picture.indices[std::size_t(y + dy) * 640 + (x + dx)] = std::uint8_t(under);
    return picture;
}

// A hole in the upper half and a wall across the halves; the cursor ends on plain ground.
const std::string drawing = move_cursor(100, 100) + "key 1\n" + move_cursor(100, 100, 300, 150) +
                            "key +\nkey Down *10\nkey +\n" + move_cursor(300, 200, 500, 300);

TEST(EditorFiles, save_writes_the_pair_byte_for_byte) {
    e2e::TempDir dir;
    const auto result = run_vallimo(
        dir, drawing + "key t\ntype Rata1\nkey Enter\nshot saved.png\nshot saved.txt\n");
    ASSERT_EQ(result.status, 3) << result.err;
    const auto picture = without_cursor(shot(dir, "saved.png"), 500, 300, 2);
    const Bytes upper = e2e::read_file_bytes(dir / "Rata1.kv2");
    const Bytes lower = e2e::read_file_bytes(dir / "Rata1.kv1");
    ASSERT_EQ(upper.size(), 56018u);
    ASSERT_EQ(lower.size(), 56018u);
    EXPECT_EQ(without_segment(upper), course_file(block_of(picture, 0)));
    EXPECT_EQ(without_segment(lower), course_file(block_of(picture, 175)));
    EXPECT_EQ(picture.at(300, 175), 7);  // the wall really crosses the halves
    // The name prompt is wiped.
    EXPECT_EQ(text_rows(dir, "saved.txt")[27].find_first_not_of(' '), std::string::npos);
}

TEST(EditorFiles, load_restores_the_picture_and_becomes_the_snapshot) {
    e2e::TempDir dir;
    // Save, paint twice (a fill, then a hole), load: the fill and the hole are gone, and undo
    // shows the loaded picture, not the one before the hole.
    const std::string script = drawing + "key t\ntype rata1\nkey Enter\nshot saved.png\n" +
                               "key 3\ntype 12\nkey Enter\nkey 1\n" +
                               "key l\ntype RATA1\nkey Enter\nshot loaded.png\n" +
                               "key x\nshot undone.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const auto saved = shot(dir, "saved.png");
    EXPECT_EQ(course_differences(saved, shot(dir, "loaded.png")), std::vector<std::string>{});
    EXPECT_EQ(course_differences(saved, shot(dir, "undone.png")), std::vector<std::string>{});

    // A fresh editor loads the same picture.
    const std::string fresh =
        "key l\ntype rata1\nkey Enter\n" + move_cursor(500, 300) + "shot fresh.png\n";
    ASSERT_EQ(run_vallimo(dir, fresh).status, 3);
    EXPECT_EQ(course_differences(saved, shot(dir, "fresh.png")), std::vector<std::string>{});
}

TEST(EditorFiles, save_refreshes_the_snapshot) {
    e2e::TempDir dir;
    const std::string script =
        move_cursor(100, 100) + "key 1\nkey t\ntype r\nkey Enter\n" + "key x\nshot undone.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    EXPECT_EQ(shot(dir, "undone.png").at(100, 101), 0);  // the hole stays
}

TEST(EditorFiles, an_empty_name_cancels_save_and_load) {
    e2e::TempDir dir;
    const std::string script = move_cursor(100, 100) + "key 1\nkey t\nkey Enter\nkey l\n" +
                               "key Enter\nshot after.png\nkey x\nshot undone.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    EXPECT_EQ(shot(dir, "after.png").at(100, 101), 0);
    EXPECT_EQ(shot(dir, "undone.png").at(100, 101), 2);  // the snapshot is still the hole's
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
}

TEST(EditorFiles, new_course_only_after_k_and_then_undo_does_nothing) {
    e2e::TempDir dir;
    // A hole and an anchor before New course: the new course has neither, its cursor is back at
    // the start, and undo finds an empty snapshot.
    const std::string script = "shot start.png\n" + move_cursor(100, 100) +
                               "key 1\nkey +\nkey u\nkey e\nshot kept.png\n" + "key U\nkey K\n" +
                               "shot new.png\nkey x\nshot undone.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    EXPECT_EQ(shot(dir, "kept.png").at(100, 101), 0);
    const auto start = shot(dir, "start.png");
    EXPECT_EQ(start.indices, shot(dir, "new.png").indices);
    EXPECT_EQ(start.indices, shot(dir, "undone.png").indices);
}

TEST(EditorFiles, file_list_shows_the_course_files_and_passes_its_key_on) {
    e2e::TempDir dir;
    e2e::write_course(dir.path, "alku", [](kuoppala::Screen&) {});
    const std::string script = move_cursor(100, 100) + "key 1\n" + move_cursor(100, 100, 200, 200) +
                               "shot before.png\nkey r\nshot list.txt\nkey Right\n" +
                               "shot after.png\nkey Left\nshot back.png\n";
    ASSERT_EQ(run_vallimo(dir, script).status, 3);
    const std::string listing = e2e::read_file_text(dir / "list.txt");
    EXPECT_NE(listing.find("ALKU.KV1"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ALKU.KV2"), std::string::npos) << listing;
    EXPECT_NE(listing.find("--- Paina näppäintä ---"), std::string::npos) << listing;
    const auto after = shot(dir, "after.png");
    EXPECT_EQ(after.at(205, 200), 0);  // the Right key moved the cursor
    EXPECT_EQ(after.at(100, 101), 0);
    EXPECT_EQ(shot(dir, "before.png").indices, shot(dir, "back.png").indices);
}

// A memory-image file: marker, segment, offset, the stated length, then the data.
std::string memory_image(std::uint16_t stated, const std::string& data) {
    std::string bytes = {'\xFD', 0, 0, 0, 0, char(stated & 0xFF), char(stated >> 8)};
    return bytes + data;
}

TEST(EditorFiles, a_load_that_fails_or_does_not_fit_changes_nothing) {
    const std::string block_8x400 = std::string("\x08\x00\x90\x01", 4) + std::string(1600, '\x11');
    struct Case {
        const char* name;
        std::function<void(const e2e::TempDir&)> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"missing", [](const e2e::TempDir&) {}, "File not found"},
        {"half pair",
         [](const e2e::TempDir& dir) {
             e2e::write_course(dir.path, "rata", [](kuoppala::Screen&) {});
             fs::remove(dir / "rata.kv1");
         },
         "File not found"},
        {"stated length over the buffer",
         [](const e2e::TempDir& dir) {
             e2e::write_course(dir.path, "rata", [](kuoppala::Screen&) {});
             e2e::write_file_bytes(dir / "rata.kv2", memory_image(60000, std::string(60000, 0)));
         },
         "Bad file mode"},
        {"block off the screen",
         [&](const e2e::TempDir& dir) {
             e2e::write_course(dir.path, "rata", [](kuoppala::Screen&) {});
             e2e::write_file_bytes(dir / "rata.kv1", memory_image(1604, block_8x400));
         },
         "Illegal function call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TempDir dir;
        c.prepare(dir);
        const std::string script = move_cursor(100, 100) + "key 1\nshot before.png\n" +
                                   "key l\ntype rata\nkey Enter\nshot failed.txt\nkey Space\n" +
                                   "shot after.png\nkey x\nshot undone.png\n";
        const auto result = run_vallimo(dir, script);
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_EQ(text_rows(dir, "failed.txt")[27].substr(0, std::string(c.message).size()),
                  c.message);
        const auto before = shot(dir, "before.png");
        EXPECT_EQ(before.indices, shot(dir, "after.png").indices);
        EXPECT_EQ(shot(dir, "undone.png").at(100, 101), 2);
    }
}

// A logout (SIGTERM) ends the real window's editor at once, without the quit question: a
// drawing not saved is kept as the first free PELASTUS name, byte for byte what a save writes;
// a saved or untouched one leaves nothing behind.
TEST(EditorFiles, a_logout_ends_at_once_and_keeps_only_an_unsaved_drawing) {
    // SIGTERM a second and a half in; the script alone would run for half a minute.
    auto logged_out = [](const e2e::TempDir& dir, const std::string& script) {
        return e2e::run_program("/usr/bin/timeout",
                                {"--preserve-status", "-s", "TERM", "1.5", VALLIMO_BINARY},
                                script + "+30 key a\n", dir.path,
                                {{"KUOPPALA_DEVICE", "sdl"},
                                 {"SDL_VIDEODRIVER", "dummy"},
                                 {"SDL_AUDIODRIVER", "dummy"}},
                                20);
    };
    const std::string hole = "key Right *4\nkey Down *4\nkey 1\n";

    e2e::TempDir saved;
    e2e::RunResult run = logged_out(saved, hole + "key t\ntype OMA\nkey Enter\n");
    EXPECT_EQ(run.status, kuoppala::terminated_status) << run.err;
    EXPECT_TRUE(fs::exists(saved / "OMA.kv2"));
    EXPECT_FALSE(fs::exists(saved / "PELASTUS.kv2")) << "the drawing was saved";

    e2e::TempDir untouched;
    run = logged_out(untouched, "key Right\n");
    EXPECT_EQ(run.status, kuoppala::terminated_status) << run.err;
    EXPECT_TRUE(fs::is_empty(untouched.path)) << "nothing was drawn";

    e2e::TempDir unsaved;
    e2e::write_file_bytes(unsaved / "pelastus.kv1", "a course of the user's");
    run = logged_out(unsaved, hole);
    EXPECT_EQ(run.status, kuoppala::terminated_status) << run.err;
    EXPECT_NE(run.err.find("kept as PELASTU1"), std::string::npos) << run.err;
    EXPECT_EQ(e2e::read_file_text(unsaved / "pelastus.kv1"), "a course of the user's");
    for (const char* half : {".kv2", ".kv1"}) {
        EXPECT_EQ(without_segment(e2e::read_file_bytes(unsaved / (std::string("PELASTU1") + half))),
                  without_segment(e2e::read_file_bytes(saved / (std::string("OMA") + half))))
            << half;
    }
}

}  // namespace
