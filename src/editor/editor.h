// vallimo, the course editor: the program entry. On the screen the program start made, it runs
// either the course-list editor (a command line starting with "#") or the picture editor, and
// ends with the closing screen, or with the fatal report when an error escapes.
#pragma once
#include <string>

#include "screen/screen.h"

namespace kuoppala {

// The whole program on `screen`: returns its exit status (ProgramExit passes through).
int run_editor(Screen& screen, const std::string& command_line);

// Runs the editor on a screen whose device is attached; returns only by throwing (ProgramExit
// at the end, RunError for a failure that ends the editor).
[[noreturn]] void run_vallimo(Screen& screen, const std::string& command_line);

// The report of a failure that ends the editor: the message, then "Hit any key to return to
// system", a key, exit status 1.
int report_fatal_error(Screen& screen, int error_number);

}  // namespace kuoppala
