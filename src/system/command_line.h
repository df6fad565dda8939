// The command tail as both programs read it: the arguments joined by blanks, leading blanks
// removed, a-z turned to A-Z (other characters and trailing blanks unchanged), as code page 437.
#pragma once
#include <string>

namespace kuoppala {

std::string read_command_line(int argc, char** argv);

}  // namespace kuoppala
