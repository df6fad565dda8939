// kuoppaverkko: the game played online. "--verkko [--pelaajia N] [ARGUMENTS...]" makes a room
// for the game those arguments choose and plays its seat 1; "--liity LINK" takes the link's
// seat, or watches. The broker comes from KUOPPALA_VERKKO, the links' site from KUOPPALA_SIVU.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "course/course_list.h"
#include "game/game.h"
#include "online/online_device.h"
#include "online/room.h"
#include "platform/device_factory.h"
#include "platform/program_exit.h"
#include "platform/settings.h"
#include "screen/command_line.h"
#include "screen/number_reading.h"
#include "screen/run_error.h"

namespace {

using namespace kuoppala;
using namespace kuoppala::online;

// Used when the environment names no broker or site; both defaults reach only this machine.
const char* const default_broker = "nats://127.0.0.1:4222";
const char* const default_site = "http://127.0.0.1:8080";

std::string environment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value != nullptr && *value != '\0' ? value : otherwise;
}

std::string lower(std::string text) {
    // The cast matters for bytes above 127: tolower is undefined for negative values other than
    // EOF.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file of the current directory called `name` in any letter case.
std::optional<std::string> find_file(const std::string& name) {
    std::error_code error;
    // With the error code given, a directory that cannot be opened yields an empty loop, and so no
    // match, instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
        const std::string found = entry.path().filename().string();
        // Returns the name as it is spelled on disk, since that spelling is needed to open the
        // file where case counts.
        if (entry.is_regular_file() && lower(found) == lower(name)) return found;
    }
    return std::nullopt;
}

std::string read_whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The files the game of `command` reads: its settings, pictures, course list and courses.
std::vector<std::pair<std::string, std::string>> game_files(const std::string& command) {
    // The command goes through the same reader as a real command line, as one argument after a
    // program name, so it is trimmed and raised to capitals here too. The tests below can
    // therefore compare with capitals only.
    const std::string tail = [&] {
        std::vector<char*> argv = {const_cast<char*>("kuoppa"), const_cast<char*>(command.c_str())};
        return read_command_line(2, argv.data());
    }();
    if (tail == "?" || (!tail.empty() && tail[0] == '-') || tail == "POISTILASTO")
        throw std::runtime_error("verkkopeliin tarvitaan pelattavat radat, ei '" + command + "'");
    std::vector<std::string> names = {"kuoppa.dat", "kuva.001", "kuva.002", "kuva.003", "kuva.004"};
    std::vector<std::string> courses;
    // "*RATA" names one course directly and needs no course list: courses becomes just "RATA".
    if (!tail.empty() && tail[0] == '*') {
        courses.push_back(tail.substr(1));
    } else {
        std::string list = tail.empty() ? "radat.dat" : tail;
        // A leading number is not part of the list's name. "3 LISTA.DAT" gives "LISTA.DAT", while
        // "3" alone or with only blanks after it falls back to radat.dat.
        if (numeric_value(tail) > 0) {
            const std::size_t space = tail.find(' ');
            list = space == std::string::npos
                       ? ""
                       : tail.substr(tail.find_first_not_of(' ', space) == std::string::npos
                                         ? tail.size()
                                         : tail.find_first_not_of(' ', space));
            if (list.empty()) list = "radat.dat";
        }
        names.push_back(list);
        try {
            // The list is read from the current directory, so this must run before the program
            // changes to the room's folder.
            courses = read_course_list(list, 200);
        } catch (const RunError&) {
            throw std::runtime_error("ratalistaa " + list + " ei voi lukea");
        }
    }
    for (const std::string& course : courses) {
        // An empty entry would otherwise ask for files called just ".kv2" and ".kv1".
        if (course.empty()) continue;
        names.push_back(course + ".kv2");
        names.push_back(course + ".kv1");
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) {
        const std::optional<std::string> found = find_file(name);
        if (!found) continue;  // the game meets a missing file itself, on every client alike
        bool listed = false;
        // A course may stand in the list more than once; its files are still stored once, compared
        // by their names on disk.
        for (const auto& file : files) listed = listed || file.first == *found;
        if (!listed) files.emplace_back(*found, read_whole(*found));
    }
    return files;
}

std::string clock_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The same field order as parse_clock reads back, so the start time survives the trip through
    // the room's log as text.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

LocalTime parse_clock(const std::string& text) {
    // Fields that the text does not supply keep the defaults of LocalTime, as sscanf stops at the
    // first mismatch.
    LocalTime time;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &time.year, &time.month, &time.day, &time.hour,
                &time.minute, &time.second);
    return time;
}

int ask_seats() {
    for (;;) {
        std::cout << "Montako golffaajaa? (max: 9)? " << std::flush;
        std::string answer;
        // End of input has to leave the loop, or the question would repeat forever.
        if (!std::getline(std::cin, answer)) throw std::runtime_error("pelaajien määrä puuttuu");
        // Exactly one digit is accepted; "10", "0" and " 4" bring the question again.
        if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '9') return answer[0] - '0';
    }
}

void usage() {
    std::cerr << "Käyttö: kuoppaverkko --verkko [--pelaajia N] [ARGUMENTIT...]\n"
                 "        kuoppaverkko --liity LINKKI\n";
}

