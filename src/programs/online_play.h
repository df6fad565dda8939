// A room's game for both online clients (kuoppaverkko natively, the game's page in a browser):
// making a room for the game a command chooses, from the current folder's files, and playing a
// link's seat (or watching) in a fresh folder of the room's own.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/broker.h"
#include "online/online_device.h"
#include "online/room.h"

namespace kuoppala {

// The files the game of `command` reads from the current folder: its settings, pictures,
// course list and courses. Throws std::runtime_error for a command that plays no courses.
std::vector<std::pair<std::string, std::string>> game_files(const std::string& command);

// The number of players a command line or a page asks for, "1" to "9"; throws
// std::runtime_error for anything else.
int read_seat_count(const std::string& text);

// The test switch that hands an absent seat's moment to seat 1 sooner than the two minutes
// (KUOPPALA_HAND_OVER_S natively, the page's hand_over_s): a number of seconds, 0 or more;
// none for anything else.
std::optional<double> read_hand_over_s(const std::string& text);

// A room made by this client, which then plays its seat 1.
struct MadeRoom {
    std::string room;
    std::vector<std::string> links;  // index 0: the spectators', then seat 1, 2, ...
    online::Link seat_one;
    std::vector<online::LocalLine> first_lines;  // seat 1's answer to the game's first prompt
};

// Makes the room for `seats` players of the game of `command` with its `files` (game_files);
// its start clock is `clock` (YYYY-MM-DD HH:MM:SS), or now when empty; the links are on `site`.
MadeRoom make_game_room(online::Broker& broker, int seats, const std::string& command,
                        const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& clock, const std::string& site);

struct RoomSession {
    // Where the rooms' folders are made (BASE/ROOM/paikka-N, BASE/ROOM/katsoja) and the seat's
    // session key kept (BASE/ROOM/paikka-N.avain).
    std::string base;
    // What the client's device needs besides the room: its window, its status callbacks, a
    // headless seat's script (the room, the seat and the start time are filled in here).
    online::OnlineOptions options;
    // Written by this client when it made the room: seat 1's first lines.
    std::vector<online::LocalLine> first_lines;
    // Told once the room is open: the seat taken (0: watching), a message for the person, and
    // the folder the game plays in.
    std::function<void(int seat, const std::string& message, const std::string& folder)> on_open;
};

// Opens the link's room, takes its seat (or watches) and plays the room's game to its end;
// returns the game's exit status. Throws std::runtime_error with a message for a person.
int play_room(online::Broker& broker, const online::Link& link, RoomSession session);

}  // namespace kuoppala
