// kuoppa: the mini-golf game.
#include "game/game.h"
#include "program_start.h"

int main(int argc, char** argv) {
    return kuoppala::run_program("kuoppa", kuoppala::run_game, argc, argv);
}
