// The picture editor's screen layout and command loop: the start screen, the help area that
// every command repaints, the key dispatch, the quit question and the closing screen. Builds
// on the tools, the course files and the console.
#pragma once
#include <string>

#include "editor/editor_state.h"
#include "screen/screen.h"

namespace kuoppala {

// Fresh snapshot, graphics mode, the colour-2 field, the help area, line 350, the start box,
// cursor (5, 5), no anchor.
void build_start_screen(Screen& screen, EditorState& state);

// The start box, help rows 23-28, the colour bar on row 27 and the separator line.
void redraw_help_area(Screen& screen, const EditorState& state);

// Runs commands until a New course is confirmed (then returns); quitting ends the program.
void run_command_loop(Screen& screen, EditorState& state);

enum class CommandOutcome { go_on, new_course };

// One command: the key compared as a whole string against the dispatch table.
CommandOutcome dispatch_key(Screen& screen, EditorState& state, const std::string& key);

// Keeps the cursor inside 5-635 x 5-345.
void clamp_cursor(EditorState& state);

// The quit question on row 28; "k" or "K" ends the program through the closing screen.
void ask_quit(Screen& screen);

// The closing screen on the character screen; ends the program with status 0.
[[noreturn]] void show_quit_screen(Screen& screen);

}  // namespace kuoppala
