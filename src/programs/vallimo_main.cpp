// vallimo: the course editor.
#include "editor/editor.h"
#include "program_start.h"

int main(int argc, char** argv) {
    return kuoppala::run_program("vallimo", kuoppala::run_editor, argc, argv);
}
