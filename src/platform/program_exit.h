// Ending a program from deep inside (Esc while aiming, the end of a game, a script that is used
// up) without exit(): the exception unwinds to main, which returns its status.
#pragma once

namespace kuoppala {
struct ProgramExit {
    int status = 0;
};

// The status of a program asked to end by SIGTERM (a desktop logout): 128 + the signal's
// number, as the shell reports a program the signal ended.
constexpr int terminated_status = 128 + 15;

// What main returns: the status, once the host knows the program has ended (a browser page
// is told, since a program that waited by suspending itself returns to no one).
int program_ended(int status);
}  // namespace kuoppala
