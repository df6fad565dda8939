/*
 * Checks that read_course_list turns a text file into course names in file order, and that it
 * fails with a distinct error for too many names, an empty file, a missing file and a missing
 * folder.
 */
#include "course/course_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_directory.h"
#include "system/run_error.h"

namespace kuoppala {
namespace {

using CourseList = testing::InTempDirectory;
using testing::error_of;
using Names = std::vector<std::string>;

TEST_F(CourseList, six_byte_list_and_its_variants) {
    write_bytes("lista", {0x41, 0x0D, 0x0A, 0x42, 0x0D, 0x0A});
    EXPECT_EQ(read_course_list("LISTA", 100), (Names{"A", "B"}));
    // The last CR LF ends an empty line of its own, which counts as a third, empty name.
    write_text("lista2", "A\r\nB\r\n\r\n");
    EXPECT_EQ(read_course_list("lista2", 100), (Names{"A", "B", ""}));
    write_text("lista3", "KURSSIT\\RATA1\r\nRATA2");
    EXPECT_EQ(read_course_list("lista3", 100), (Names{"KURSSIT\\RATA1", "RATA2"}));
}

TEST_F(CourseList, capacity_and_failures) {
    std::string hundred;
    for (int i = 1; i <= 100; ++i) hundred += "R" + std::to_string(i) + "\r\n";
    write_text("sata", hundred);
    write_text("satayksi", hundred + "R101\r\n");
    EXPECT_EQ(read_course_list("sata", 100).size(), 100u);
    EXPECT_EQ(read_course_list("sata", 100).back(), "R100");
    // The limit is on names: 100 fit, and the 101st raises an error instead of being dropped.
    EXPECT_EQ(error_of([] { read_course_list("satayksi", 100); }), error::subscript_out_of_range);
    EXPECT_EQ(read_course_list("satayksi", 200).size(), 101u);

    write_text("tyhja", "");
    // An empty file is an error, not an empty list.
    EXPECT_EQ(error_of([] { read_course_list("tyhja", 100); }), error::input_past_end);
    EXPECT_EQ(error_of([] { read_course_list("radat.dat", 100); }), error::file_not_found);
    EXPECT_EQ(error_of([] { read_course_list("ei\\radat.dat", 100); }), error::path_not_found);
}

}  // namespace
}  // namespace kuoppala
