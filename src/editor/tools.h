// The cursor overlay and the painting tools of the picture editor: hole, fills, water edge and
// water fill, wall drawing and removal. Each tool works from the cursor in EditorState and
// takes the undo snapshot before it changes the picture.
#pragma once
#include <string>

#include "editor/editor_state.h"
#include "screen/screen.h"

namespace kuoppala {

// The row below the help area on which the tools, the course files and the quit question ask.
constexpr int prompt_row = 28;

void draw_cursor_overlay(Screen& screen, EditorState& state);
void remove_cursor_overlay(Screen& screen, EditorState& state);
// The first press of a two-point tool (walls, water edge): takes the undo snapshot, anchors at
// the cursor, marks that point in `mark_colour` and drops the keys pressed meanwhile.
void anchor_at_cursor(Screen& screen, EditorState& state, int mark_colour);

void place_hole(Screen& screen, EditorState& state);
void two_colour_fill(Screen& screen, EditorState& state);
void fill_tool(Screen& screen, EditorState& state);
void water_edge_tool(Screen& screen, EditorState& state);
void water_fill_tool(Screen& screen, EditorState& state);
// "+" draws with the wall colour, "-" with 2.
void wall_tool(Screen& screen, EditorState& state, int colour);
void text_tool(Screen& screen, EditorState& state);

// The colour an entered text means: the number it begins with, rounded halves to even (its low
// 8 bits when it is beyond the int range).
int colour_from_text(const std::string& text);
// A colour entry's value rounded half to even; beyond the int range only its low 8 bits, which
// are all that a colour draws with (error 6 only for a value too large to hold).
int colour_from_value(double value);

// Calls poll_key until the queue is empty, dropping the keys.
void discard_waiting_keys(Screen& screen);

}  // namespace kuoppala
