// Course image pairs: a course's rows 0-174 in NAME.kv2 and rows 175-349 in NAME.kv1, each a
// memory-image file of the first 56011 bytes of a 56012-byte buffer holding the half's block.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "screen/block_image.h"
#include "screen/screen.h"

namespace kuoppala {

constexpr std::size_t course_buffer_bytes = 56012;  // 28006 16-bit words
constexpr std::size_t course_file_data_bytes = 56011;
using CourseBuffer = std::array<std::uint8_t, course_buffer_bytes>;

std::string upper_file_name(const std::string& course_name);  // name + ".kv2"
std::string lower_file_name(const std::string& course_name);  // name + ".kv1"

// Captures rows 0-174 into `upper` and 175-349 into `lower`.
void capture_course(Screen& screen, CourseBuffer& upper, CourseBuffer& lower);
// Saves both buffers (56011 bytes each) as one change: after a failure or a crash the pair on
// disk is the old one or the new one, never one half of each.
void save_course_files(const std::string& course_name, const CourseBuffer& upper,
                       const CourseBuffer& lower);
// Loads ".kv2" into `upper`, then ".kv1" into `lower`. A half whose file states fewer bytes
// than a block image's header (width and height) is error 5.
void load_course_files(const std::string& course_name, CourseBuffer& upper, CourseBuffer& lower);
// Reads one half as the game does (`lower`: a ".kv1", put at row 175) and raises the error the
// game would meet putting it: 54 for a file that is no such memory image, 5 for a half without
// a whole header or one that does not fit its place.
void check_course_half(const std::string& file_name, bool lower);
// Whether both halves can be put in their places (error 5 otherwise).
bool course_fits(const CourseBuffer& upper, const CourseBuffer& lower);
// Puts `upper` at (0, 0) and `lower` at (0, 175).
void put_course(Screen& screen, const CourseBuffer& upper, const CourseBuffer& lower,
                PutAction action);

}  // namespace kuoppala
