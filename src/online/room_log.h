// What every client checks of a room's records before the game sees them, the same on every
// client whatever the game's state: the first log record is a well-formed start, the files are
// those the start names, every record is signed by the key its seat holds (the start's invite
// key, or the session key the seat's join bound), and every seat numbers its records 1, 2, 3...
// Anything else (garbage, unsigned, forged, replayed, out of number) is dropped here.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "online/record.h"

namespace kuoppala::online {

class RoomLog {
public:
    explicit RoomLog(std::string room) : room_(std::move(room)) {}

    // A log record as it came from the stream: the record, or none when it is dropped.
    std::optional<Record> accept(std::string_view text);
    // A hash record: checked against the seat's session key; numbering is the hole.
    std::optional<Record> accept_hash(std::string_view text);

    const std::optional<StartInfo>& start() const { return start_; }
    // The files of the start record whose data has arrived, by name.
    const std::map<std::string, std::string>& files() const { return files_; }
    bool all_files_arrived() const { return start_ && files_.size() == start_->files.size(); }
    // The session key bound to `seat` by its join, if any.
    const std::optional<PublicKey>& session_key(int seat) const { return session_keys_[seat]; }
    // Whether a record signed by its seat came with a number beyond the next one since the
    // last call: this client missed records (no one else can sign them) and must read again.
    bool take_missed() { return std::exchange(missed_, false); }
    // The number the seat's next record must have.
    std::uint64_t next_number(int seat) const { return last_number_[seat] + 1; }

private:
    std::string room_;
    std::optional<StartInfo> start_;
    std::map<std::string, std::string> files_;
    std::array<std::optional<PublicKey>, 10> session_keys_{};
    std::array<std::uint64_t, 10> last_number_{};
    bool missed_ = false;
};

}  // namespace kuoppala::online
