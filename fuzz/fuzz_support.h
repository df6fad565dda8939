// What the fuzz targets share: the headless device typed to from the fuzz input, a scratch
// directory on a memory file system to work in, and the checks that end a
// run with a report (a failed check aborts, so libFuzzer keeps the input).
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_device.h"
#include "platform/key_strokes.h"
#include "platform/program_exit.h"

namespace kuoppala::fuzzing {

// A failed property of the code under test: printed, then abort() so that the input is kept.
[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
    std::abort();
}

inline void check(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) fail(what, detail);
}

// The targets type to the headless device (make_headless_device with no script) through the
// real key translation and its virtual clock, keys 50 ms apart as a user types them.

// Starts typing `keys` (queue codes, see key_strokes) from now on; what an earlier run left
// untyped or unread is dropped.
inline void type_keys(HeadlessDevice& device, const std::vector<std::string>& keys) {
    device.drop_input();
    device.feed(key_strokes(keys));
}

// Every key typed has been read.
inline bool input_used_up(const HeadlessDevice& device) {
    return device.events_left() == 0 && device.input.keyboard.keys.empty();
}

// The program asked for a key after the last one: the headless device ends it with status 3.
inline bool is_end_of_input(const ProgramExit& exit) {
    return exit.status == 3;
}

// `what` should have ended without asking for more keys than were typed and without ending the
// program, but `exit` came.
[[noreturn]] inline void fail_on_exit(const ProgramExit& exit, const std::string& what) {
    fail(is_end_of_input(exit) ? "asked for more keys than it needs:" : "ended the program:",
         what + " (status " + std::to_string(exit.status) + ")");
}

// Makes a fresh scratch directory (on /dev/shm when there is one, so that the many small files
// cost no disk writes) and makes it the current directory for the rest of the run.
inline void enter_scratch_directory(const char* target) {
    namespace fs = std::filesystem;
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / (std::string("kuoppala-") + target + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    // The directory goes when the process ends normally (libFuzzer's -runs and time limits).
    static const fs::path removed_at_exit = dir;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(removed_at_exit, ignored);
    });
}

// Writes `bytes` to `name` in the current directory, plainly (no temporary file, no sync).
inline void write_plain_file(const std::string& name, std::string_view bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) fail("cannot write the scratch file", name);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        fail("cannot write the scratch file", name);
    std::fclose(file);
}

// The key a byte stands for: bytes 0x10-0x17 are the eight cursor keys (NUL and the scan code,
// as the keypad sends them with Num Lock off); CR is Enter, 8 Backspace, 9 Tab and 27 Esc; the
// other bytes no key types (the rest below the blank, 0x7F) are a press that queues nothing, as
// Shift; every other byte is that one character.
inline std::string key_of_byte(unsigned char byte) {
    static const ScanCode cursor_keys[] = {ScanCode::home, ScanCode::up,       ScanCode::page_up,
                                           ScanCode::left, ScanCode::right,    ScanCode::end,
                                           ScanCode::down, ScanCode::page_down};
    if (byte >= 0x10 && byte <= 0x17) return extended_key(cursor_keys[byte - 0x10]);
    const std::string code(1, static_cast<char>(byte));
    return is_typable(code) ? code : std::string();
}

}  // namespace kuoppala::fuzzing
