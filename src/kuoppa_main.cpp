// kuoppa: the mini-golf game.
#include "game/game.h"

int main(int argc, char** argv) {
    return kuoppala::run_game(argc, argv);
}
