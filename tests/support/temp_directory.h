// A fresh empty directory that is the current directory for the life of a test, with no file
// faults injected; the file tests that use it also get error_of.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/file_access.h"
#include "support/error_of.h"
#include "support/files.h"

namespace kuoppala::testing {

// The fresh directory itself, for tests that hold it as a local: the previous current
// directory comes back and the directory is removed when the object ends.
class TempCurrentDirectory {
public:
    TempCurrentDirectory()
        : previous_(std::filesystem::current_path()), path_(make_temp_directory("kuoppala-")) {
        std::filesystem::current_path(path_);
    }
    ~TempCurrentDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempCurrentDirectory(const TempCurrentDirectory&) = delete;
    TempCurrentDirectory& operator=(const TempCurrentDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

class InTempDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        enter();
        clear_faults();
    }
    // Makes a fresh directory the current one.
    void enter() {
        current_.emplace();
        directory_ = current_->path();
    }
    void TearDown() override {
        clear_faults();
        current_.reset();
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
        return read_file_bytes(path);
    }
    // The names in the directory, as stored on disk, sorted.
    static std::vector<std::string> names_in(const std::string& directory = ".") {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::optional<TempCurrentDirectory> current_;
    std::filesystem::path directory_;
};

}  // namespace kuoppala::testing
