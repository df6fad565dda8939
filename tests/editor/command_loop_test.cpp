/*
 * Checks the editor's key handling without running the program: keys go straight to dispatch_key,
 * and the resulting state and pixels are compared. Cursor moves need two calls, since dispatch_key
 * takes the step and clamp_cursor then brings it back within the course. The last two tests cover
 * the redrawing of the help area and the cutting of names from a directory listing.
 */
#include "editor/command_loop.h"

#include <gtest/gtest.h>

#include "editor/course_list_editor.h"
#include "editor_fixture.h"
#include "screen/console.h"

namespace kuoppala {
namespace {

TEST(CommandLoop, moves_step_five_and_the_clamp_keeps_the_cursor_on_the_course) {
    struct Case {
        int scan_code;
        int from_x, from_y;
        int to_x, to_y;
    };
    // The clamp holds x within 5 to 635 and y within 5 to 345. Code 71 from (5, 5) steps to (0, 0)
    // and is brought back to (5, 5).
    const Case cases[] = {
        {71, 100, 100, 95, 95},   {73, 100, 100, 105, 95},  {79, 100, 100, 95, 105},
        {81, 100, 100, 105, 105}, {72, 100, 100, 100, 95},  {75, 100, 100, 95, 100},
        {77, 100, 100, 105, 100}, {80, 100, 100, 100, 105}, {75, 5, 5, 5, 5},
        {72, 5, 5, 5, 5},         {71, 5, 5, 5, 5},         {81, 635, 345, 635, 345},
        {77, 635, 100, 635, 100}, {80, 100, 345, 100, 345}, {73, 635, 5, 635, 5},
    };
    for (const Case& c : cases) {
        EditorState state;
        state.cursor_x = c.from_x;
        state.cursor_y = c.from_y;
        Screen unused;
        EXPECT_EQ(dispatch_key(unused, state, extended_key(c.scan_code)), CommandOutcome::go_on);
        clamp_cursor(state);
        EXPECT_EQ(state.cursor_x, c.to_x) << "scan code " << c.scan_code << " from " << c.from_x;
        EXPECT_EQ(state.cursor_y, c.to_y) << "scan code " << c.scan_code << " from " << c.from_y;
    }
}

TEST(CommandLoop, keys_without_a_command_change_nothing) {
    EditorFixture editor;
    editor.move_cursor_to(100, 100);
    // This is a copy of the pixels, so later drawing cannot change what it is compared with.
    const auto before = editor.screen->frame.pixels;
    for (const std::string& key :
         std::vector<std::string>{"a", "6", "9", "0", "\r", " ", "#", extended_key(59)}) {
        EXPECT_EQ(dispatch_key(*editor.screen, *editor.state, key), CommandOutcome::go_on);
    }
    EXPECT_EQ(editor.screen->frame.pixels, before);
    EXPECT_EQ(editor.state->cursor_x, 100);
    EXPECT_EQ(editor.state->cursor_y, 100);
}

TEST(CommandLoop, a_letter_command_takes_either_case) {
    for (const char* undo : {"x", "X"}) {
        EditorFixture editor;
        editor.move_cursor_to(100, 100);
        // The hole turns the pixel from 2 to 0, so reading 2 again proves that the undo ran.
        dispatch_key(*editor.screen, *editor.state, "1");  // a hole, after the snapshot
        ASSERT_EQ(editor.pixel(100, 100), 0);
        EXPECT_EQ(dispatch_key(*editor.screen, *editor.state, undo), CommandOutcome::go_on);
        EXPECT_EQ(editor.pixel(100, 100), 2) << undo;
    }
}

TEST(CommandLoop, help_redraw_repaints_the_start_box_and_the_separator_line) {
    EditorFixture editor;
    // Filling the screen with 4 makes every repainted pixel stand out. The pixels at (59, 40) and
    // (96, 71), just outside the box, must keep it.
    draw_line(*editor.screen, 0, 0, 639, 479, 4, LineShape::filled_box);
    redraw_help_area(*editor.screen, *editor.state);
    for (int x = 0; x < 640; ++x) EXPECT_EQ(editor.pixel(x, 350), 7) << x;
    for (int y = 40; y <= 70; ++y)
        for (int x = 60; x <= 95; ++x) ASSERT_EQ(editor.pixel(x, y), 8);
    EXPECT_EQ(editor.pixel(59, 40), 4);
    EXPECT_EQ(editor.pixel(96, 71), 4);
}

TEST(CourseListEditor, listing_names_are_cut_at_eight_characters_unless_longer_names_go_on) {
    // The ninth character decides. In the RATA1 line it is a space, so eight characters stay,
    // padding included. In PITKANIMI1 it is a letter, so the name runs on to the next space.
    const std::pair<const char*, const char*> cases[] = {
        {"RATA1    KV1     56018 12-22-25  12:00p", "RATA1   "},
        {"ABCDEFGH KV1     56018 12-22-25  12:00p", "ABCDEFGH"},
        {"PITKANIMI1 KV1     56018 12-22-25  12:00p", "PITKANIMI1"},
        {"AB", "AB"},
        {"", ""},
        {"ABCDEFGHIJ", "ABCDEFGHIJ"},
    };
    for (const auto& [item, name] : cases) EXPECT_EQ(cut_listing_name(item), name) << item;
}

}  // namespace
}  // namespace kuoppala
