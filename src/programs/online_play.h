// A room's game for both online clients (kuoppaverkko natively, the game's page in a browser):
// making a room for the game a command chooses, from the current folder's files, and playing a
// link's seat (or watching) in a fresh folder of the room's own.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "online/broker.h"
#include "online/online_device.h"
#include "online/room.h"

namespace kuoppala {

// The files the game of `command` reads from the current folder: its settings, pictures,
// course list and courses. Throws std::runtime_error for a command that plays no courses.
std::vector<std::pair<std::string, std::string>> game_files(const std::string& command);

// The clock of day as a start record holds it (YYYY-MM-DD HH:MM:SS).
std::string clock_now();

// Makes the room for `seats` players of the game of `command`; its start clock is `clock`.
online::NewRoom create_game_room(online::Broker& broker, int seats, const std::string& command,
                                 const std::string& clock);

// What seat 1 answers at the game's first prompt of a new room: the number of seats.
std::vector<online::LocalLine> seat_count_answer(int seats);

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
