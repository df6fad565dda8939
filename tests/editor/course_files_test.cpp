/*
 * Checks the editor's undo: take_snapshot stores the course picture as two halves in the editor
 * state, and restore_snapshot paints them back over whatever was drawn since.
 */
#include "editor/course_files.h"

#include <gtest/gtest.h>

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
    // Low bytes of the stored sizes: 640 is 0x280, which leaves 0x80. The halves are 175 rows
    // each, together the rows 0 to 349 painted over below.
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

}  // namespace
}  // namespace kuoppala
