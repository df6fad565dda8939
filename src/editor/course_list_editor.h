// The course-list editor: lists the course files of a directory on the character screen,
// lets the user tick them and writes the ticked ones as a course list. Builds on the command
// interpreter's directory listing, the text-file reader and the console.
#pragma once
#include <array>
#include <string>

#include "screen/screen.h"

namespace kuoppala {

constexpr int max_list_entries = 160;
inline const std::string listing_file = "#temppi#.dir";
inline const std::string name_file = "#tempp2#.dir";

struct CourseListState {
    std::string list_directory;  // with its closing "\" when not empty
    std::array<std::string, max_list_entries + 1> course_entries;  // 1-based
    std::array<int, max_list_entries + 1> selected{};              // 1-based
    int entry_count = 0;
    int cursor_entry = 1;
};

// Runs the course-list editor for `directory` (the command line after "#"); ends the program.
[[noreturn]] void run_course_list_editor(Screen& screen, const std::string& directory);

// The course name that a listing item offers: its first eight characters, extended by the
// non-blank characters that follow them (a long name is listed whole).
std::string cut_listing_name(const std::string& item);

}  // namespace kuoppala
