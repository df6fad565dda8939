// The picture editor's start screen, help area and command loop.
#include "editor/command_loop.h"

#include "editor/course_files.h"
#include "editor/tools.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/surface.h"

namespace kuoppala {

namespace {

constexpr int prompt_row = 28;

void draw_start_box(Screen& screen) {
    draw_line(screen, 60, 40, 95, 70, 8, LineShape::filled_box);
}

void draw_separator_line(Screen& screen, const EditorState& state) {
    draw_line(screen, 0, 350, 640, 350, state.wall_colour, LineShape::line);
}

// Keeps a window close meaning Esc only while the loop waits for its command key.
struct CloseAsEscape {
    explicit CloseAsEscape(Screen& screen_) : screen(screen_) {
        screen.device->input.close_as_escape = true;
    }
    ~CloseAsEscape() { screen.device->input.close_as_escape = false; }
    Screen& screen;
};

std::string wait_command_key(Screen& screen) {
    CloseAsEscape guard(screen);
    std::string key;
    while (key.empty()) key = poll_key(screen);
    return key;
}

}  // namespace

void build_start_screen(Screen& screen, EditorState& state) {
    state.undo_upper.fill(0);
    state.undo_lower.fill(0);
    state.snapshot_taken = false;
    set_mode(screen, 12);
    clear_screen(screen);
    state.wall_colour = 7;
    flood_fill(screen, 0, 0, 2, 2);
    draw_line(screen, 0, 350, 640, 480, 0, LineShape::filled_box);
    draw_separator_line(screen, state);
    draw_start_box(screen);
    state.anchor_x = no_anchor;
    state.cursor_x = cursor_min;
    state.cursor_y = cursor_min;
    redraw_help_area(screen, state);
}

void redraw_help_area(Screen& screen, const EditorState& state) {
    static const std::string blank_row(80, ' ');
    draw_start_box(screen);
    locate(screen, 23, 1);
    print_text(screen,
               "Numeron\x84pp\x84imet (Num Lock pois) - Ohjaus [ESC] - Loppu [U] - Uusi rata",
               true);
    print_text(screen, "[1] - Reik\x84 [2] - Kaksi v\x84rinen maalaus [3] - Maalaus", true);
    print_text(screen,
               "[4] - Veden reuna [5] - Veden v\x84ri [+] - Vallin piirto [-] - Vallin poisto",
               true);
    print_text(screen, "[K] - Kirjoita [L] - Lataus [T] - Talletus [R] - Tied.lista [X] - Undo",
               true);
    print_text(screen, blank_row, true);
    print_text(screen, blank_row, true);
    locate(screen, 27, 1);
    print_text(screen, "V\x84rit: ");
    for (int n = 0; n <= 15; ++n) {
        set_color(screen, n);
        print_integer(screen, n);
        print_text(screen, " ");
    }
    set_color(screen, 15);
    print_text(screen, "", true);
    draw_separator_line(screen, state);
}

void clamp_cursor(EditorState& state) {
    if (state.cursor_x > cursor_max_x) state.cursor_x = cursor_max_x;
    if (state.cursor_x < cursor_min) state.cursor_x = cursor_min;
    if (state.cursor_y > cursor_max_y) state.cursor_y = cursor_max_y;
    if (state.cursor_y < cursor_min) state.cursor_y = cursor_min;
}

void ask_quit(Screen& screen) {
    locate(screen, prompt_row, 1);
    print_text(screen, "Lopetatko? (K/E)        Onko rata talletettu?", true);
    const char key = to_small(wait_key(screen));
    locate(screen, prompt_row, 1);
    print_text(screen, std::string(48, ' '), true);
    if (key == 'k') show_quit_screen(screen);
    // A window close that asked the question was answered: the next close asks again.
    screen.device->input.close_pending = false;
}

CommandOutcome dispatch_key(Screen& screen, EditorState& state, const std::string& key) {
    const auto is = [&key](const char* a, const char* b = nullptr) {
        return key == a || (b != nullptr && key == b);
    };
    if (key == extended_key(71)) {
        state.cursor_y -= cursor_step;
        state.cursor_x -= cursor_step;
    } else if (key == extended_key(73)) {
        state.cursor_y -= cursor_step;
        state.cursor_x += cursor_step;
    } else if (key == extended_key(79)) {
        state.cursor_y += cursor_step;
        state.cursor_x -= cursor_step;
    } else if (key == extended_key(81)) {
        state.cursor_y += cursor_step;
        state.cursor_x += cursor_step;
    } else if (key == extended_key(72)) {
        state.cursor_y -= cursor_step;
    } else if (key == extended_key(75)) {
        state.cursor_x -= cursor_step;
    } else if (key == extended_key(77)) {
        state.cursor_x += cursor_step;
    } else if (key == extended_key(80)) {
        state.cursor_y += cursor_step;
    } else if (is("k", "K")) {
        text_tool(screen, state);
    } else if (is("+")) {
        wall_tool(screen, state, state.wall_colour);
    } else if (is("-")) {
        wall_tool(screen, state, 2);
    } else if (is("1")) {
        place_hole(screen, state);
    } else if (is("2")) {
        two_colour_fill(screen, state);
    } else if (is("3")) {
        fill_tool(screen, state);
    } else if (is("4")) {
        water_edge_tool(screen, state);
    } else if (is("5")) {
        water_fill_tool(screen, state);
    } else if (is("x", "X")) {
        restore_snapshot(screen, state);
    } else if (is("t", "T")) {
        save_course(screen, state);
    } else if (is("l", "L")) {
        load_course(screen, state);
    } else if (is("u", "U")) {
        if (new_course(screen)) return CommandOutcome::new_course;
    } else if (key == key_escape) {
        ask_quit(screen);
    } else if (is("r", "R")) {
        show_file_list(screen, state);
    }
    return CommandOutcome::go_on;
}

void run_command_loop(Screen& screen, EditorState& state) {
    for (;;) {
        draw_cursor_overlay(screen, state);
        const std::string key = wait_command_key(screen);
        remove_cursor_overlay(screen, state);
        if (dispatch_key(screen, state, key) == CommandOutcome::new_course) return;
        clamp_cursor(state);
        redraw_help_area(screen, state);
    }
}

}  // namespace kuoppala
