// Course image pairs: the upper half (rows 0-174) in NAME.kv2 and the lower half (rows
// 175-349) in NAME.kv1, each the first 56011 bytes of its 56012-byte buffer.
#include "course/course_image.h"

#include <array>

#include "files/file_access.h"
#include "files/memory_image.h"
#include "system/run_error.h"

namespace kuoppala {

namespace {

constexpr int half_rows = 175;

}  // namespace

std::string upper_file_name(const std::string& course_name) {
    return course_name + ".kv2";
}
std::string lower_file_name(const std::string& course_name) {
    return course_name + ".kv1";
}

void capture_course(Screen& screen, CourseBuffer& upper, CourseBuffer& lower) {
    get_block(screen, 0, 0, surface_width - 1, half_rows - 1, upper);
    get_block(screen, 0, half_rows, surface_width - 1, 2 * half_rows - 1, lower);
}

void save_course_files(const std::string& course_name, const CourseBuffer& upper,
                       const CourseBuffer& lower) {
    const auto upper_bytes = memory_image_bytes(upper, course_file_data_bytes);
    const auto lower_bytes = memory_image_bytes(lower, course_file_data_bytes);
    // Both halves change at once: readers never meet a new half beside an old one.
    replace_files(std::array{FileReplacement{upper_file_name(course_name), upper_bytes},
                             FileReplacement{lower_file_name(course_name), lower_bytes}});
}

namespace {

// A half whose file holds no whole block-image header would be put with whatever the buffer
// held before: refused as putting an empty block is.
void load_half(const std::string& name, CourseBuffer& buffer) {
    if (load_memory_image(name, buffer) < block_image_header_bytes)
        raise_error(error::illegal_function_call);
}

}  // namespace

void load_course_files(const std::string& course_name, CourseBuffer& upper, CourseBuffer& lower) {
    // Both halves come from one state of the folder, never one from before a save and one after.
    const FolderLock lock = lock_folder_of(upper_file_name(course_name), FolderLock::Mode::shared);
    load_half(upper_file_name(course_name), upper);
    load_half(lower_file_name(course_name), lower);
}

void check_course_half(const std::string& file_name, bool lower) {
    CourseBuffer buffer{};
    load_half(file_name, buffer);
    if (!block_fits(buffer, 0, lower ? half_rows : 0)) raise_error(error::illegal_function_call);
}

bool course_fits(const CourseBuffer& upper, const CourseBuffer& lower) {
    return block_fits(upper, 0, 0) && block_fits(lower, 0, half_rows);
}

void put_course(Screen& screen, const CourseBuffer& upper, const CourseBuffer& lower,
                PutAction action) {
    put_block(screen, 0, 0, upper, action);
    put_block(screen, 0, half_rows, lower, action);
}

}  // namespace kuoppala
