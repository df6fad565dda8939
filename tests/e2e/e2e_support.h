// Shared helpers of the end-to-end tests: a fresh temporary directory per test, running a real
// program headless with a script and extra environment, reading PNG shots as colour indices,
// reading and writing files, and writing course files drawn on a Screen.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "screen/screen.h"
#include "support/files.h"

namespace e2e {

// A directory made fresh for one test and removed with everything in it afterwards
// (kept when KUOPPALA_KEEP_TEST_DIRS is set, for looking at a failure).
using TempDir = kuoppala::testing::ScratchDir;

// The distribution the build makes (the programs and the shipped data), and its course checker.
inline const std::filesystem::path dist_dir = std::filesystem::path(PROJECT_BINARY_DIR) / "dist";
inline const std::string checker_binary = (dist_dir / "tarkistin").string();

struct RunResult {
    int status = -1;  // exit status; 128 + signal when killed by a signal
    std::string out;  // standard output
    std::string err;  // standard error
};

using EnvList = std::vector<std::pair<std::string, std::string>>;

// Runs `binary` with `args` in `directory`, headless (KUOPPALA_DEVICE=headless), with
// `script_text` as its input script (written to a file outside `directory`), standard input
// from /dev/null and `env` added to (or replacing in) the environment. A run that takes longer
// than `timeout_s` is killed (status 128 + 9).
RunResult run_program(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& script_text, const std::filesystem::path& directory,
                      const EnvList& env = {}, double timeout_s = 60);

struct PngIndices {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width * height palette indices

    int at(int x, int y) const { return indices[std::size_t(y) * width + x]; }
};

// Reads an 8-bit (or smaller) indexed PNG; throws std::runtime_error when it is not one.
PngIndices read_png_indices(const std::filesystem::path& path);

using kuoppala::testing::read_file_bytes;
using kuoppala::testing::read_file_text;
using kuoppala::testing::write_file_bytes;

// Draws a course with `draw` on a fresh graphics Screen (no device; all colour 0 at first) and
// writes it as NAME.kv2 and NAME.kv1 into `directory` with the project's own course writer.
void write_course(const std::filesystem::path& directory, const std::string& name,
                  const std::function<void(kuoppala::Screen&)>& draw);

// Writes a memory-image file holding one w x h block image of the pixels that `draw` paints
// on a fresh graphics Screen, from its top-left corner (0, 0).
void write_picture(const std::filesystem::path& directory, const std::string& name, int width,
                   int height, const std::function<void(kuoppala::Screen&)>& draw);

// The lines of a text (split at '\n', a trailing empty piece dropped).
std::vector<std::string> split_lines(const std::string& text);

}  // namespace e2e
