// A scratch directory of a test's own, removed when the test ends, and whole-file reads, for
// tests that write files by path without changing the current directory.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kuoppala::testing {

struct ScratchDir {
    std::filesystem::path path;
    // The process id and the test's name keep tests that run side by side apart.
    ScratchDir() {
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("kuoppala_" + std::to_string(::getpid()) + "_" + test.test_suite_name() + "_" +
                test.name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kuoppala::testing
