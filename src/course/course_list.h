// Course lists: one course base name per CR LF line, read item by item into a bounded list.
// Builds on the text-file item reader; the game reads its lists and its random draw here.
#pragma once
#include <string>
#include <vector>

namespace kuoppala {

// Reads the items of `name` until the end of file. More than `capacity` items is error 9; a
// missing file error 53; an empty file error 62.
std::vector<std::string> read_course_list(const std::string& name, std::size_t capacity);

}  // namespace kuoppala
