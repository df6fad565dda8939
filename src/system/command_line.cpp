// The command tail: the arguments joined by blanks and turned into code page 437, leading
// blanks removed and a-z raised to A-Z; everything else, trailing blanks too, is kept.
#include "system/command_line.h"

#include "platform/cp437.h"

namespace kuoppala {

std::string read_command_line(int argc, char** argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    std::string text = utf8_to_cp437(tail);
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                   : text.find_first_not_of(' '));
    return to_capitals(text);
}

}  // namespace kuoppala
