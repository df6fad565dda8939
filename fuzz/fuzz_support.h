// What the fuzz targets share: a device whose keys come from the fuzz input and whose clock is
// virtual, a scratch directory on a memory file system to work in, and the checks that end a
// run with a report (a failed check aborts, so libFuzzer keeps the input).
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/device.h"

namespace kuoppala::fuzzing {

// A failed property of the code under test: printed, then abort() so that the input is kept.
[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
    std::abort();
}

inline void check(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) fail(what, detail);
}

// Thrown by the device when the program waits for a key and the input has none left.
struct InputUsedUp {};

// Keys typed from a list (each one character or NUL and a scan code), one every 50 ms of a
// virtual clock that moves only while the program waits, as a user types them.
struct FuzzDevice : Device {
    static constexpr double key_interval_s = 0.05;

    std::deque<std::string> pending;
    double clock_s = 0;
    double next_key_s = 0;
    double sound_end = 0;
    int bells = 0;

    // Starts typing `keys` from now on.
    void type(std::deque<std::string> keys) {
        input.keyboard.keys.clear();
        pending = std::move(keys);
        next_key_s = clock_s + key_interval_s;
    }
    void deliver() {
        while (!pending.empty() && next_key_s <= clock_s + 1e-9) {
            auto& queue = input.keyboard.keys;
            if (queue.size() < KeyQueue::capacity) queue.push_back(pending.front());
            pending.pop_front();
            ++input.keyboard.press_count;
            next_key_s += key_interval_s;
        }
    }
    bool nothing_left() const { return pending.empty() && input.keyboard.keys.empty(); }

    void attach(const Frame*) override {}
    void pump() override { deliver(); }
    void idle_poll() override {
        if (nothing_left()) throw InputUsedUp{};
        clock_s += 0.001;
        deliver();
    }
    void wait_input() override {
        if (nothing_left()) throw InputUsedUp{};
        if (input.keyboard.keys.empty()) clock_s = std::max(clock_s, next_key_s);
        deliver();
    }
    void wait_input_for(double seconds) override {
        if (!(seconds > 0)) return;
        clock_s = pending.empty() ? clock_s + seconds : std::min(clock_s + seconds, next_key_s);
        deliver();
    }
    void sleep(double seconds) override {
        if (seconds > 0) clock_s += seconds;
        deliver();
    }
    void pause_passes(double) override {}
    double now_s() override { return clock_s; }
    LocalTime local_time() override { return {}; }
    void queue_tone(int, double duration_s) override {
        if (!(duration_s > 0)) return;
        sound_end = std::max(sound_end, clock_s) + duration_s;
    }
    void stop_sound() override { sound_end = clock_s; }
    double sound_end_s() override { return std::max(sound_end, clock_s); }
    void bell() override { ++bells; }
    void finish() override {}
};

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
// as the keypad sends them with Num Lock off); every other byte is that one character, so CR is
// Enter, 8 Backspace and 27 Esc.
inline std::string key_of_byte(unsigned char byte) {
    static const ScanCode cursor_keys[] = {ScanCode::home, ScanCode::up,       ScanCode::page_up,
                                           ScanCode::left, ScanCode::right,    ScanCode::end,
                                           ScanCode::down, ScanCode::page_down};
    if (byte >= 0x10 && byte <= 0x17) return extended_key(cursor_keys[byte - 0x10]);
    return std::string(1, static_cast<char>(byte));
}

}  // namespace kuoppala::fuzzing
