// vallimo: the course editor.
#include "editor/editor.h"
#include "platform/program_exit.h"

int main(int argc, char** argv) {
    return kuoppala::program_ended(kuoppala::run_editor(argc, argv));
}
