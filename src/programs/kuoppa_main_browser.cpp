// kuoppa in a page: the game, or, when the page names a room, an online client of it. The page
// (web/site.js) sets the settings that natively come from the environment: KUOPPALA_LINKKI, the
// page's own address when it has a room's link; KUOPPALA_UUSI_HUONE, the number of players
// when it makes a room for the game of its command line; KUOPPALA_VERKKO, the broker on the
// site's own origin; KUOPPALA_SIVU, the site's address for the links; and a test's
// KUOPPALA_HAND_OVER_S, how soon seat 1 plays an absent seat's moment.
#include <emscripten.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "backends/device_factory.h"
#include "game/game.h"
#include "online/broker.h"
#include "online_play.h"
#include "platform/program_exit.h"
#include "platform/settings.h"
#include "program_start.h"

namespace {

using namespace kuoppala;
using namespace kuoppala::online;

// What the page shows beside the picture (web/site.js).
EM_JS(void, page_room_made, (const char* room, int seats),
      { Module.kuoppalaRoom.made(UTF8ToString(room), seats); });
EM_JS(void, page_room_link, (int seat, const char* link),
      { Module.kuoppalaRoom.link(seat, UTF8ToString(link)); });
EM_JS(void, page_room_open, (const char* room, int seat, const char* message, const char* folder), {
    Module.kuoppalaRoom.open(UTF8ToString(room), seat, UTF8ToString(message), UTF8ToString(folder));
});
EM_JS(void, page_room_status, (int owner, int connected, int live, const char* seats),
      { Module.kuoppalaRoom.status(owner, !!connected, !!live, UTF8ToString(seats)); });
EM_JS(void, page_room_message, (const char* text),
      { Module.kuoppalaRoom.message(UTF8ToString(text)); });
EM_JS(void, page_room_failed, (const char* text),
      { Module.kuoppalaRoom.failed(UTF8ToString(text)); });
// The seat's session key is kept in the browser's storage, so that a reload rejoins the seat.
EM_JS(void, page_restore_key, (const char* name, const char* path), {
    const key = Module.kuoppalaRoom.storedKey(UTF8ToString(name));
    if (!key) return;
    const file = UTF8ToString(path);
    FS.mkdirTree(file.substring(0, file.lastIndexOf('/')));
    FS.writeFile(file, key);
});
EM_JS(void, page_keep_key, (const char* name, const char* path), {
    const file = UTF8ToString(path);
    if (FS.analyzePath(file).exists)
        Module.kuoppalaRoom.keepKey(UTF8ToString(name), FS.readFile(file, {encoding : 'utf8'}));
});

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

const char* const rooms_folder = "/verkko";

int play_online(int argc, char** argv) {
    const Settings settings = read_settings_from_environment();
    Broker broker(setting("KUOPPALA_VERKKO"));
    Link link;
    std::vector<LocalLine> first_lines;
    const std::string new_room = setting("KUOPPALA_UUSI_HUONE");
    if (!new_room.empty()) {
        const int seats = read_seat_count(new_room);
        std::string command;
        for (int i = 1; i < argc; ++i) command += (i > 1 ? " " : "") + std::string(argv[i]);
        const MadeRoom room = make_game_room(broker, seats, command, game_files(command),
                                             settings.clock, setting("KUOPPALA_SIVU"));
        page_room_made(room.room.c_str(), seats);
        for (int seat = 1; seat <= seats; ++seat) page_room_link(seat, room.links[seat].c_str());
        page_room_link(0, room.links[0].c_str());
        link = room.seat_one;
        first_lines = room.first_lines;
    } else {
        const std::optional<Link> parsed = parse_link(setting("KUOPPALA_LINKKI"));
        if (!parsed) throw std::runtime_error("virheellinen linkki: siitä puuttuu huone tai avain");
        link = *parsed;
    }

    const std::string key_name = link.room + "-" + std::to_string(link.seat);
    const std::string key_path = std::string(rooms_folder) + "/" + link.room + "/paikka-" +
                                 std::to_string(link.seat) + ".avain";
    if (link.seat != 0) page_restore_key(key_name.c_str(), key_path.c_str());

    RoomSession session;
    session.base = rooms_folder;
    session.first_lines = first_lines;
    session.on_open = [&](int seat, const std::string& message, const std::string& folder) {
        if (seat != 0) page_keep_key(key_name.c_str(), key_path.c_str());
        page_room_open(link.room.c_str(), seat, message.c_str(), folder.c_str());
    };
    OnlineOptions& options = session.options;
    options.on_status = [](const RoomStatus& status) {
        std::string seats;
        for (const RoomStatus::Seat seat : status.seats)
            seats += seat == RoomStatus::Seat::playing   ? 'p'
                     : seat == RoomStatus::Seat::waiting ? 'w'
                                                         : 'a';
        page_room_status(status.owner, status.connected, status.live, seats.c_str());
    };
    options.on_report = [](const std::string& text) { page_room_message(text.c_str()); };
    options.sound_log_path = settings.sound_log;
    if (const std::optional<double> after = read_hand_over_s(setting("KUOPPALA_HAND_OVER_S")))
        options.hand_over_after_s = *after;
    options.view = make_device(program_titles("kuoppa"), settings);
    return play_room(broker, link, std::move(session));
}

}  // namespace

int main(int argc, char** argv) {
    if (setting("KUOPPALA_LINKKI").empty() && setting("KUOPPALA_UUSI_HUONE").empty())
        return run_program("kuoppa", run_game, argc, argv);
    int status = 0;
    try {
        status = play_online(argc, argv);
    } catch (const ProgramExit& exit) {
        status = exit.status;
    } catch (const std::exception& failure) {
        page_room_failed(failure.what());
        status = 2;
    }
    return program_ended(status);
}
