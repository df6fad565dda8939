#include "online_play.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "course/course_list.h"
#include "files/file_access.h"
#include "game/game.h"
#include "program_start.h"
#include "system/command_line.h"
#include "system/number_reading.h"
#include "system/run_error.h"

namespace kuoppala {

using namespace online;

namespace {

// The current folder's file `name` as the game finds and reads it (in any letter case): its
// name there and its contents; none when the game would not find it, and meets that itself, on
// every client alike. A file that is there but cannot be read stops the room's making.
std::optional<std::pair<std::string, std::string>> read_game_file(const std::string& name) {
    const std::string found = resolve_name(name);
    if (!is_plain_file_name(found)) return std::nullopt;  // a room's folder holds no other
    std::vector<std::uint8_t> bytes;
    try {
        // A file this long never fits a record, and the room's making refuses it.
        bytes = read_file(name, std::size_t(max_record_bytes));
    } catch (const RunError& failure) {
        if (failure.number == error::file_not_found || failure.number == error::path_not_found ||
            failure.number == error::bad_file_name)
            return std::nullopt;
        throw std::runtime_error("tiedostoa " + found + " ei voi lukea (" + failure.what() + ")");
    }
    return std::make_pair(found, std::string(bytes.begin(), bytes.end()));
}

// `path` from the root: as it is when it starts there, else below the current folder.
std::string absolute_path(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr)
        throw std::runtime_error("nykyistä kansiota ei saada selville");
    return std::string(here) + "/" + path;
}

// The clock of day as a start record holds it (YYYY-MM-DD HH:MM:SS).
std::string clock_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

LocalTime parse_clock(const std::string& text) {
    LocalTime time;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &time.year, &time.month, &time.day, &time.hour,
                &time.minute, &time.second);
    return time;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> game_files(const std::string& command) {
    const std::string tail = [&] {
        std::vector<char*> argv = {const_cast<char*>("kuoppa"), const_cast<char*>(command.c_str())};
        return read_command_line(2, argv.data());
    }();
    if (tail == "?" || (!tail.empty() && tail[0] == '-') || tail == "POISTILASTO")
        throw std::runtime_error("verkkopeliin tarvitaan pelattavat radat, ei '" + command + "'");
    std::vector<std::string> names = {"kuoppa.dat", "kuva.001", "kuva.002", "kuva.003", "kuva.004"};
    std::vector<std::string> courses;
    if (!tail.empty() && tail[0] == '*') {
        courses.push_back(tail.substr(1));
    } else {
        // A list, or for a random draw its pool: whatever follows the count's first blank.
        std::string list = tail;
        if (numeric_value(tail) > 0) {
            const std::size_t pool = tail.find_first_not_of(' ', tail.find(' '));
            list = tail.find(' ') == std::string::npos || pool == std::string::npos
                       ? ""
                       : tail.substr(pool);
        }
        if (list.empty()) list = "radat.dat";
        names.push_back(list);
        try {
            courses = read_course_list(list, 200);
        } catch (const RunError&) {
            throw std::runtime_error("ratalistaa " + list + " ei voi lukea");
        }
    }
    for (const std::string& course : courses) {
        if (course.empty()) continue;
        names.push_back(course + ".kv2");
        names.push_back(course + ".kv1");
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) {
        std::optional<std::pair<std::string, std::string>> file = read_game_file(name);
        if (!file) continue;
        bool listed = false;
        for (const auto& other : files) listed = listed || other.first == file->first;
        if (!listed) files.push_back(std::move(*file));
    }
    // A room with none of the game's files could be opened by no one, its creator included.
    if (files.empty()) throw std::runtime_error("tässä kansiossa ei ole pelin tiedostoja");
    return files;
}

int read_seat_count(const std::string& text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '9')
        throw std::runtime_error("pelaajia voi olla 1-9");
    return text[0] - '0';
}

std::optional<double> read_hand_over_s(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

MadeRoom make_game_room(Broker& broker, int seats, const std::string& command,
                        const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& clock, const std::string& site) {
    broker.ensure_stream();
    const NewRoom room =
        create_room(broker, seats, command, clock.empty() ? clock_now() : clock, files);
    MadeRoom made;
    made.room = room.room;
    made.links.push_back(make_link(site, {room.room, 0, std::nullopt}));
    for (int seat = 1; seat <= seats; ++seat)
        made.links.push_back(make_link(site, {room.room, seat, room.invite_secrets[seat - 1]}));
    made.seat_one = {room.room, 1, room.invite_secrets[0]};
    made.first_lines = {{0.05, "type " + std::to_string(seats)}, {0.05, "key Enter"}};
    return made;
}

int play_room(Broker& broker, const Link& link, RoomSession session) {
    RoomLog log(link.room);
    const std::string base = absolute_path(session.base + "/" + link.room);
    const std::string seat_name = "paikka-" + std::to_string(link.seat);
    OpenedRoom opened = open_room(broker, log, link, base + "/" + seat_name + ".avain");
    const bool seated = opened.me.seat != 0;
    const std::string folder = base + "/" + (seated ? seat_name : "katsoja");
    write_room_folder(log, folder);
    if (::chdir(folder.c_str()) != 0) throw std::runtime_error("kansioon " + folder + " ei pääse");
    if (session.on_open) session.on_open(opened.me.seat, opened.message, folder);

    OnlineOptions options = std::move(session.options);
    options.room = link.room;
    options.me = opened.me;
    options.start_time = parse_clock(log.start()->clock);
    if (!seated) options.local_input.clear();
    if (seated && opened.joined_now && opened.me.seat == 1)
        options.local_input.insert(options.local_input.begin(), session.first_lines.begin(),
                                   session.first_lines.end());
    OnlineDevice device(broker, log, std::move(opened.records), opened.last_log_seq,
                        std::move(options));
    std::string command = log.start()->command;
    std::vector<char*> argv = {const_cast<char*>("kuoppa"), command.data()};
    return run_on_device(device, run_game, command.empty() ? 1 : 2, argv.data());
}

}  // namespace kuoppala
