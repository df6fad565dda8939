// The built-in command interpreter: understands the three command lines the programs hand to
// it ("type NAME | more", "dir PATTERN /w/p", "dir PATTERN > NAME") and answers any other with
// "Bad command or file name". No system shell is ever started.
#pragma once
#include <string_view>

#include "screen/screen.h"

namespace kuoppala {

void run_command(Screen& screen, std::string_view command_line);

// The error number of the last "dir PATTERN > NAME" whose output file could not be written
// (61 on a full disk), 0 when it was written. The command itself reports no failure, as a
// shell does not; a caller that goes on to read the file can say what really happened.
int last_redirection_error();

}  // namespace kuoppala
