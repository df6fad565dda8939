// Rooms: making one (its start record, its files, one invite link per seat and one for
// spectators), reading a link, and taking a seat or watching: the room is read from its first
// record, the seat bound by a join record, and the game's files written into a fresh folder.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "online/broker.h"
#include "online/online_device.h"
#include "online/record.h"
#include "online/room_log.h"

namespace kuoppala::online {

struct Link {
    std::string room;
    int seat = 0;                // 0: a spectator's link
    std::optional<Seed> secret;  // the seat's invite secret
};

// http://SITE/kuoppa.html?huone=ROOM&paikka=N#avain=SECRET (the secret after '#', which browsers
// never send to the web server); a spectator's link has only the room.
std::string make_link(const std::string& site, const Link& link);
// None for a malformed link.
std::optional<Link> parse_link(const std::string& text);

// A file name from a start record that may be written into a room's folder: a plain name, no
// folder, nothing hidden.
bool is_plain_file_name(const std::string& name);

struct NewRoom {
    std::string room;
    std::vector<Seed> invite_secrets;  // index 0: seat 1
};

// Publishes a room's start record and its files. `files`: name and contents.
NewRoom create_room(Broker& broker, int seats, const std::string& command, const std::string& clock,
                    const std::vector<std::pair<std::string, std::string>>& files);

// What a client needs to run the room's game.
struct OpenedRoom {
    OnlineSeat me;               // seat 0: watching
    std::string message;         // for the person, when the link did not give a seat
    std::deque<Record> records;  // accepted so far, in order
    std::uint64_t last_log_seq = 0;
    bool joined_now = false;  // the seat's join was written by this client
};

// Reads the room of `link` up to its end and takes the link's seat (a new session key in
// `key_path`, or the one kept there). Throws std::runtime_error with a message for a person:
// no such room, another build's room, a link that does not fit the room.
OpenedRoom open_room(Broker& broker, RoomLog& log, const Link& link, const std::string& key_path);

// Writes the room's files (from the start record) into `folder`, which is emptied first.
void write_room_folder(const RoomLog& log, const std::string& folder);

}  // namespace kuoppala::online
