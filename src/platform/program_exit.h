// Ending a program from deep inside (Esc while aiming, the end of a game, a script that is used
// up) without exit(): the exception unwinds to main, which returns its status.
#pragma once

namespace kuoppala {
struct ProgramExit {
    int status = 0;
};
}  // namespace kuoppala
