// The built-in command interpreter: understands the three command lines the programs hand to
// it ("type NAME | more", "dir PATTERN /w/p", "dir PATTERN > NAME") and answers any other with
// "Bad command or file name". No system shell is ever started.
#pragma once
#include <string_view>

#include "screen/screen.h"

namespace kuoppala {

void run_command(Screen& screen, std::string_view command_line);

}  // namespace kuoppala
