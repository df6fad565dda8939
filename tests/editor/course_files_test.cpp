#include "editor/course_files.h"

#include <gtest/gtest.h>

#include "editor/tools.h"
#include "editor_fixture.h"

namespace kuoppala {
namespace {

TEST(CourseFiles, undo_before_any_snapshot_does_nothing) {
    EditorFixture editor;
    draw_line(*editor.screen, 10, 10, 200, 200, 4, LineShape::filled_box);
    const auto before = editor.screen->frame.pixels;
    EXPECT_NO_THROW(restore_snapshot(*editor.screen, *editor.state));
    EXPECT_EQ(editor.screen->frame.pixels, before);
}

TEST(CourseFiles, snapshot_brings_back_the_course_area_and_only_it) {
    EditorFixture editor;
    take_snapshot(*editor.screen, *editor.state);
    const auto before = editor.screen->frame.pixels;
    EXPECT_EQ(editor.state->undo_upper[0], 0x80);  // width 640
    EXPECT_EQ(editor.state->undo_upper[2], 175);
    EXPECT_EQ(editor.state->undo_lower[2], 175);
    draw_line(*editor.screen, 0, 0, 639, 349, 12, LineShape::filled_box);
    restore_snapshot(*editor.screen, *editor.state);
    EXPECT_EQ(editor.screen->frame.pixels, before);
    // A second undo shows the same picture again.
    restore_snapshot(*editor.screen, *editor.state);
    EXPECT_EQ(editor.screen->frame.pixels, before);
}

TEST(CourseFiles, new_course_starts_over_with_an_empty_snapshot) {
    EditorFixture editor;
    editor.move_cursor_to(100, 100);
    place_hole(*editor.screen, *editor.state);
    EXPECT_TRUE(editor.state->snapshot_taken);
    auto fresh = std::make_unique<EditorState>();
    build_start_screen(*editor.screen, *fresh);
    EXPECT_FALSE(fresh->snapshot_taken);
    EXPECT_EQ(fresh->cursor_x, 5);
    EXPECT_EQ(fresh->anchor_x, no_anchor);
    EXPECT_EQ(editor.pixel(100, 100), 2);
}

}  // namespace
}  // namespace kuoppala
