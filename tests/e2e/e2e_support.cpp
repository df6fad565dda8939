/*
 * Runs a program in a child process and collects its status and output, decodes palette PNGs into
 * plain index arrays, and saves pixels painted on an in-memory Screen. A run keeps its script and
 * captured output in a control directory of its own, apart from the directory under test. The two
 * writers set the mode, draw, copy the pixels to a buffer, then switch the process-wide working
 * directory just for the save.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "course/course_image.h"
#include "files/memory_image.h"
#include "screen/block_image.h"
#include "screen/surface.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Runs code with the current directory switched to `directory`.
struct CurrentDirectory {
    // The old directory is saved before the switch; if the switch throws, the destructor does not
    // run and nothing has changed.
    explicit CurrentDirectory(const fs::path& directory) : saved(fs::current_path()) {
        fs::current_path(directory);
    }
    ~CurrentDirectory() { fs::current_path(saved); }
    fs::path saved;
};

}  // namespace

RunResult run_program(const std::string& binary, const std::vector<std::string>& args,
                      const std::string& script_text, const fs::path& directory, const EnvList& env,
                      double timeout_s) {
    const fs::path control = kuoppala::testing::make_temp_directory("kuoppala-run-");
    const fs::path script_path = control / "input.script";
    const fs::path out_path = control / "stdout";
    const fs::path err_path = control / "stderr";
    write_file_bytes(script_path, script_text);

    // argv points into these strings, so this vector must be complete before the pointers are
    // taken: a later insertion could move the strings.
    std::vector<std::string> argv_text{binary};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The child leaves with _exit, so exit handlers and buffered output inherited from the parent
    // do not run twice. The caller sees 125 when this setup failed and 127 when execv did.
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(125);
        setenv("KUOPPALA_DEVICE", "headless", 1);
        setenv("KUOPPALA_INPUT", script_path.c_str(), 1);
        // Set last so that a caller can override the two defaults, as the logout test does with
        // KUOPPALA_DEVICE=sdl.
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }

    RunResult result;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    int wstatus = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            // The blocking wait reaps the killed child and fills wstatus, which gives 128 + 9 =
            // 137 unless the child had just ended by itself.
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
    result.out = read_file_text(out_path);
    result.err = read_file_text(err_path);
    // With an error code passed, a failed clean-up does not throw and lose the result.
    std::error_code ignored;
    fs::remove_all(control, ignored);
    return result;
}

PngIndices read_png_indices(const fs::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) throw std::runtime_error("cannot open " + path.string());
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngIndices picture;
    // libpng reports errors by jumping back here, with setjmp then returning nonzero. The read
    // structures are freed by hand; unique_ptr closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("bad PNG " + path.string());
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("not an indexed PNG: " + path.string());
    }
    // Pixels of 1, 2 or 4 bits are unpacked to one byte each, so a row takes width bytes.
    // png_read_update_info must follow for this to take effect.
    if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
    png_read_update_info(png, info);
    picture.width = int(png_get_image_width(png, info));
    picture.height = int(png_get_image_height(png, info));
    picture.indices.resize(std::size_t(picture.width) * picture.height);
    std::vector<png_bytep> rows(picture.height);
    for (int y = 0; y < picture.height; ++y)
        rows[y] = picture.indices.data() + std::size_t(y) * picture.width;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

void write_course(const fs::path& directory, const std::string& name,
                  const std::function<void(kuoppala::Screen&)>& draw) {
    auto screen = std::make_unique<kuoppala::Screen>();
    kuoppala::set_mode(*screen, 12);
    draw(*screen);
    auto upper = std::make_unique<kuoppala::CourseBuffer>();
    auto lower = std::make_unique<kuoppala::CourseBuffer>();
    upper->fill(0);
    lower->fill(0);
    kuoppala::capture_course(*screen, *upper, *lower);
    // The writer gets just the name, so the working directory decides where the files land.
    // Drawing has already run in the caller's directory.
    CurrentDirectory here(directory);
    kuoppala::save_course_files(name, *upper, *lower);
}

void write_picture(const fs::path& directory, const std::string& name, int width, int height,
                   const std::function<void(kuoppala::Screen&)>& draw) {
    auto screen = std::make_unique<kuoppala::Screen>();
    kuoppala::set_mode(*screen, 12);
    draw(*screen);
    std::vector<std::uint8_t> buffer(kuoppala::block_image_size(width, height));
    // Both corners are inclusive: an 8 x 400 block runs from (0, 0) to (7, 399).
    kuoppala::get_block(*screen, 0, 0, width - 1, height - 1, buffer);
    CurrentDirectory here(directory);
    kuoppala::save_memory_image(name, buffer, buffer.size());
}

// Only '\n' is removed, so "A\r\n" gives "A\r". Empty lines in the middle are kept, and an empty
// text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace e2e
