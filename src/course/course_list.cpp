// Reading a course list: one item per entry until the end of the file, into a list of fixed
// capacity.
#include "course/course_list.h"

#include "course/text_file.h"
#include "system/run_error.h"

namespace kuoppala {

std::vector<std::string> read_course_list(const std::string& name, std::size_t capacity) {
    TextReader file = open_text_file(name);
    std::vector<std::string> entries;
    do {
        // The entry past the last one is out of range before anything is read into it.
        if (entries.size() >= capacity) raise_error(error::subscript_out_of_range);
        entries.push_back(read_text_item(file));
    } while (!at_end_of_file(file));
    return entries;
}

}  // namespace kuoppala
