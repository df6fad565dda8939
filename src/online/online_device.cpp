// The online client's device: the log's gate in front of a headless clock, the owner's time
// marks, the window's input sent to the log, and the end-of-hole hashes.
#include "online/online_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "backends/shots.h"
#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/pacing.h"
#include "platform/script.h"

namespace kuoppala::online {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t ns_per_s = 1'000'000'000;
constexpr std::int64_t ms = 1'000'000;
// The owner's time marks: while the game waits for input, and while it animates (rolls, tunes).
constexpr std::int64_t idle_mark_ns = 100 * ms;
constexpr std::int64_t animation_mark_ns = 20 * ms;
// Right after an input event a mark follows soon, so that everyone sees the event's effect.
constexpr std::int64_t after_input_mark_ns = 2 * ms;
// A headless owner runs its clock as fast as the game wants, in steps of at least this.
constexpr std::int64_t headless_step_ns = 100 * ms;
constexpr std::size_t longest_typed_text = 32;
// How far an owner in real time runs ahead of the log's time (its marks come back in a round
// trip; they are at most this far apart).
constexpr std::int64_t longest_lead_ns = 250 * ms;

std::int64_t to_ns(double seconds) {
    if (!(seconds > 0)) return 0;
    return std::llround(std::min(seconds, 1e7) * ns_per_s);
}

// The script line that puts `code` (one key of the keyboard queue) in the queue again.
std::string line_for_code(const std::string& code) {
    if (code.size() == 2 && code[0] == '\0') {
        const int scan = static_cast<unsigned char>(code[1]);
        if (scan >= 59 && scan <= 68) return "key F" + std::to_string(scan - 58);
        switch (static_cast<ScanCode>(scan)) {
            case ScanCode::home:
                return "key Home";
            case ScanCode::up:
                return "key Up";
            case ScanCode::page_up:
                return "key PgUp";
            case ScanCode::left:
                return "key Left";
            case ScanCode::keypad_centre:
                return "key Kp5";
            case ScanCode::right:
                return "key Right";
            case ScanCode::end:
                return "key End";
            case ScanCode::down:
                return "key Down";
            case ScanCode::page_down:
                return "key PgDn";
            case ScanCode::insert:
                return "key Ins";
            case ScanCode::del:
                return "key Del";
            default:
                return "";
        }
    }
    if (code.size() != 1) return "";
    switch (code[0]) {
        case '\r':
            return "key Enter";
        case '\x1b':
            return "key Esc";
        case '\b':
            return "key Backspace";
        case '\t':
            return "key Tab";
        case ' ':
            return "key Space";
        default:
            break;
    }
    if (static_cast<unsigned char>(code[0]) < 32) return "";
    return "type " + cp437_to_utf8(code);
}

}  // namespace

