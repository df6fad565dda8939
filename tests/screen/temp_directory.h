// A fresh empty directory that is the current directory for the life of a test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screen/file_access.h"
#include "screen/run_error.h"

namespace kuoppala::testing {

// Googletest builds a new fixture for each test and calls SetUp before the body and TearDown after
// it, so relative paths in a test resolve inside its own directory. The current directory belongs
// to the whole process, so tests sharing one process must not run on parallel threads.
class InTempDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        enter();
        clear_faults();
    }
    // Makes a fresh directory the current one.
    void enter() {
        previous_ = std::filesystem::current_path();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a mutable
        // string; after the call it holds the real directory name.
        std::string pattern = (std::filesystem::temp_directory_path() / "kuoppala-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        clear_faults();
        // Step out before deleting, so the process is not left standing in a removed directory.
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    static void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static void write_text(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    static std::vector<std::uint8_t> bytes_of(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the directory, as stored on disk, sorted.
    static std::vector<std::string> names_in(const std::string& directory = ".") {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets a test compare against a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

// Returns 0 when nothing is thrown. Exceptions other than RunError pass through to the test.
inline int error_of(auto&& operation) {
    try {
        operation();
    } catch (const RunError& failure) {
        return failure.number;
    }
    return 0;
}

}  // namespace kuoppala::testing
