// The picture editor's one state record: cursor, anchor of the two-point tools, wall colour,
// the undo snapshot of the course area and the cursor overlay's saved pixels. A fresh record
// is made at start and at every New course.
#pragma once
#include <array>

#include "course/course_image.h"
#include "course/terrain.h"

namespace kuoppala {

// Course area and cursor range.
constexpr int course_rows = 350;
constexpr int cursor_step = 5;
constexpr int cursor_min = 5;
constexpr int cursor_max_x = 635;
constexpr int cursor_max_y = 345;
constexpr int no_anchor = -1;

// Colours the tools paint with: the ball's terrain, and the field a new course starts as (which
// "-" paints a wall away with).
constexpr int hole_colour = static_cast<int>(TerrainColour::hole);
constexpr int standard_wall_colour = static_cast<int>(TerrainColour::wall);
constexpr int water_colour = static_cast<int>(TerrainColour::water);
constexpr int field_colour = 2;

// What draw_cursor_overlay changed, so that remove_cursor_overlay can put it back.
struct CursorOverlay {
    // Top-left, bottom-left, top-right, bottom-right corner, centre.
    std::array<int, 5> saved_points{};
    float step_x = 0;
    float step_y = 0;
    std::array<int, 6> saved_band{};  // rubber-band dots 1-6
};

struct EditorState {
    int cursor_x = cursor_min;
    int cursor_y = cursor_min;
    int anchor_x = no_anchor;
    int anchor_y = 0;
    int wall_colour = standard_wall_colour;
    CourseBuffer undo_upper{};  // block image of course rows 0-174
    CourseBuffer undo_lower{};  // block image of course rows 175-349
    // False until the first snapshot, save, load or file list: the buffers hold no block yet.
    bool snapshot_taken = false;
    // A drawing command has run since the start, the last save or the last load: what a
    // logout, which cannot ask "Onko rata talletettu?", keeps as a recovery copy.
    bool unsaved = false;
    CursorOverlay overlay;
};

}  // namespace kuoppala