// Both modes end with a link and a connected broker: one makes the room and takes seat 1, the
// other parses the link it was given. From there the path is shared: open the room, write its
// files to a folder, enter that folder and run the game on an online device.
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
    // Empty until a mode is chosen, so a usage error connects to nothing. Each branch that goes on
    // fills it before it is dereferenced below.
    std::optional<Broker> broker_storage;
    if (mode == "--verkko") {
        int seats = 0;
        int next = 2;
        // The option counts only with a value after it. "--pelaajia" alone becomes part of the
        // command, which game_files refuses for its leading '-'.
        if (argc > 3 && std::string(argv[2]) == "--pelaajia") {
            const std::string count = argv[3];
            if (count.size() != 1 || count[0] < '1' || count[0] > '9')
                throw std::runtime_error("pelaajia voi olla 1-9");
            seats = count[0] - '0';
            next = 4;
        }
        std::string command;
        for (int i = next; i < argc; ++i) command += (i > next ? " " : "") + std::string(argv[i]);
        // Comes before the question and the broker, so a command that cannot be played online
        // fails before a room exists.
        const auto files = game_files(command);
        if (seats == 0) seats = ask_seats();
        broker_storage.emplace(broker_url);
        broker_storage->ensure_stream();
        // The start clock: now, or the fixed one of KUOPPALA_CLOCK (scripts and tests).
        const std::string clock = settings.clock.empty() ? clock_now() : settings.clock;
        const NewRoom room = create_room(*broker_storage, seats, command, clock, files);
        std::cout << "Huone " << room.room
                  << " on valmis. Lähetä kullekin pelaajalle oma linkkinsä:\n";
        // Seats count from 1 but the secrets from 0: seat 1 gets invite_secrets[0].
        for (int seat = 1; seat <= seats; ++seat)
            std::cout << "  paikka " << seat << ": "
                      << make_link(site, {room.room, seat, room.invite_secrets[seat - 1]}) << '\n';
        // Seat 0 without a secret marks a spectator's link.
        std::cout << "  katsojat: " << make_link(site, {room.room, 0, std::nullopt}) << '\n'
                  << std::flush;
        link = {room.room, 1, room.invite_secrets[0]};
        // Seat 1 answers the game's question with the number of seats.
        first_lines = {{0.05, "type " + std::to_string(seats)}, {0.05, "key Enter"}};
    } else if (mode == "--liity" && argc == 3) {
        const std::optional<Link> parsed = parse_link(argv[2]);
        if (!parsed) throw std::runtime_error("virheellinen linkki: " + std::string(argv[2]));
        link = *parsed;
        broker_storage.emplace(broker_url);
    } else {
        usage();
        return 2;
    }
    Broker& broker = *broker_storage;

    RoomLog log(link.room);
    // Made absolute before the change of directory below, so the key path and the room folder do
    // not depend on where the program stands later.
    const std::string base = std::filesystem::absolute("verkko/" + link.room).string();
    const std::string seat_name = "paikka-" + std::to_string(link.seat);
    OpenedRoom opened = open_room(broker, log, link, base + "/" + seat_name + ".avain");
    if (!opened.message.empty()) std::cerr << "kuoppaverkko: " << opened.message << '\n';
    // The seat actually granted decides from here on, not the one in the link; 0 means watching.
    const bool seated = opened.me.seat != 0;
    const std::string folder = base + "/" + (seated ? seat_name : "katsoja");
    write_room_folder(log, folder);
    if (::chdir(folder.c_str()) != 0) throw std::runtime_error("kansioon " + folder + " ei pääse");

    OnlineOptions options;
    options.room = link.room;
    options.me = opened.me;
    // The start time comes from the room's log, not the local clock, so every client starts the
    // game from the same time.
    options.start_time = parse_clock(log.start()->clock);
    options.sound_log_path = settings.sound_log;
    // Test switches: how soon an absent player's turn is handed over, and a headless seat's
    // script played in real time.
    if (const char* after = std::getenv("KUOPPALA_HAND_OVER_S"))
        options.hand_over_after_s = std::atof(after);
    options.real_time = environment("KUOPPALA_PACE", "") == std::string("real");
    if (settings.device == "headless") {
        // A spectator gets no input script, even when the settings name one.
        if (seated && !settings.input.empty())
            options.local_input = read_local_script(read_whole(settings.input));
    } else {
        Settings window = settings;
        options.view = make_device("kuoppa", window);
    }
    // Only the maker's first entry answers the question automatically. The lines go in front of a
    // script's own input, because the game asks for the number of seats first.
    if (seated && opened.joined_now && opened.me.seat == 1)
        options.local_input.insert(options.local_input.begin(), first_lines.begin(),
                                   first_lines.end());
    OnlineDevice device(broker, log, std::move(opened.records), opened.last_log_seq,
                        std::move(options));
    // A local copy, because argv needs writable characters that live as long as the game runs. An
    // empty command is passed as no argument at all.
    std::string command = log.start()->command;
    std::vector<char*> game_argv = {const_cast<char*>("kuoppa"), command.data()};
    const int status = run_game(device, command.empty() ? 1 : 2, game_argv.data());
    return program_ended(status);
}

}  // namespace

// A ProgramExit carries its own status and ends quietly. Other standard exceptions are printed and
// give 2, the same status as wrong usage.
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
