// The error screen: any failure of the game ends here, with its number on a blue screen.
#include "game/stages.h"
#include "screen/console.h"
#include "screen/surface.h"

namespace kuoppala {

// Called by run_stages after its loop has ended; it blocks until a key is pressed and then
// returns, so the caller still decides the exit status.
void show_fatal_error(Screen& screen, int error_number) {
    screen.device->set_input_owner(1, InputMoment::prompt);
    // A stage may fail while the course is showing, so the mode is set before any text is placed.
    set_mode(screen, 0);
    set_color(screen, 15, 1);
    clear_screen(screen);
    locate(screen, 8, 35);
    set_color(screen, 1, 15);
    print_text(screen, " Kuoppala ", true);
    set_color(screen, 15, 1);
    const struct {
        int row, column;
        const char* text;
    } lines[] = {
        {11, 17, "Program did something wrong??? Closing program..."},
        {12, 19, "Think what you did before it stopped working."},
        {13, 15, "Did you do something weird? If you did try fixing it"},
        {14, 33, "and start again..."},
        {16, 33, "Press any key..."},
    };
    // Each text has its own fixed column, so a text of another length needs a new one.
    for (const auto& line : lines) {
        locate(screen, line.row, line.column);
        print_text(screen, line.text, true);
    }
    locate(screen, 18, 35);
    print_text(screen, "Error no:");
    // No locate comes between, so the number follows its label on row 18.
    print_integer(screen, error_number, true);
    wait_key(screen);
    set_color(screen, 7, 0);
    clear_screen(screen);
    print_text(screen, "- Hehhee...", true);
    print_text(screen, "", true);
}

}  // namespace kuoppala
