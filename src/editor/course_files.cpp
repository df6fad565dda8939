// The undo snapshot, the course image pair on disk, New course and the course file list.
// Save, load and the list work on buffers of their own and take them over only when they have
// succeeded, so a failure shows its message and leaves picture and snapshot as they were.
#include "editor/course_files.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "course/course_image.h"
#include "editor/command_loop.h"
#include "editor/tools.h"
#include "files/file_access.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/surface.h"
#include "services/command_interpreter.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

struct CoursePair {
    CourseBuffer upper;
    CourseBuffer lower;
};

// Buffers that start as copies of the snapshot, so that the bytes past a block image carry
// over as they do in the snapshot itself.
std::unique_ptr<CoursePair> copy_of_snapshot(const EditorState& state) {
    auto pair = std::make_unique<CoursePair>();
    pair->upper = state.undo_upper;
    pair->lower = state.undo_lower;
    return pair;
}

void take_over(EditorState& state, const CoursePair& pair) {
    state.undo_upper = pair.upper;
    state.undo_lower = pair.lower;
    state.snapshot_taken = true;
}

// The message of a failed file command on the prompt row, until a key is pressed.
void show_failure(Screen& screen, const RunError& failure) {
    locate(screen, prompt_row, 1);
    print_text(screen, error_message(failure.number), true);
    wait_key(screen);
}

std::string ask_course_name(Screen& screen) {
    locate(screen, prompt_row, 1);
    std::string name = prompt_input_text(screen, cp437("Radan nimi (Ei päätettä!) : "), false);
    locate(screen, prompt_row, 1);
    print_text(screen, std::string(66, ' '), true);
    return name;
}

}  // namespace

void take_snapshot(Screen& screen, EditorState& state) {
    capture_course(screen, state.undo_upper, state.undo_lower);
    state.snapshot_taken = true;
}

void restore_snapshot(Screen& screen, const EditorState& state) {
    if (!state.snapshot_taken) return;
    put_course(screen, state.undo_upper, state.undo_lower, PutAction::overwrite);
}

void save_course(Screen& screen, EditorState& state) {
    const std::string name = ask_course_name(screen);
    if (name.empty()) return;
    auto pair = copy_of_snapshot(state);
    capture_course(screen, pair->upper, pair->lower);
    try {
        save_course_files(name, pair->upper, pair->lower);
    } catch (const RunError& failure) {
        show_failure(screen, failure);
        return;
    }
    take_over(state, *pair);
    state.unsaved = false;
}

void load_course(Screen& screen, EditorState& state) {
    const std::string name = ask_course_name(screen);
    if (name.empty()) return;
    auto pair = copy_of_snapshot(state);
    try {
        load_course_files(name, pair->upper, pair->lower);
        // Refused as putting it would be, before anything on screen changes.
        if (!course_fits(pair->upper, pair->lower)) raise_error(error::illegal_function_call);
    } catch (const RunError& failure) {
        show_failure(screen, failure);
        return;
    }
    take_over(state, *pair);
    restore_snapshot(screen, state);
    state.unsaved = false;
}

void keep_unsaved_drawing(Screen& screen, const EditorState& state) {
    if (!state.unsaved) return;
    std::string name;
    for (const char* candidate : {"PELASTUS", "PELASTU1", "PELASTU2", "PELASTU3", "PELASTU4",
                                  "PELASTU5", "PELASTU6", "PELASTU7", "PELASTU8", "PELASTU9"}) {
        // resolve_name finds a file of the name in any case of its letters.
        if (!path_exists(resolve_name(upper_file_name(candidate))) &&
            !path_exists(resolve_name(lower_file_name(candidate)))) {
            name = candidate;
            break;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr, "vallimo: the unsaved course is lost: PELASTUS to PELASTU9 exist\n");
        return;
    }
    auto pair = copy_of_snapshot(state);
    capture_course(screen, pair->upper, pair->lower);
    try {
        save_course_files(name, pair->upper, pair->lower);
    } catch (const RunError& failure) {
        std::fprintf(stderr, "vallimo: the unsaved course is lost: %s\n",
                     error_message(failure.number));
        return;
    }
    std::fprintf(stderr, "vallimo: the unsaved course is kept as %s\n", name.c_str());
}

bool new_course(Screen& screen) {
    locate(screen, prompt_row, 1);
    print_text(screen, "Uusi rata? (K/E)", true);
    const char key = wait_key(screen);
    locate(screen, prompt_row, 1);
    print_text(screen, std::string(19, ' '), true);
    return to_small(key) == 'k';
}

void show_file_list(Screen& screen, EditorState& state) {
    auto pair = copy_of_snapshot(state);
    capture_course(screen, pair->upper, pair->lower);
    clear_screen(screen);
    try {
        run_command(screen, "dir *.kv* /w/p");
    } catch (const RunError& failure) {
        clear_screen(screen);
        put_course(screen, pair->upper, pair->lower, PutAction::overwrite);
        redraw_help_area(screen, state);
        show_failure(screen, failure);
        return;
    }
    print_text(screen, cp437("--- Paina näppäintä ---"), true);
    wait_keypress(screen, 0);
    clear_screen(screen);
    take_over(state, *pair);
    restore_snapshot(screen, state);
    redraw_help_area(screen, state);
}

}  // namespace kuoppala
