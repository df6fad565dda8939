// The picture editor's start screen, help area and command loop.
#include "editor/command_loop.h"

#include <string>

#include "editor/course_files.h"
#include "editor/tools.h"
#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "screen/console.h"
#include "screen/surface.h"

namespace kuoppala {

namespace {

// This box lies inside the picture and is filled again at every help redraw, so anything drawn
// there is covered after the next command.
void draw_start_box(Screen& screen) {
    draw_line(screen, 60, 40, 95, 70, 8, LineShape::filled_box);
}

// Row 350 is the first below the picture's rows 0-349, so the line is not part of a saved course.
void draw_separator_line(Screen& screen, const EditorState& state) {
    draw_line(screen, 0, 350, 640, 350, state.wall_colour, LineShape::line);
}

// Keeps a window close meaning Esc only while the loop waits for its command key.
struct CloseAsEscape {
    explicit CloseAsEscape(Screen& screen_) : screen(screen_) {
        screen.device->input.close_as_escape = true;
    }
    // Being a destructor, this also runs when polling throws, so the flag cannot stay set after
    // the wait.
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

// The order matters: the fill runs over the freshly cleared screen before any line could stop it,
// then the area from row 350 down is blacked out for the help text. The wall colour is set before
// the separator, which is drawn in it. Undo buffers, anchor and cursor are reset so that nothing
// of the previous course carries over.
void build_start_screen(Screen& screen, EditorState& state) {
    state.undo_upper.fill(0);
    state.undo_lower.fill(0);
    state.snapshot_taken = false;
    set_mode(screen, 12);
    clear_screen(screen);
    state.wall_colour = standard_wall_colour;
    flood_fill(screen, 0, 0, field_colour, field_colour);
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
               cp437("Numeronäppäimet (Num Lock pois) - Ohjaus [ESC] - Loppu [U] - Uusi rata"),
               true);
    print_text(screen, cp437("[1] - Reikä [2] - Kaksi värinen maalaus [3] - Maalaus"), true);
    print_text(screen,
               cp437("[4] - Veden reuna [5] - Veden väri [+] - Vallin piirto [-] - Vallin poisto"),
               true);
    print_text(screen, "[K] - Kirjoita [L] - Lataus [T] - Talletus [R] - Tied.lista [X] - Undo",
               true);
    // The blank rows wipe what earlier output left below the help text; the colour row is then
    // written from row 27.
    print_text(screen, blank_row, true);
    print_text(screen, blank_row, true);
    locate(screen, 27, 1);
    print_text(screen, cp437("Värit: "));
    // Each number is printed in the colour it stands for. Colour 15 is set again afterwards so
    // that later text does not inherit the last one used by a tool.
    for (int n = 0; n <= 15; ++n) {
        set_color(screen, n);
        print_integer(screen, n);
        print_text(screen, " ");
    }
    set_color(screen, 15);
    print_text(screen, "", true);
    draw_separator_line(screen, state);
}

// Cursor moves add a whole step without checking the limits, so the loop calls this after each
// command, before the cursor is drawn again.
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
    // 48 blanks cover the 45 characters of the question. It is erased before the key is acted on,
    // and any key but K in either case returns to the editor.
    print_text(screen, std::string(48, ' '), true);
    if (key == 'k') show_quit_screen(screen);
    // A window close that asked the question was answered: the next close asks again.
    screen.device->input.close_pending = false;
}

namespace {

// One command of the loop: its key, which for a letter may come in either case, and what it
// does.
struct Command {
    // Compared whole with the polled key, so an extended key matches only its full string. Letters
    // are stored small, because the other case is made with to_capitals.
    std::string key;
    bool either_case = false;
    CommandOutcome (*run)(Screen&, EditorState&) = nullptr;
    bool draws = false;  // may change the picture
};

// A cursor move by one step along x and y.
template <int step_x, int step_y>
CommandOutcome move_cursor(Screen&, EditorState& state) {
    state.cursor_x += step_x * cursor_step;
    state.cursor_y += step_y * cursor_step;
    return CommandOutcome::go_on;
}

// Adapts a tool taking the screen and the state to the signature of Command::run. The tool's own
// result, if it has one, is dropped and the loop goes on.
template <auto tool>
CommandOutcome use(Screen& screen, EditorState& state) {
    tool(screen, state);
    return CommandOutcome::go_on;
}

CommandOutcome draw_wall(Screen& screen, EditorState& state) {
    wall_tool(screen, state, state.wall_colour);
    return CommandOutcome::go_on;
}

// Removing a wall is drawing one in the field colour with the same tool.
CommandOutcome remove_wall(Screen& screen, EditorState& state) {
    wall_tool(screen, state, field_colour);
    return CommandOutcome::go_on;
}

// The new_course outcome makes run_command_loop return to its caller; a refusal leaves the loop
// running.
CommandOutcome start_new_course(Screen& screen, EditorState&) {
    return new_course(screen) ? CommandOutcome::new_course : CommandOutcome::go_on;
}

// Quitting is not reported as an outcome: a yes is handled inside ask_quit, and coming back from
// it means the editing continues.
CommandOutcome quit_question(Screen& screen, EditorState&) {
    ask_quit(screen);
    return CommandOutcome::go_on;
}

// The keypad's eight directions, then the commands in the order of the help area.
const Command commands[] = {
    {extended_key(ScanCode::home), false, move_cursor<-1, -1>},
    {extended_key(ScanCode::page_up), false, move_cursor<1, -1>},
    {extended_key(ScanCode::end), false, move_cursor<-1, 1>},
    {extended_key(ScanCode::page_down), false, move_cursor<1, 1>},
    {extended_key(ScanCode::up), false, move_cursor<0, -1>},
    {extended_key(ScanCode::left), false, move_cursor<-1, 0>},
    {extended_key(ScanCode::right), false, move_cursor<1, 0>},
    {extended_key(ScanCode::down), false, move_cursor<0, 1>},
    {std::string(key_escape), false, quit_question},
    {"u", true, start_new_course},
    {"1", false, use<place_hole>, true},
    {"2", false, use<two_colour_fill>, true},
    {"3", false, use<fill_tool>, true},
    {"4", false, use<water_edge_tool>, true},
    {"5", false, use<water_fill_tool>, true},
    {"+", false, draw_wall, true},
    {"-", false, remove_wall, true},
    {"k", true, use<text_tool>, true},
    {"l", true, use<load_course>},
    {"t", true, use<save_course>},
    {"r", true, use<show_file_list>},
    {"x", true, use<restore_snapshot>, true},
};

}  // namespace

CommandOutcome dispatch_key(Screen& screen, EditorState& state, const std::string& key) {
    // The first matching row wins, so "U" finds the row "u" through its capital form. A key
    // without a row changes nothing, and the loop just redraws.
    for (const Command& command : commands) {
        if (key == command.key || (command.either_case && key == to_capitals(command.key))) {
            // Marked first: a logout may come while the command waits for its input.
            if (command.draws) state.unsaved = true;
            return command.run(screen, state);
        }
    }
    return CommandOutcome::go_on;
}

void run_command_loop(Screen& screen, EditorState& state) {
    for (;;) {
        draw_cursor_overlay(screen, state);
        // Tells the handler below whether the cursor's marks are still on the picture, so that
        // they are removed exactly once whether the exit comes during the wait or inside a
        // command.
        bool overlay_drawn = true;
        try {
            const std::string key = wait_command_key(screen);
            // The marks must be gone before the command runs, or tools would work on a picture
            // that contains them.
            remove_cursor_overlay(screen, state);
            overlay_drawn = false;
            if (dispatch_key(screen, state, key) == CommandOutcome::new_course) return;
        } catch (const ProgramExit& exit) {
            // A logout keeps the unsaved drawing, without the cursor's marks on it.
            if (exit.status == terminated_status) {
                if (overlay_drawn) remove_cursor_overlay(screen, state);
                keep_unsaved_drawing(screen, state);
            }
            // Every exit goes on to the caller; only a logout saves the drawing first.
            throw;
        }
        clamp_cursor(state);
        redraw_help_area(screen, state);
    }
}

}  // namespace kuoppala
