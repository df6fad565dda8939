// Helpers of the editor's end-to-end tests: running vallimo headless in a test directory,
// script lines that move the cursor, and reading shots back.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace editor_e2e {

inline std::string script_file(const std::string& name) {
    return e2e::read_file_text(std::filesystem::path(TEST_SOURCE_DIR) / "e2e" / "editor_scripts" /
                               name);
}

inline e2e::RunResult run_vallimo(const e2e::TempDir& dir, const std::string& script,
                                  const std::vector<std::string>& args = {},
                                  const e2e::EnvList& env = {}) {
    return e2e::run_program(VALLIMO_BINARY, args, script, dir.path, env);
}

// Script lines that move the cursor from (from_x, from_y) to (x, y) with the diagonal keys
// first; all coordinates are multiples of 5 inside the cursor range.
inline std::string move_cursor(int from_x, int from_y, int x, int y) {
    std::string lines;
    auto keys = [&lines](const char* name, int count) {
        if (count > 0) lines += "key " + std::string(name) + " *" + std::to_string(count) + "\n";
    };
    int dx = (x - from_x) / 5, dy = (y - from_y) / 5;
    while (dx != 0 && dy != 0) {
        const int n = std::min(std::abs(dx), std::abs(dy));
        const char* name = dx > 0 ? (dy > 0 ? "PgDn" : "PgUp") : (dy > 0 ? "End" : "Home");
        keys(name, n);
        dx += dx > 0 ? -n : n;
        dy += dy > 0 ? -n : n;
    }
    keys(dx > 0 ? "Right" : "Left", std::abs(dx));
    keys(dy > 0 ? "Down" : "Up", std::abs(dy));
    return lines;
}

inline std::string move_cursor(int x, int y) {
    return move_cursor(5, 5, x, y);
}

inline e2e::PngIndices shot(const e2e::TempDir& dir, const std::string& name) {
    return e2e::read_png_indices(dir / name);
}

// The rows of a .txt shot.
inline std::vector<std::string> text_rows(const e2e::TempDir& dir, const std::string& name) {
    return e2e::split_lines(e2e::read_file_text(dir / name));
}

// Pixels in rows 0-349 where two shots differ, as "(x,y) a->b" texts (at most `limit`).
inline std::vector<std::string> course_differences(const e2e::PngIndices& a,
                                                   const e2e::PngIndices& b, int limit = 10) {
    std::vector<std::string> found;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (a.at(x, y) == b.at(x, y)) continue;
            if (int(found.size()) < limit) {
                std::string difference = "(";
                difference += std::to_string(x) + "," + std::to_string(y) + ") " +
                              std::to_string(a.at(x, y)) + "->" + std::to_string(b.at(x, y));
                found.push_back(difference);
            }
        }
    }
    return found;
}

}  // namespace editor_e2e
