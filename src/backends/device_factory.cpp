// The device the settings ask for: the backend, its input script, a fixed start time of the
// clock of day, the sound log, and the window's scale and fullscreen. A bad setting is reported
// and ends the program with status 2 before anything is shown.
#include "backends/device_factory.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "backends/headless/headless_device.h"
#include "backends/sdl/sdl_device.h"
#include "platform/program_exit.h"
#include "platform/script.h"
#include "platform/settings.h"

namespace kuoppala {

namespace {

// Ends the program by throwing instead of calling exit, so the stack unwinds up to whoever catches
// ProgramExit. Because it never returns, the code after each call can count on the setting being
// usable.
[[noreturn]] void refuse(const std::string& program_name, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), message.c_str());
    std::fflush(stderr);
    throw ProgramExit{2};
}

// "YYYY-MM-DD HH:MM:SS", every field in range.
bool parse_clock(const std::string& text, LocalTime& time) {
    // A 'd' stands for any digit and every other character for itself. The length check below
    // keeps the index inside the pattern.
    constexpr const char* pattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() != 19) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return false;
    }
    // Cuts out a fixed column range. std::stoi cannot throw here, since the loop has already
    // proved these columns to be digits.
    auto field = [&](std::size_t at, std::size_t length) {
        return std::stoi(text.substr(at, length));
    };
    LocalTime t;
    t.year = field(0, 4);
    t.month = field(5, 2);
    t.day = field(8, 2);
    t.hour = field(11, 2);
    t.minute = field(14, 2);
    t.second = field(17, 2);
    t.hundredths = 0;
    const std::chrono::year_month_day date{std::chrono::year{t.year},
                                           std::chrono::month{unsigned(t.month)},
                                           std::chrono::day{unsigned(t.day)}};
    // The pattern alone lets through dates such as 2023-02-29, which date.ok() turns down. Year 0
    // needs its own test because chrono counts it as valid. A leap second, 60, is refused.
    if (t.year < 1 || !date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return false;
    // The caller's time is written only on success, so a refused text leaves it as it was.
    time = t;
    return true;
}

}  // namespace

std::unique_ptr<Device> make_device(const ProgramTitles& program, const Settings& settings) {
    const std::string& program_name = program.name;
    const std::string& backend = settings.device;
    if (!backend.empty() && backend != "sdl" && backend != "headless")
        refuse(program_name, "KUOPPALA_DEVICE is '" + backend + "'; it must be sdl or headless");

    std::optional<Script> script;
    const std::string& script_path = settings.input;
    if (!script_path.empty()) {
        try {
            // Loaded before any device is made, so a script that fails to load ends the program
            // before a window can open.
            script = load_script(script_path);
        } catch (const std::exception& error) {
            refuse(program_name, std::string("KUOPPALA_INPUT: ") + error.what());
        }
    }

    std::optional<LocalTime> start_time;
    const std::string& clock = settings.clock;
    if (!clock.empty()) {
        LocalTime time;
        if (!parse_clock(clock, time))
            refuse(program_name,
                   "KUOPPALA_CLOCK is '" + clock + "'; it must be a time YYYY-MM-DD HH:MM:SS");
        start_time = time;
    }

    // The headless branch returns here, so scale and fullscreen are read only for sdl, which an
    // empty setting also selects.
    if (backend == "headless") {
        HeadlessOptions options;
        options.script = std::move(script);
        // With no clock set, the default start time in HeadlessOptions stays.
        if (start_time) options.start_time = *start_time;
        options.sound_log_path = settings.sound_log;
        return make_headless_device(options);
    }

    SdlOptions options;
    options.title = program_name;
    options.held_screen_title = program.held_screen_title;
    options.script = std::move(script);
    options.start_time = start_time;
    options.sound_log_path = settings.sound_log;
    const std::string& scale = settings.scale;
    if (!scale.empty()) {
        // At most two digits keeps std::stoi from overflowing, and a sign is no digit: "08" gives
        // 8, while "-1", "017" and "17" are refused.
        const bool digits =
            scale.size() <= 2 && scale.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(scale) > 16)
            refuse(program_name, "KUOPPALA_SCALE is '" + scale + "'; it must be 0 (fit) to 16");
        options.scale = std::stoi(scale);
    }
    const std::string& fullscreen = settings.fullscreen;
    if (fullscreen == "1" || fullscreen == "yes" || fullscreen == "true" || fullscreen == "on") {
        options.fullscreen = true;
    } else if (!fullscreen.empty() && fullscreen != "0" && fullscreen != "no" &&
               fullscreen != "false" && fullscreen != "off") {
        refuse(program_name, "KUOPPALA_FULLSCREEN is '" + fullscreen + "'; it must be 1 or 0");
    }
    return make_sdl_device(options);
}

}  // namespace kuoppala