std::optional<Script> peer_input(const std::string& line) {
    if (line.empty() || line.size() > 200 || line[0] == '+' || line[0] == '#' ||
        line.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    const std::string command = line.substr(0, line.find(' '));
    if (command != "key" && command != "type" && command != "mouse" && command != "numlock")
        return std::nullopt;
    // One press a record: no counts.
    if (command == "key" && line.find(' ', 4) != std::string::npos) return std::nullopt;
    if (command == "type" && line.size() > 5 + longest_typed_text * 4) return std::nullopt;
    try {
        Script script = parse_script("+0 " + line + "\n");
        if (script.events.empty()) return std::nullopt;
        return script;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<LocalLine> read_local_script(const std::string& text) {
    std::vector<LocalLine> lines;
    std::istringstream stream(text);
    std::string line;
    double carried_s = 0;
    int number = 0;
    while (std::getline(stream, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        double delay_s = 0.05;
        if (line[0] == '+') {
            const std::size_t space = line.find(' ');
            if (space == std::string::npos)
                throw std::runtime_error("line " + std::to_string(number) + ": no event");
            delay_s = std::stod(line.substr(1, space - 1));
            line = line.substr(line.find_first_not_of(' ', space));
        }
        const std::string command = line.substr(0, line.find(' '));
        if (command == "wait") {
            carried_s += delay_s + std::stod(line.substr(5));
            continue;
        }
        if (command == "shot" || command == "quit") continue;  // nothing a peer sees
        // key NAME *COUNT: COUNT presses of their own.
        const std::size_t star = command == "key" ? line.find(" *") : std::string::npos;
        const std::string single = line.substr(0, star);
        const int count = star == std::string::npos ? 1 : std::stoi(line.substr(star + 2));
        const std::optional<Script> events = peer_input(single);
        if (!events || count < 1)
            throw std::runtime_error("line " + std::to_string(number) + ": not input");
        for (int i = 0; i < count; ++i) {
            lines.push_back({(i == 0 ? delay_s : 0.05) + carried_s, single});
            carried_s = 0;
        }
        // A typed text's next line counts from its last character.
        if (command == "type")
            carried_s = events->events.back().time_s - events->events.front().time_s;
    }
    return lines;
}

OnlineDevice::OnlineDevice(Broker& broker, RoomLog& log, std::deque<Record> first_records,
                           std::uint64_t last_log_seq, OnlineOptions options)
    : broker_(broker),
      log_(log),
      pending_(std::move(first_records)),
      last_log_seq_(last_log_seq),
      accepted_seq_(last_log_seq),
      options_(std::move(options)) {
    HeadlessOptions headless;
    headless.start_time = options_.start_time;
    headless.sound_log_path = options_.sound_log_path;
    headless.more_input_follows = true;
    headless.hold_unread_clicks = true;
    headless.script = Script{};
    inner_ = make_headless_device(headless);
    clock_anchor_real_ = owner_last_heard_ = Clock::now();
    if (options_.me.seat != 0) next_number_ = log_.next_number(options_.me.seat);
    if (!options_.view) options_.status_in_view = false;
    // With a window the local player's input comes from it; lines given first are sent first.
    if (options_.view) {
        for (const LocalLine& line : options_.local_input) captured_.push_back(line.line);
        options_.local_input.clear();
    }
}

OnlineDevice::~OnlineDevice() = default;

template <typename Call>
auto OnlineDevice::on_inner(Call call) {
    // The game reads and changes this device's input; the headless clock delivers into its own.
    // The two are exchanged, not copied: nothing but this reads the headless device's input.
    struct Back {
        InputState& outer;
        InputState& inner;
        ~Back() { std::swap(outer, inner); }
    } back{input, inner_->input};
    std::swap(inner_->input, input);
    return call(*inner_);
}

std::int64_t OnlineDevice::now_ns() {
    return std::llround(inner_->now_s() * ns_per_s);
}

void OnlineDevice::attach(const Frame* frame) {
    frame_ = frame;
    inner_->attach(frame);
    if (options_.view) options_.view->attach(frame);
}

void OnlineDevice::pump() {
    on_inner([](Device& d) { d.pump(); });
    if (options_.view && live_) pump_view();
}

void OnlineDevice::idle_poll() {
    reach(now_ns() + to_ns(IdleSchedule::poll_s), Need::input, true);
    on_inner([](Device& d) { d.idle_poll(); });
}

void OnlineDevice::wait_input() {
    while (inner_->events_left() == 0) pull_one(-1, Need::input);
    on_inner([](Device& d) { d.wait_input(); });
}

void OnlineDevice::wait_input_for(double seconds) {
    reach(now_ns() + to_ns(seconds), Need::input, true);
    on_inner([&](Device& d) { d.wait_input_for(seconds); });
}

void OnlineDevice::sleep(double seconds) {
    reach(now_ns() + to_ns(seconds), Need::animation, false);
    on_inner([&](Device& d) { d.sleep(seconds); });
}

void OnlineDevice::pause_passes(double passes) {
    if (!(passes > 0) || !std::isfinite(passes)) return;
    reach(now_ns() + to_ns(passes * PauseDebt::pass_s), Need::animation, false);
    on_inner([&](Device& d) { d.pause_passes(passes); });
}

double OnlineDevice::now_s() {
    return inner_->now_s();
}
LocalTime OnlineDevice::local_time() {
    return inner_->local_time();
}

void OnlineDevice::queue_tone(int frequency_hz, double duration_s) {
    inner_->queue_tone(frequency_hz, duration_s);
    // While catching up, the sounds of the past stay silent.
    if (options_.view && live_) options_.view->queue_tone(frequency_hz, duration_s);
}

void OnlineDevice::stop_sound() {
    inner_->stop_sound();
    if (options_.view) options_.view->stop_sound();
}

double OnlineDevice::sound_end_s() {
    return inner_->sound_end_s();
}

void OnlineDevice::bell() {
    inner_->bell();
    if (options_.view && live_) options_.view->bell();
}

void OnlineDevice::finish() {
    if (options_.view) {
        // A replay that ran to the end without drawing (a finished room) opens the window and
        // shows its last picture now.
        if (!live_) options_.view->wait_input_for(0.05);
        options_.view->finish();
    } else {
        inner_->finish();
    }
}

void OnlineDevice::set_input_owner(int seat, InputMoment moment) {
    if (moment == InputMoment::standings) check_hash(++hole_);
    if (seat == owner_) return;
    owner_ = seat;
    handed_over_ = false;
    moment_start_ns_ = clock_anchor_ns_ = std::max(now_ns(), horizon_ns_);
    clock_anchor_real_ = owner_last_heard_ = Clock::now();
}

bool OnlineDevice::i_own() const {
    const int me = options_.me.seat;
    return me != 0 && (owner_ == me || (handed_over_ && me == 1));
}

void OnlineDevice::reach(std::int64_t target_ns, Need need, bool stop_at_input) {
    while (horizon_ns_ < target_ns) {
        const std::size_t before = inner_->events_left();
        pull_one(target_ns, need);
        if (stop_at_input && inner_->events_left() != before) return;
    }
}

void OnlineDevice::pull_one(std::int64_t wanted_ns, Need need) {
    take_incoming(std::chrono::milliseconds(0));
    while (pending_.empty()) {
        live_ = true;
        if (options_.shot_asked && frame_ != nullptr) {
            if (const std::string path = options_.shot_asked(); !path.empty())
                write_script_shot(*frame_, path);
        }
        broker_.keep_following();
        owner_duties(wanted_ns, need);
        if (options_.view) pump_view();
        take_incoming(std::chrono::milliseconds(options_.view ? 4 : 20));
    }
    const Record record = std::move(pending_.front());
    pending_.pop_front();
    apply(record);
}

bool OnlineDevice::apply(const Record& record) {
    const int seat = record.seat;
    // Input of the moment's owner (or of seat 1 standing in for them), later than the log's time.
    const bool owns = seat == owner_ || (handed_over_ && seat == 1);
    if (seat == owner_) owner_last_heard_ = Clock::now();
    switch (record.kind) {
        case Kind::mark:
            if (owns && record.time_ns > horizon_ns_) horizon_ns_ = record.time_ns;
            return false;
        case Kind::input:
            if (!owns || record.time_ns <= horizon_ns_) return false;
            if (!peer_input(record.fields[0])) return false;
            horizon_ns_ = record.time_ns;
            feed_input(record.fields[0], record.time_ns);
            return true;
        case Kind::hand:
            if (seat == 1 && owner_ != 1 && record.fields[0] == std::to_string(owner_))
                handed_over_ = true;
            return false;
        default:
            return false;  // joins and files change nothing in the game
    }
}

void OnlineDevice::feed_input(const std::string& line, std::int64_t at_ns) {
    Script events = *peer_input(line);
    const std::int64_t base_ns = std::max(now_ns(), last_fed_ns_);
    const double first_s = events.events.front().time_s;
    for (ScriptEvent& event : events.events)
        event.time_s = double(std::max<std::int64_t>(0, at_ns - base_ns)) / ns_per_s +
                       (event.time_s - first_s);
    last_fed_ns_ = at_ns + to_ns(events.events.back().time_s - events.events.front().time_s);
    inner_->feed(events);
}

void OnlineDevice::take_incoming(std::chrono::milliseconds wait) {
    bool first = true;
    bool heard = false;
    for (;;) {
        std::optional<Incoming> incoming =
            broker_.next(first ? wait : std::chrono::milliseconds(0));
        first = false;
        if (!incoming) break;
        heard = true;
        if (!incoming->on_log) {
            if (std::optional<Record> hash = log_.accept_hash(incoming->data)) {
                const auto key = std::make_pair(int(hash->number), hash->seat);
                if (!seat_hashes_.count(key)) seat_hashes_[key] = hash->fields[1];
                check_hash(0);
            }
            continue;
        }
        last_log_seq_ = std::max(last_log_seq_, incoming->stream_seq);
        if (std::optional<Record> record = log_.accept(incoming->data)) {
            pending_.push_back(std::move(*record));
            accepted_seq_ = incoming->stream_seq;
        } else if (log_.take_missed()) {
            // A record went missing on the way (a consumer lost with a node): read on again
            // from the last one taken; what came since comes again and is taken in order.
            broker_.read_again_from(accepted_seq_ + 1);
        }
    }
    if (!broker_.connected()) {
        lost_connection();
    } else if (heard) {
        found_connection();
    }
    tell_status();
}

std::string room_status_line(const RoomStatus& status, int my_seat, const std::string& trouble) {
    static const char* const words[] = {"poissa", "odottaa vuoroaan", "pelaa"};
    std::string line =
        my_seat != 0 ? "Pelaat paikalla " + std::to_string(my_seat) + " – " : "Katsot peliä – ";
    for (std::size_t i = 0; i < status.seats.size(); ++i)
        line += (i > 0 ? ", paikka " : "paikka ") + std::to_string(i + 1) + ' ' +
                words[static_cast<int>(status.seats[i])];
    line += !status.connected ? " – Yhteys välittäjään katkesi, yhdistetään uudelleen"
            : status.live     ? " – Yhteydessä"
                              : " – Luetaan peliä alusta";
    if (!trouble.empty()) line += " – " + trouble;
    return line;
}

void OnlineDevice::tell_status() {
    if (!log_.start() || (!options_.on_status && !options_.status_in_view)) return;
    // The moment's owner counts as away once silent for this long (seat 1 may take over later).
    constexpr auto silent = std::chrono::seconds(15);
    RoomStatus status;
    status.owner = owner_;
    status.connected = !connection_lost_;
    status.live = live_;
    for (int seat = 1; seat <= log_.start()->seats; ++seat) {
        RoomStatus::Seat state = RoomStatus::Seat::away;
        if (log_.session_key(seat))
            state = seat != owner_ ? RoomStatus::Seat::waiting
                    : live_ && Clock::now() - owner_last_heard_ > silent
                        ? RoomStatus::Seat::away
                        : RoomStatus::Seat::playing;
        status.seats.push_back(state);
    }
    if (status_told_ && status == last_status_) return;
    status_told_ = true;
    last_status_ = status;
    if (options_.on_status) options_.on_status(status);
    if (options_.status_in_view)
        options_.view->show_status(room_status_line(status, options_.me.seat, trouble_));
}

void OnlineDevice::lost_connection() {
    if (connection_lost_) return;
    connection_lost_ = true;
    report("yhteys välittäjään katkesi; yritetään uudelleen");
}

void OnlineDevice::found_connection() {
    if (!connection_lost_) return;
    connection_lost_ = false;
    report("yhteys välittäjään palasi");
}

std::int64_t OnlineDevice::next_free_time_ns() const {
    // The owner writes only once it has read and applied the whole log (and the guard refuses
    // its record if anything came in between), so the log's time here is what its record meets.
    return std::max(horizon_ns_, last_published_ns_) + 1000;
}

bool OnlineDevice::publish(Kind kind, std::int64_t time_ns, std::vector<std::string> fields) {
    if (!broker_.connected()) return false;
    next_number_ = std::max(next_number_, log_.next_number(options_.me.seat));
    const std::string text = make_record(kind, options_.room, options_.me.seat, next_number_,
                                         time_ns, fields, options_.me.session.secret_key);
    std::uint64_t seq = 0;
    const PublishResult result = broker_.publish_log(options_.room, text, last_log_seq_, seq);
    // Someone wrote first, or the broker (or its JetStream) did not answer: try again later.
    if (result == PublishResult::failed) lost_connection();
    if (result != PublishResult::ok) return false;
    found_connection();
    ++next_number_;
    last_published_ns_ = time_ns;
    last_log_seq_ = std::max(last_log_seq_, seq);
    return true;
}

void OnlineDevice::owner_duties(std::int64_t wanted_ns, Need need) {
    const int me = options_.me.seat;
    if (me == 1 && owner_ != 1 && !handed_over_ &&
        Clock::now() - owner_last_heard_ >
            std::chrono::duration<double>(options_.hand_over_after_s)) {
        // The owner has been silent too long: seat 1 takes the moment over.
        if (publish(Kind::hand, next_free_time_ns(), {std::to_string(owner_)})) {
            report("pelaaja " + std::to_string(owner_) +
                   " on poissa; paikka 1 pelaa hänen vuoronsa");
            owner_last_heard_ = Clock::now();
        }
        return;
    }
    if (!i_own()) {
        captured_.clear();
        return;
    }
    const std::int64_t free_ns = next_free_time_ns();
    if (options_.view || options_.real_time) {
        // In real time (a window): the owner's time is its real time since the moment began,
        // but never far ahead of the log's: while the log stands still (the broker away, a
        // cluster electing a leader), the game waits rather than jumping on afterwards.
        std::int64_t real_ns =
            clock_anchor_ns_ +
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - clock_anchor_real_)
                .count();
        if (real_ns > horizon_ns_ + longest_lead_ns) {
            real_ns = horizon_ns_ + longest_lead_ns;
            clock_anchor_ns_ = real_ns;
            clock_anchor_real_ = Clock::now();
        }
        while (next_local_ < options_.local_input.size()) {
            const LocalLine& line = options_.local_input[next_local_];
            const std::int64_t due =
                std::max(local_base_ns_, moment_start_ns_) + to_ns(line.delay_s);
            if (due > real_ns) break;
            captured_.push_back(line.line);
            local_base_ns_ = due;
            ++next_local_;
        }
        if (!captured_.empty()) {
            if (publish(Kind::input, std::max(real_ns, free_ns), {captured_.front()})) {
                captured_.erase(captured_.begin());
                last_input_real_ = Clock::now();
            }
            return;
        }
        const bool just_typed = Clock::now() - last_input_real_ < std::chrono::milliseconds(500);
        const std::int64_t interval = just_typed                ? after_input_mark_ns
                                      : need == Need::animation ? animation_mark_ns
                                                                : idle_mark_ns;
        const std::int64_t last = std::max(horizon_ns_, last_published_ns_);
        // Marks also while the game blocks for a key, so that its clock (and the time of day
        // the statistics keep) goes on as the owner's does.
        if (real_ns >= last + interval) publish(Kind::mark, real_ns, {});
        return;
    }
    // A headless seat: its script's next line when it is due, otherwise the time the game wants.
    const std::int64_t horizon = std::max(horizon_ns_, last_published_ns_);
    const std::int64_t step = wanted_ns < 0 ? -1 : std::max(wanted_ns, horizon + headless_step_ns);
    if (next_local_ < options_.local_input.size()) {
        const LocalLine& line = options_.local_input[next_local_];
        const std::int64_t due = std::max(local_base_ns_, moment_start_ns_) + to_ns(line.delay_s);
        if (step < 0 || due <= step) {
            const std::int64_t at = std::max(due, free_ns);
            if (publish(Kind::input, at, {line.line})) {
                ++next_local_;
                local_base_ns_ = at;
            }
            return;
        }
    }
    if (step > horizon) publish(Kind::mark, step, {});
}

void OnlineDevice::pump_view() {
    Device& view = *options_.view;
    // The window shows the game's pointer; what the local player does is caught and sent.
    MouseState& mouse = view.input.mouse;
    const MouseState& game_mouse = input.mouse;
    const std::uint64_t changes = mouse.change_count;
    const std::uint64_t presses = view.input.keyboard.press_count;
    mouse.show_counter = game_mouse.show_counter;
    mouse.shape_set = game_mouse.shape_set;
    mouse.shape = game_mouse.shape;
    mouse.hot_x = game_mouse.hot_x;
    mouse.hot_y = game_mouse.hot_y;
    view.input.keyboard.keys.clear();
    view.pump();
    std::size_t coded = 0;
    for (const std::string& code : view.input.keyboard.keys) {
        const std::string line = line_for_code(code);
        if (!line.empty()) captured_.push_back(line), ++coded;
    }
    for (std::uint64_t i = coded; i < view.input.keyboard.press_count - presses; ++i)
        captured_.push_back("key Shift");
    if (mouse.change_count != changes)
        captured_.push_back("mouse " + std::to_string(mouse.x) + ' ' + std::to_string(mouse.y) +
                            ' ' + std::to_string(mouse.buttons));
    // Read: the window lets its next change of the buttons through only now, so a press and
    // its release that came in one batch go to the log as two lines, not as their end state.
    ++mouse.read_count;
    view.input.keyboard.keys.clear();
    if (!i_own()) captured_.clear();
}

void OnlineDevice::check_hash(int hole) {
    if (hole > 0) {
        // The state at the end of a hole: the clock and the picture, the same on every client.
        std::string state = std::to_string(now_ns()) + ' ' + std::to_string(hole) + ' ';
        if (frame_ != nullptr) {
            state += char(frame_->mode);
            state.append(reinterpret_cast<const char*>(frame_->pixels.data()),
                         frame_->pixels.size());
            for (const TextCell& cell : frame_->cells)
                state += {char(cell.character), char(cell.attribute)};
        }
        const std::string hash = sha256_hex(state);
        my_hashes_[hole] = hash;
        if (options_.me.seat != 0) {
            const std::string text =
                make_record(Kind::hash, options_.room, options_.me.seat, std::uint64_t(hole),
                            now_ns(), {std::to_string(hole), hash}, options_.me.session.secret_key);
            broker_.publish(hash_subject(options_.room), text);
        }
    }
    for (const auto& [key, hash] : seat_hashes_) {
        const auto mine = my_hashes_.find(key.first);
        if (mine == my_hashes_.end() || mine->second == hash) continue;
        if (std::find(mismatches_.begin(), mismatches_.end(), key) != mismatches_.end()) continue;
        mismatches_.push_back(key);
        report("EROTUS: reiän " + std::to_string(key.first) + " lopussa paikan " +
               std::to_string(key.second) + " peli on eri kuin tämä");
    }
}

void OnlineDevice::report(const std::string& message) {
    std::fprintf(stderr, "kuoppaverkko: %s\n", message.c_str());
    std::fflush(stderr);
    if (options_.on_report) options_.on_report(message);
    if (options_.status_in_view && trouble_.empty() && message.rfind("EROTUS", 0) == 0) {
        trouble_ = message;
        options_.view->show_status(room_status_line(last_status_, options_.me.seat, trouble_));
    }
}

}  // namespace kuoppala::online
