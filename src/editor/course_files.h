// The course beyond the screen: the one-level undo snapshot, saving and loading the course
// image pair, New course and the list of course files. A failed save, load or list leaves the
// editor running with its picture and snapshot as they were and shows the error on row 28.
#pragma once
#include "editor/editor_state.h"
#include "screen/screen.h"

namespace kuoppala {

void take_snapshot(Screen& screen, EditorState& state);
// Puts the snapshot back; does nothing while no snapshot exists.
void restore_snapshot(Screen& screen, const EditorState& state);

void save_course(Screen& screen, EditorState& state);
void load_course(Screen& screen, EditorState& state);
// The picture as it stands, when it holds unsaved drawing, saved as the first course name of
// PELASTUS, PELASTU1 ... PELASTU9 that no file uses; for an end that cannot ask (a logout).
// Says on standard error where it went; a failure only loses the copy.
void keep_unsaved_drawing(Screen& screen, const EditorState& state);
// The New course question; true when the user confirmed with "k".
bool new_course(Screen& screen);
void show_file_list(Screen& screen, EditorState& state);

}  // namespace kuoppala
