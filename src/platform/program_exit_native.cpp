// The end of a program natively: main's return value is the process's exit status.
#include "platform/program_exit.h"

namespace kuoppala {

int program_ended(int status) {
    return status;
}

}  // namespace kuoppala
