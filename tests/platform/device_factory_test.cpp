/*
 * Builds devices from environment variables alone and checks what the settings turn into: a
 * scripted headless device with its clock, the defaults, and the refusal of bad values. Each case
 * sets variables through an Environment, reads them with read_settings_from_environment and passes
 * the result to make_device. The variables belong to the whole process, so they have to be set
 * before the settings are read, and each case clears them before it starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/device_factory.h"
#include "platform/program_exit.h"
#include "platform/settings.h"

namespace kuoppala {
namespace {

// Sets the device's variables for one test and clears them afterwards.
struct Environment {
    // Clearing here as well as in the destructor keeps variables from the caller's shell out of
    // the test.
    Environment() { clear(); }
    ~Environment() { clear(); }
    static void clear() {
        for (const char* name : {"KUOPPALA_DEVICE", "KUOPPALA_INPUT", "KUOPPALA_CLOCK",
                                 "KUOPPALA_SCALE", "KUOPPALA_FULLSCREEN", "KUOPPALA_SOUND_LOG"})
            ::unsetenv(name);
    }
    void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
};

// The exit status and the message of a refused environment.
std::pair<int, std::string> refusal() {
    ::testing::internal::CaptureStderr();
    // Stays -1 when make_device accepts the settings, so a missing refusal fails the comparison
    // with 2.
    int status = -1;
    try {
        make_device("kuoppa", read_settings_from_environment());
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    return {status, ::testing::internal::GetCapturedStderr()};
}

TEST(DeviceFactory, headless_takes_its_script_and_start_time_from_the_environment) {
    Environment env;
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("factory_" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream closes at the end of this statement, so the line is on disk before
    // make_device reads it.
    std::ofstream(script) << "+1 key Enter\n";
    env.set("KUOPPALA_DEVICE", "headless");
    env.set("KUOPPALA_INPUT", script.string());
    env.set("KUOPPALA_CLOCK", "1999-12-31 23:59:58");
    auto device = make_device("kuoppa", read_settings_from_environment());
    // Removed before the first wait, so the test also requires that the script was read in full
    // while the device was made.
    std::filesystem::remove(script);
    device->wait_input();
    EXPECT_EQ(device->input.keyboard.keys.front(), "\r");
    const LocalTime t = device->local_time();
    // The script's +1 moves the clock on by one second, from 23:59:58 to 23:59:59.
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{1999, 12, 31, 23, 59, 59}));

    // Its constructor clears what env set above, so the second device gets no script and no start
    // time.
    Environment plain;
    plain.set("KUOPPALA_DEVICE", "headless");
    const LocalTime d = make_device("kuoppa", read_settings_from_environment())->local_time();
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second}),
              (std::vector<int>{2000, 1, 1, 12, 0, 0}));
}

TEST(DeviceFactory, a_bad_setting_is_reported_and_ends_with_status_2) {
    const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                         ("factory_bad_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(script) << "key Enter\nkey Nosuch\n";
    struct Case {
        const char* name;
        const char* value;
        const char* message_part;
    };
    const Case cases[] = {
        {"KUOPPALA_DEVICE", "x11", "KUOPPALA_DEVICE"},
        {"KUOPPALA_INPUT", script.c_str(), "line 2"},
        {"KUOPPALA_INPUT", "/nonexistent/script", "/nonexistent/script"},
        {"KUOPPALA_CLOCK", "2001-02-29 10:00:00", "KUOPPALA_CLOCK"},
        {"KUOPPALA_CLOCK", "2001-01-01 24:00:00", "KUOPPALA_CLOCK"},
        {"KUOPPALA_CLOCK", "2001-1-1 10:00:00", "KUOPPALA_CLOCK"},
    };
    for (const Case& c : cases) {
        Environment env;
        env.set("KUOPPALA_DEVICE", "headless");
        // Replaces the headless value set just above when the case is about KUOPPALA_DEVICE
        // itself.
        env.set(c.name, c.value);
        const auto [status, message] = refusal();
        EXPECT_EQ(status, 2) << c.name << "=" << c.value;
        EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
        // rfind with position 0 matches only at the start, so the message must begin with the
        // program's name.
        EXPECT_EQ(message.rfind("kuoppa: ", 0), 0u) << message;
    }
    std::filesystem::remove(script);
    // The window's settings are checked before any window opens.
    for (const auto& [name, value] :
         {std::pair{"KUOPPALA_SCALE", "big"}, std::pair{"KUOPPALA_FULLSCREEN", "maybe"}}) {
        Environment env;
        env.set(name, value);
        EXPECT_EQ(refusal().first, 2) << name;
    }
}

}  // namespace
}  // namespace kuoppala
