// kuoppa: the mini-golf game.
#include "game/game.h"
#include "platform/program_exit.h"

int main(int argc, char** argv) {
    return kuoppala::program_ended(kuoppala::run_game(argc, argv));
}
