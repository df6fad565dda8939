// The end of a program in a browser page: the page is told, and shows how to start the program
// again. A main that has suspended itself at waits returns to no one who would notice.
#include <emscripten.h>

#include "platform/program_exit.h"

namespace {

EM_JS(void, page_program_ended, (int status), { Module.kuoppalaProgramEnded(status); });

}  // namespace

namespace kuoppala {

int program_ended(int status) {
    page_program_ended(status);
    return status;
}

}  // namespace kuoppala
