// The device of an online client. Its clock and its input come from the room's log, never from
// its own keyboard: a headless device keeps the virtual clock and plays the log's input events
// through the one translation; a real device (sdl), when there is one, shows the picture, plays
// the sounds and catches the local player's input, which goes to the log and comes back. No
// client's clock runs past the log's last time: the seat that owns the moment writes time marks
// as its time passes, and every other client follows them. Whose input counts is told by the
// game (set_input_owner); records from any other seat are dropped, the same on every client.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_device.h"
#include "online/broker.h"
#include "online/record.h"
#include "online/room_log.h"
#include "platform/device.h"

namespace kuoppala::online {

// A line of the local player's script (headless seats): sent when its delay has passed in the
// seat's own moments.
struct LocalLine {
    double delay_s = 0;
    std::string line;  // key NAME | type TEXT | mouse X Y [B] | numlock on|off
};
// The events of one input line from the log, or none when the line is anything but plain
// input: key NAME, type TEXT, mouse X Y B, numlock on|off (shots, waits and quits are a local
// script's, never a peer's).
std::optional<Script> peer_input(const std::string& line);

// Reads an input script as the lines a seat sends; throws std::runtime_error for a bad line.
std::vector<LocalLine> read_local_script(const std::string& text);

struct OnlineSeat {
    int seat = 0;  // 0: a spectator
    KeyPair session;
};

// What a client shows beside the picture: the seats, whose moment it is, the connection.
struct RoomStatus {
    enum class Seat { away, waiting, playing };
    std::vector<Seat> seats;  // index 0: seat 1. away: never joined, or silent in its moment
    int owner = 1;
    bool connected = true;
    bool live = false;  // caught up with the log (not replaying the past)
    bool operator==(const RoomStatus&) const = default;
};

struct OnlineOptions {
    std::string room;
    OnlineSeat me;
    std::unique_ptr<Device> view;        // the window; none: headless
    std::vector<LocalLine> local_input;  // headless seats: what this player does
    LocalTime start_time;
    std::string sound_log_path;
    // Asked while the client waits for the log: where to write a shot of the screen as it is
    // now, or empty (kuoppaverkko's tests ask for one with a signal).
    std::function<std::string()> shot_asked;
    double hand_over_after_s = 120;  // seat 1 plays for a seat absent this long
    bool real_time = false;  // a headless seat's script in real time, as a window's player plays
    // Told when the room's status changes, and each message for the people (a lost
    // connection, a hand-over, a mismatch); the message also goes to standard error.
    std::function<void(const RoomStatus&)> on_status;
    std::function<void(const std::string&)> on_report;
    // The window shows the room's state in its title (a native window, with no panel beside the
    // picture as a page has).
    bool status_in_view = false;
};

// The room's state in one line, as a window's title shows it: this client's seat, each seat's
// state, the connection, and `trouble` (a mismatch of the game) when there is one.
std::string room_status_line(const RoomStatus& status, int my_seat, const std::string& trouble);

class OnlineDevice final : public Device {
public:
    OnlineDevice(Broker& broker, RoomLog& log, std::deque<Record> first_records,
                 std::uint64_t last_log_seq, OnlineOptions options);
    ~OnlineDevice() override;

    void attach(const Frame* frame) override;
    void pump() override;
    void idle_poll() override;
    void wait_input() override;
    void wait_input_for(double seconds) override;
    void sleep(double seconds) override;
    void pause_passes(double passes) override;
    double now_s() override;
    LocalTime local_time() override;
    void queue_tone(int frequency_hz, double duration_s) override;
    void stop_sound() override;
    double sound_end_s() override;
    void bell() override;
    void finish() override;
    void set_input_owner(int seat, InputMoment moment) override;

private:
    enum class Need { input, animation };
    std::int64_t now_ns();
    // Pulls records until the log's time reaches `target_ns`; with `stop_at_input`, also stops
    // when an input event has been fed.
    void reach(std::int64_t target_ns, Need need, bool stop_at_input);
    void pull_one(std::int64_t wanted_ns, Need need);
    bool apply(const Record& record);  // true: an input event was fed
    void feed_input(const std::string& line, std::int64_t at_ns);
    // Takes what the broker has brought; waits up to `wait` when nothing is there.
    void take_incoming(std::chrono::milliseconds wait);
    bool i_own() const;
    // While this client waits for the log: what the owner of the moment writes.
    void owner_duties(std::int64_t wanted_ns, Need need);
    bool publish(Kind kind, std::int64_t time_ns, std::vector<std::string> fields);
    std::int64_t next_free_time_ns() const;
    void pump_view();
    void check_hash(int hole);
    void report(const std::string& message);
    void tell_status();
    // The broker went away (said once), or answers again (said once after).
    void lost_connection();
    void found_connection();

    template <typename Call>
    auto on_inner(Call call);

    Broker& broker_;
    RoomLog& log_;
    std::deque<Record> pending_;
    std::uint64_t last_log_seq_ = 0;
    std::uint64_t accepted_seq_ = 0;  // the stream sequence of the last log record taken
    OnlineOptions options_;
    std::unique_ptr<HeadlessDevice> inner_;
    const Frame* frame_ = nullptr;

    // The log's time: the latest mark or input event accepted.
    std::int64_t horizon_ns_ = 0;
    std::int64_t last_fed_ns_ = 0;
    int owner_ = 1;
    bool handed_over_ = false;
    std::int64_t moment_start_ns_ = 0;
    // The owner's clock in real time: the virtual time at a real instant.
    std::int64_t clock_anchor_ns_ = 0;
    std::chrono::steady_clock::time_point clock_anchor_real_;
    std::chrono::steady_clock::time_point owner_last_heard_;
    bool live_ = false;

    // Publishing.
    std::uint64_t next_number_ = 1;
    std::int64_t last_published_ns_ = -1;
    std::chrono::steady_clock::time_point last_input_real_{};
    bool connection_lost_ = false;
    std::size_t next_local_ = 0;
    std::int64_t local_base_ns_ = -1;
    std::vector<std::string> captured_;  // the window's input waiting to be sent (a few)

    // Hashes.
    int hole_ = 0;
    std::map<int, std::string> my_hashes_;
    std::map<std::pair<int, int>, std::string> seat_hashes_;  // (hole, seat)
    std::vector<std::pair<int, int>> mismatches_;             // (hole, seat) told already

    RoomStatus last_status_;
    bool status_told_ = false;
    std::string trouble_;  // the first mismatch, kept in the window's title
};

}  // namespace kuoppala::online
