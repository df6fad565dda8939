// The editor's entry: on the screen the program start made, the choice between the
// course-list editor and the picture editor, the closing screen and the report of a failure
// that ends the editor.
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

#include "editor/command_loop.h"
#include "editor/course_list_editor.h"
#include "editor/editor.h"
#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "screen/console.h"
#include "screen/surface.h"
#include "services/random.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

// The picture editor: a New course ends the command loop, and the loop starts over with a
// fresh state and a fresh picture.
[[noreturn]] void run_picture_editor(Screen& screen) {
    for (;;) {
        auto state = std::make_unique<EditorState>();
        build_start_screen(screen, *state);
        run_command_loop(screen, *state);
    }
}

}  // namespace

[[noreturn]] void run_vallimo(Screen& screen, const std::string& command_line) {
    if (!command_line.empty() && command_line[0] == '#') {
        run_course_list_editor(screen, command_line.substr(1));
    }
    seed_random_from_clock(screen);
    run_picture_editor(screen);
}

[[noreturn]] void show_quit_screen(Screen& screen) {
    set_mode(screen, 0);
    print_text(screen, cp437("Vallimo lopetettu. Näkemiin!"), true);
    throw ProgramExit{0};
}

int report_fatal_error(Screen& screen, int error_number) {
    try {
        screen.device->input.close_as_escape = false;
        set_mode(screen, 0);
        if (screen.console.column != 1) print_text(screen, "", true);
        print_text(screen, error_message(error_number), true);
        print_text(screen, "Hit any key to return to system", false);
        wait_key(screen);
    } catch (const ProgramExit& exit) {
        // A window close ends the report at once; a used-up script keeps its own status.
        return exit.status == 0 ? 1 : exit.status;
    } catch (const RunError&) {
        return 1;
    }
    return 1;
}

int run_editor(Screen& screen, const std::string& command_line) {
    try {
        run_vallimo(screen, command_line);
    } catch (const RunError& failure) {
        return report_fatal_error(screen, failure.number);
    } catch (const std::bad_alloc&) {
        return report_fatal_error(screen, error::out_of_memory);
    }
}

}  // namespace kuoppala
