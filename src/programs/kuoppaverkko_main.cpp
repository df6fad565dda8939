// kuoppaverkko: the game played online. "--verkko [--pelaajia N] [ARGUMENTS...]" makes a room
// for the game those arguments choose and plays its seat 1; "--liity LINK" takes the link's
// seat, or watches. The broker comes from KUOPPALA_VERKKO, the links' site from KUOPPALA_SIVU.
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "backends/device_factory.h"
#include "online_play.h"
#include "platform/program_exit.h"
#include "platform/settings.h"
#include "program_start.h"

namespace {

using namespace kuoppala;
using namespace kuoppala::online;

const char* const default_broker = "nats://127.0.0.1:4222";
const char* const default_site = "http://127.0.0.1:8080";

// SIGUSR1 asks for a shot of the screen as it is (KUOPPALA_SIGNAL_SHOT): a test's look at a
// running client, which has no script of its own to take shots with.
volatile std::sig_atomic_t shot_asked = 0;
extern "C" void ask_for_shot(int) {
    shot_asked = 1;
}

std::string environment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
}

// A headless seat's script (KUOPPALA_INPUT); one that cannot be read is an error, as it is for
// the game itself, never a player who does nothing.
std::vector<LocalLine> load_local_script(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) throw std::runtime_error("syötettä " + path + " ei voi lukea");
    try {
        return read_local_script(text.str());
    } catch (const std::exception& error) {
        throw std::runtime_error(path + ", " + error.what());
    }
}

int ask_seats() {
    for (;;) {
        std::cout << "Montako golffaajaa? (max: 9)? " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer)) throw std::runtime_error("pelaajien määrä puuttuu");
        if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '9') return answer[0] - '0';
    }
}

void usage() {
    std::cerr << "Käyttö: kuoppaverkko --verkko [--pelaajia N] [ARGUMENTIT...]\n"
                 "        kuoppaverkko --liity LINKKI\n";
}

int run(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    const Settings settings = read_settings_from_environment();
    const std::string broker_url = environment("KUOPPALA_VERKKO", default_broker);
    const std::string site = environment("KUOPPALA_SIVU", default_site);
    const std::string mode = argv[1];

    Link link;
    std::vector<LocalLine> first_lines;
    std::optional<Broker> broker_storage;
    if (mode == "--verkko") {
        int seats = 0;
        int next = 2;
        if (argc > 3 && std::string(argv[2]) == "--pelaajia") {
            seats = read_seat_count(argv[3]);
            next = 4;
        }
        std::string command;
        for (int i = next; i < argc; ++i) command += (i > next ? " " : "") + std::string(argv[i]);
        // A command that plays no courses is refused before the question.
        const auto files = game_files(command);
        if (seats == 0) seats = ask_seats();
        broker_storage.emplace(broker_url);
        // The start clock: now, or the fixed one of KUOPPALA_CLOCK (scripts and tests).
        const MadeRoom room =
            make_game_room(*broker_storage, seats, command, files, settings.clock, site);
        std::cout << "Huone " << room.room
                  << " on valmis. Lähetä kullekin pelaajalle oma linkkinsä:\n";
        for (int seat = 1; seat <= seats; ++seat)
            std::cout << "  paikka " << seat << ": " << room.links[seat] << '\n';
        std::cout << "  katsojat: " << room.links[0] << '\n' << std::flush;
        link = room.seat_one;
        first_lines = room.first_lines;
    } else if (mode == "--liity" && argc == 3) {
        const std::optional<Link> parsed = parse_link(argv[2]);
        if (!parsed) throw std::runtime_error("virheellinen linkki: " + std::string(argv[2]));
        link = *parsed;
        broker_storage.emplace(broker_url);
    } else {
        usage();
        return 2;
    }
    RoomSession session;
    session.base = "verkko";
    session.first_lines = first_lines;
    session.on_open = [](int, const std::string& message, const std::string&) {
        if (!message.empty()) std::cerr << "kuoppaverkko: " << message << '\n';
    };
    OnlineOptions& options = session.options;
    options.sound_log_path = settings.sound_log;
    // Test switches: how soon an absent player's turn is handed over, a headless seat's
    // script played in real time, and a shot of the screen whenever a signal asks for one
    // (KUOPPALA_SIGNAL_SHOT, named from where the program started: the game plays in the
    // room's folder).
    if (const std::string shot = environment("KUOPPALA_SIGNAL_SHOT", ""); !shot.empty()) {
        std::signal(SIGUSR1, ask_for_shot);
        options.shot_asked = [path = std::filesystem::absolute(shot).string()] {
            if (shot_asked == 0) return std::string();
            shot_asked = 0;
            return path;
        };
    }
    if (const std::optional<double> after =
            read_hand_over_s(environment("KUOPPALA_HAND_OVER_S", "")))
        options.hand_over_after_s = *after;
    options.real_time = environment("KUOPPALA_PACE", "") == std::string("real");
    if (settings.device == "headless") {
        if (!settings.input.empty()) options.local_input = load_local_script(settings.input);
    } else {
        Settings window = settings;
        options.view = make_device(program_titles("kuoppa"), window);
        options.status_in_view = true;
    }
    const int status = play_room(*broker_storage, link, std::move(session));
    return program_ended(status);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const kuoppala::ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& failure) {
        std::cerr << "kuoppaverkko: " << failure.what() << '\n';
        return 2;
    }
}
