// vallimo: the course editor.
#include "editor/editor.h"
#include "platform/program_exit.h"
#include "program_start.h"

// Runs the editor only when start-up yields a device; otherwise the status set by start_program is
// passed on.
int main(int argc, char** argv) {
    int status = 0;
    const auto device = kuoppala::start_program("vallimo", status);
    if (device) status = kuoppala::run_editor(*device, argc, argv);
    return kuoppala::program_ended(status);
}
