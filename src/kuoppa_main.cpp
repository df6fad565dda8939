// kuoppa: the mini-golf game.
#include "game/game.h"
#include "platform/program_exit.h"
#include "program_start.h"

// Runs the game only if start_program yields a device; either way the status passes through
// program_ended.
int main(int argc, char** argv) {
    int status = 0;
    const auto device = kuoppala::start_program("kuoppa", status);
    if (device) status = kuoppala::run_game(*device, argc, argv);
    return kuoppala::program_ended(status);
}
