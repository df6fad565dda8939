/*
 * Turns settings into devices through make_device and checks what comes out. For accepted
 * settings, a script file and a clock string must show up in the device's first key and its local
 * time. For refused ones, refusal() catches the ProgramExit and returns its status with the
 * captured stderr text, which the tests compare with status 2 and an expected part of the message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/device_factory.h"
#include "platform/program_exit.h"
#include "platform/settings.h"

namespace kuoppala {
namespace {

Settings headless() {
    Settings settings;
    settings.device = "headless";
    return settings;
}

// The exit status and the message of refused settings.
std::pair<int, std::string> refusal(const Settings& settings) {
    ::testing::internal::CaptureStderr();
    // Stays -1 when make_device returns normally, so a setting that is wrongly accepted fails the
    // comparison with 2.
    int status = -1;
    try {
        make_device({"kuoppa", ""}, settings);
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    return {status, ::testing::internal::GetCapturedStderr()};
}

TEST(DeviceFactory, headless_takes_its_script_and_start_time_from_the_settings) {
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("factory_" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before make_device reads it.
    std::ofstream(script) << "+1 key Enter\n";
    Settings settings = headless();
    settings.input = script.string();
    settings.clock = "1999-12-31 23:59:58";
    auto device = make_device({"kuoppa", ""}, settings);
    std::filesystem::remove(script);
    device->wait_input();
    EXPECT_EQ(device->input.keyboard.keys.front(), "\r");
    // The wait moved the clock one second to the "+1" key, so 23:59:58 has become 23:59:59.
    const LocalTime t = device->local_time();
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{1999, 12, 31, 23, 59, 59}));

    const LocalTime d = make_device({"kuoppa", ""}, headless())->local_time();
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second}),
              (std::vector<int>{2000, 1, 1, 12, 0, 0}));
}

TEST(DeviceFactory, a_bad_setting_is_reported_and_ends_with_status_2) {
    const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                         ("factory_bad_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(script) << "key Enter\nkey Nosuch\n";
    struct Case {
        std::string Settings::*setting;
        const char* value;
        const char* message_part;
    };
    const Case cases[] = {
        {&Settings::device, "x11", "KUOPPALA_DEVICE"},
        {&Settings::input, script.c_str(), "line 2"},
        {&Settings::input, "/nonexistent/script", "/nonexistent/script"},
        {&Settings::clock, "2001-02-29 10:00:00", "KUOPPALA_CLOCK"},
        {&Settings::clock, "2001-01-01 24:00:00", "KUOPPALA_CLOCK"},
        {&Settings::clock, "2001-1-1 10:00:00", "KUOPPALA_CLOCK"},
    };
    for (const Case& c : cases) {
        Settings settings = headless();
        settings.*c.setting = c.value;
        const auto [status, message] = refusal(settings);
        EXPECT_EQ(status, 2) << c.value;
        EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(message.rfind("kuoppa: ", 0), 0u) << message;
    }
    std::filesystem::remove(script);
    // The window's settings are checked before any window opens.
    for (const auto& [setting, value] :
         {std::pair{&Settings::scale, "big"}, std::pair{&Settings::fullscreen, "maybe"}}) {
        Settings settings;
        settings.*setting = value;
        EXPECT_EQ(refusal(settings).first, 2) << value;
    }
}

}  // namespace
}  // namespace kuoppala
