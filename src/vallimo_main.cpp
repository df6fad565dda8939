// vallimo: the course editor.
#include "editor/editor.h"

int main(int argc, char** argv) {
    return kuoppala::run_editor(argc, argv);
}
