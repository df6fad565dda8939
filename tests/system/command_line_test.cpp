/*
 * Runs read_command_line on argument lists built by hand and compares the single tail string it
 * returns, non-ASCII letters in code page 437.
 */
#include "system/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kuoppala {
namespace {

TEST(CommandLine, tail_is_joined_trimmed_at_the_front_and_raised) {
    const struct {
        std::vector<std::string> arguments;
        std::string tail;
    } cases[] = {
        {{}, ""},
        {{"poistilasto"}, "POISTILASTO"},
        {{"POISTILASTO "}, "POISTILASTO "},  // a trailing blank stays
        {{"  3", "my.lst"}, "3 MY.LST"},
        {{"3,", "", "", "my.lst"}, "3,   MY.LST"},
        {{"*rata1"}, "*RATA1"},
        {{"r\xC3\xA4t\xC3\xA4"}, "R\x84T\x84"},  // "ä" stays lower case, in code page 437
        {{"#c:\\radat\\"}, "#C:\\RADAT\\"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kuoppa")};
        for (const auto& argument : c.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // The count leaves out the closing null, as main's does. For "3,", "", "", "my.lst" it is
        // 5 with the program name, and each empty argument still brings its joining blank, hence
        // three blanks in a row.
        EXPECT_EQ(read_command_line(int(argv.size() - 1), argv.data()), c.tail);
    }
}

}  // namespace
}  // namespace kuoppala
