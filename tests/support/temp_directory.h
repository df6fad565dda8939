// A fresh empty directory that is the current directory for the life of a test, with no file
// faults injected; the file tests that use it also get error_of.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_access.h"
#include "files/test_switches.h"
#include "support/error_of.h"
#include "support/files.h"

namespace kuoppala::testing {

// The fresh directory itself, for tests that hold it as a local: the previous current
// directory comes back and the directory is removed when the object ends.
class TempCurrentDirectory {
public:
    TempCurrentDirectory() : scratch_("kuoppala-") { std::filesystem::current_path(scratch_.path); }
    // Runs before the scratch directory goes, so that the directory is left first.
    ~TempCurrentDirectory() { std::filesystem::current_path(previous_); }
    TempCurrentDirectory(const TempCurrentDirectory&) = delete;
    TempCurrentDirectory& operator=(const TempCurrentDirectory&) = delete;

    const std::filesystem::path& path() const { return scratch_.path; }

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
    ScratchDir scratch_;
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
        write_file_bytes(path, std::string(bytes.begin(), bytes.end()));
    }
    static void write_text(const std::string& path, const std::string& text) {
        write_file_bytes(path, text);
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
