// Load on one broker node: ROOMS rooms opened as kuoppaverkko opens them (the start, a file,
// seat 1's join), in each seat 1 writing signed input records at RATE a second under the
// expected-last-subject-sequence guard, and READERS clients per room following the room as the
// clients do (online/room_reader_native.h: the past through an ordered consumer, then live
// through the stream's republished copies, without a consumer). The writes are paced by deadline
// and published asynchronously, at most one a room in flight: the guard names the sequence of the
// room's previous record, so a room's next write waits for that one's acknowledgement, but no room
// waits for another's. Prints the load asked, offered and acknowledged (records a room a second),
// the writes the guard refused and the errors, how late the writes left, the times from the start
// of a publish to its acknowledgement and to each reader's callback (one clock), the deliveries
// missed and the tool's own CPU; ends with status 1 when the run fell short of the load asked.
// "load: started" and "load: ended" mark the measured part for bench/online_bench.sh. The
// clients share CONNECTIONS connections (the broker's load is the consumers and the messages,
// not the sockets of one machine).
//   online_load URL [ROOMS=1000] [READERS=3] [RATE=2] [SECONDS=20] [CONNECTIONS=40]
#include <nats/nats.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "online/broker.h"
#include "online/record.h"
#include "online/room.h"
#include "online/room_reader_native.h"

using namespace kuoppala::online;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int setup_threads = 16;
constexpr int pacer_threads = 4;
// A write whose acknowledgement has not come in this time counts as an error.
constexpr int ack_wait_ms = 2000;
// How soon a room whose previous write is still unacknowledged at its deadline is looked at
// again.
constexpr std::int64_t retry_ns = 500'000;

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double cpu_s() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Room {
    std::string id;
    std::string subject;
    SecretKey session_key{};
    std::uint64_t number = 0;  // seat 1's last record number
    jsCtx* js = nullptr;
    // The pacer sets in_flight before a write; the write's acknowledgement or error clears it,
    // having set last_seq, or lost_place when the room's last sequence must be read again.
    std::atomic<bool> in_flight{false};
    std::atomic<bool> lost_place{false};
    std::atomic<std::uint64_t> last_seq{0};
    std::atomic<std::int64_t> sent_ns{0};
    std::vector<std::unique_ptr<RoomReader>> readers;
};

struct Load {
    int readers = 0;
    bool live = false;  // the stream republishes
    // Readers with work for the tending thread (a consumer caught up, a gap).
    std::mutex tend_mutex;
    std::condition_variable tend_wanted;
    std::vector<RoomReader*> to_tend;
    std::vector<Room> rooms;
    std::unordered_map<std::string, Room*> by_subject;  // the log subjects
    std::atomic<long> asked{0}, offered{0}, acknowledged{0}, refused{0}, failed{0};
    std::atomic<long> delivered{0};
    std::mutex mutex;
    std::vector<std::int64_t> delivery_ns, ack_ns, late_ns;
};

void on_record(Load& load, const std::string& text) {
    // The record's time field holds its publish time on this machine's monotonic clock.
    std::size_t at = 0;
    for (int token = 0; token < 5 && at != std::string::npos; ++token) at = text.find(' ', at + 1);
    if (at == std::string::npos) return;
    const std::int64_t sent = std::atoll(text.c_str() + at + 1);
    if (sent <= 0) return;  // the room's opening
    const std::int64_t latency = now_ns() - sent;
    ++load.delivered;
    const std::lock_guard lock(load.mutex);
    load.delivery_ns.push_back(latency);
}

void on_ack(jsCtx*, natsMsg* message, jsPubAck* ack, jsPubAckErr* error, void* closure) {
    auto& load = *static_cast<Load*>(closure);
    const auto found = load.by_subject.find(natsMsg_GetSubject(message));
    natsMsg_Destroy(message);
    if (found == load.by_subject.end()) return;
    Room& room = *found->second;
    if (ack != nullptr) {
        room.last_seq = ack->Sequence;
        ++load.acknowledged;
        const std::int64_t took = now_ns() - room.sent_ns;
        const std::lock_guard lock(load.mutex);
        load.ack_ns.push_back(took);
    } else {
        if (error != nullptr && error->ErrCode == JSStreamWrongLastSequenceErr)
            ++load.refused;
        else
            ++load.failed;
        room.lost_place = true;
    }
    room.in_flight.store(false, std::memory_order_release);
}

// Opens rooms `first`, `first + step`, ... with their readers: what a room's creator and its
// seat 1 write before the game (each awaited), then one ordered consumer per reader.
void open_rooms(Load& load, const std::string& url, std::size_t first, std::size_t step,
                const std::vector<natsConnection*>& connections,
                const std::vector<jsCtx*>& contexts) {
    Broker broker(url);
    for (std::size_t r = first; r < load.rooms.size(); r += step) {
        Room& room = load.rooms[r];
        const NewRoom made = create_room(broker, 3, "", "2003-01-02 10:20:30",
                                         {{"radat.dat", "the course file of a load room"}});
        room.id = made.room;
        room.subject = log_subject(room.id);
        const KeyPair invite = key_pair_from_seed(made.invite_secrets[0]);
        const KeyPair session = key_pair_from_seed(random_seed());
        room.session_key = session.secret_key;
        room.number = 3;  // the start, the file and the join
        const std::string join = make_record(Kind::join, room.id, 1, room.number, 0,
                                             {key_text(session.public_key)}, invite.secret_key);
        std::uint64_t seq = 0;
        if (broker.publish_log(room.id, join, broker.last_log_seq(room.id), seq, ack_wait_ms) !=
            PublishResult::ok)
            throw std::runtime_error("the join of room " + room.id + " was not written");
        room.last_seq = seq;
        room.js = contexts[r % contexts.size()];
        for (int reader = 0; reader < load.readers; ++reader) {
            const std::size_t at =
                (r * std::size_t(load.readers) + std::size_t(reader) + 1) % contexts.size();
            auto self = std::make_shared<RoomReader*>(nullptr);
            auto made = std::make_unique<RoomReader>(
                connections[at], contexts[at], room.id, load.live,
                [&load](Incoming incoming) { on_record(load, incoming.data); },
                [&load, self] {
                    {
                        const std::lock_guard lock(load.tend_mutex);
                        load.to_tend.push_back(*self);
                    }
                    load.tend_wanted.notify_one();
                });
            *self = made.get();
            if (!made->read_from(1))
                throw std::runtime_error("a reader of room " + room.id + " was not made");
            room.readers.push_back(std::move(made));
        }
    }
}

// Writes the room's next input record, signed with seat 1's session key, under the guard.
void write_record(Load& load, Room& room, std::int64_t sent_ns) {
    const std::string text =
        make_record(Kind::input, room.id, 1, ++room.number, sent_ns, {"key w"}, room.session_key);
    natsMsg* message = nullptr;
    natsMsg_Create(&message, room.subject.c_str(), nullptr, text.data(), int(text.size()));
    const std::string expected = std::to_string(room.last_seq.load());
    natsMsgHeader_Set(message, "Nats-Expected-Last-Subject-Sequence", expected.c_str());
    jsPubOptions options;
    jsPubOptions_Init(&options);
    options.MaxWait = ack_wait_ms;
    room.sent_ns = sent_ns;
    room.in_flight = true;
    ++load.offered;
    if (js_PublishMsgAsync(room.js, &message, &options) != NATS_OK) {
        ++load.failed;
        room.lost_place = true;
        room.in_flight = false;
    }
    natsMsg_Destroy(message);
}

// The log's last sequence, as a writer that lost its place reads it again.
std::uint64_t read_last_seq(Room& room) {
    natsMsg* message = nullptr;
    if (js_GetLastMsg(&message, room.js, room_stream, room.subject.c_str(), nullptr, nullptr) !=
        NATS_OK)
        return room.last_seq;
    const std::uint64_t seq = natsMsg_GetSequence(message);
    natsMsg_Destroy(message);
    return seq;
}

// Offers each room of `share` a record at each of its deadlines, one every 1/RATE s from its
// own phase on, until `end_ns`: at the deadline, or as soon as the room's previous write is
// acknowledged when that comes later (the next deadline stays where it was).
void pace(Load& load, const std::vector<std::size_t>& share, std::int64_t start_ns,
          std::int64_t end_ns, double rate) {
    struct Slot {
        std::int64_t at_ns;   // when to look at the room
        std::int64_t due_ns;  // the deadline of its record
        std::size_t room;
        bool operator>(const Slot& other) const { return at_ns > other.at_ns; }
    };
    const auto period_ns = std::int64_t(1e9 / rate);
    std::priority_queue<Slot, std::vector<Slot>, std::greater<>> slots;
    for (const std::size_t r : share) {
        const std::int64_t due =
            start_ns + period_ns * std::int64_t(r) / std::int64_t(load.rooms.size());
        if (due >= end_ns) continue;
        slots.push({due, due, r});
        // Its deadlines before the end, whether the broker's answers let them all be met or not.
        load.asked += (end_ns - due + period_ns - 1) / period_ns;
    }
    std::vector<std::int64_t> late_ns;
    while (!slots.empty() && slots.top().at_ns < end_ns) {
        Slot slot = slots.top();
        slots.pop();
        std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(slot.at_ns)));
        Room& room = load.rooms[slot.room];
        if (room.in_flight.load(std::memory_order_acquire)) {
            slot.at_ns = now_ns() + retry_ns;
            slots.push(slot);
            continue;
        }
        if (room.lost_place.exchange(false)) room.last_seq = read_last_seq(room);
        const std::int64_t sent = now_ns();
        late_ns.push_back(sent - slot.due_ns);
        write_record(load, room, sent);
        const std::int64_t next = slot.due_ns + period_ns;
        if (next < end_ns) slots.push({next, next, slot.room});
    }
    const std::lock_guard lock(load.mutex);
    load.late_ns.insert(load.late_ns.end(), late_ns.begin(), late_ns.end());
}

// "median M ms, p99 P ms, max X ms" of `values_ns`.
std::string spread(std::vector<std::int64_t> values_ns) {
    std::sort(values_ns.begin(), values_ns.end());
    auto at = [&](double q) {
        return values_ns.empty()
                   ? 0.0
                   : double(values_ns[std::size_t(q * double(values_ns.size() - 1))]) / 1e6;
    };
    char text[96];
    std::snprintf(text, sizeof text, "median %.2f ms, p99 %.2f ms, max %.2f ms", at(0.5), at(0.99),
                  at(1.0));
    return text;
}

// Prints the run's figures; false when it fell short of the load asked: fewer than 99 % of the
// writes asked left, or some were not stored or not delivered to every reader.
bool report(Load& load, double rate, double seconds, double tool_cores) {
    const double per_room_s = double(load.rooms.size()) * seconds;
    const long asked = load.asked, offered = load.offered, acknowledged = load.acknowledged;
    const long expected = acknowledged * load.readers, delivered = load.delivered;
    const long missed = std::max(0L, expected - delivered);
    const std::lock_guard lock(load.mutex);
    std::printf(
        "asked %.2f records a second per room (%ld in %.0f s); offered %.2f (%ld), "
        "acknowledged %.2f (%ld); refused by the guard %ld, errors %ld\n",
        double(asked) / per_room_s, asked, seconds, double(offered) / per_room_s, offered,
        double(acknowledged) / per_room_s, acknowledged, load.refused.load(), load.failed.load());
    std::printf("writes after their deadline: %s\n", spread(load.late_ns).c_str());
    std::printf("publish to acknowledgement: %s\n", spread(load.ack_ns).c_str());
    std::printf("delivery: %s; delivered %ld of %ld (%ld missed)\n",
                spread(load.delivery_ns).c_str(), delivered, expected, missed);
    std::printf("the tool: %.2f cores over the load\n", tool_cores);
    const bool met = offered >= asked * 99 / 100 && acknowledged == offered && missed == 0;
    if (!met)
        std::printf(
            "short of the load asked: %.2f of %.2f records a second per room "
            "acknowledged, %ld deliveries missed\n",
            double(acknowledged) / per_room_s, rate, missed);
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "online_load URL [ROOMS] [READERS] [RATE] [SECONDS] [CONNECTIONS]\n");
        return 2;
    }
    const std::string url = argv[1];
    const int room_count = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int readers = argc > 3 ? std::atoi(argv[3]) : 3;
    const double rate = argc > 4 ? std::atof(argv[4]) : 2;
    const double seconds = argc > 5 ? std::atof(argv[5]) : 20;
    const int connection_count = argc > 6 ? std::atoi(argv[6]) : 40;
    if (room_count < 1 || readers < 0 || rate <= 0 || seconds <= 0 || connection_count < 1) {
        std::fprintf(stderr,
                     "online_load: ROOMS, RATE, SECONDS and CONNECTIONS must be positive\n");
        return 2;
    }
    nats_SetMessageDeliveryPoolSize(8);

    Load load;
    load.readers = readers;
    load.rooms = std::vector<Room>(std::size_t(room_count));
    std::vector<natsConnection*> connections(std::size_t(connection_count), nullptr);
    std::vector<jsCtx*> contexts(connections.size(), nullptr);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        natsOptions* options = nullptr;
        natsOptions_Create(&options);
        natsOptions_SetURL(options, url.c_str());
        natsOptions_UseGlobalMessageDelivery(options, true);
        if (natsConnection_Connect(&connections[i], options) != NATS_OK) {
            std::fprintf(stderr, "no broker at %s\n", url.c_str());
            return 2;
        }
        natsOptions_Destroy(options);
        jsOptions js_options;
        jsOptions_Init(&js_options);
        js_options.PublishAsync.MaxPending = room_count;  // never more than one a room
        js_options.PublishAsync.AckHandler = on_ack;
        js_options.PublishAsync.AckHandlerClosure = &load;
        natsConnection_JetStream(&contexts[i], connections[i], &js_options);
    }
    // The stream, as the clients make it.
    Broker(url).ensure_stream();
    load.live = stream_republishes(contexts[0]);
    std::printf("readers follow %s\n", load.live ? "the live copies once caught up"
                                                 : "through their consumers (no live copies)");
    // What the readers' wakes ask for, on threads of their own (as each client's game thread).
    std::atomic<bool> tending{true};
    std::atomic<int> busy{0};
    std::vector<std::thread> tenders;
    for (int t = 0; t < setup_threads; ++t)
        tenders.emplace_back([&] {
            std::unique_lock lock(load.tend_mutex);
            while (tending) {
                if (load.to_tend.empty()) {
                    load.tend_wanted.wait_for(lock, std::chrono::milliseconds(50));
                    continue;
                }
                RoomReader* reader = load.to_tend.back();
                load.to_tend.pop_back();
                ++busy;
                lock.unlock();
                reader->tend();
                --busy;
                lock.lock();
            }
        });
    const auto setup_started = Clock::now();
    {
        std::vector<std::thread> openers;
        std::atomic<bool> failed{false};
        for (int t = 0; t < setup_threads; ++t) {
            openers.emplace_back([&, t] {
                try {
                    open_rooms(load, url, std::size_t(t), setup_threads, connections, contexts);
                } catch (const std::runtime_error& error) {
                    std::fprintf(stderr, "online_load: %s\n", error.what());
                    failed = true;
                }
            });
        }
        for (std::thread& opener : openers) opener.join();
        if (failed) return 2;
    }
    for (Room& room : load.rooms) load.by_subject[room.subject] = &room;
    // The readers' consumers gone before the load, as each client's are once it has caught up.
    for (;;) {
        {
            const std::lock_guard lock(load.tend_mutex);
            if (load.to_tend.empty() && busy == 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("%d rooms opened, %d readers following, in %.1f s\n", room_count,
                room_count * readers,
                std::chrono::duration<double>(Clock::now() - setup_started).count());
    std::printf("load: started\n");
    std::fflush(stdout);

    const auto load_started = Clock::now();
    const double cpu_before = cpu_s();
    const std::int64_t start_ns = now_ns() + 10'000'000;
    const auto end_ns = start_ns + std::int64_t(seconds * 1e9);
    {
        std::vector<std::thread> pacers;
        for (int t = 0; t < pacer_threads; ++t) {
            std::vector<std::size_t> share;
            for (std::size_t r = std::size_t(t); r < load.rooms.size(); r += pacer_threads)
                share.push_back(r);
            pacers.emplace_back(pace, std::ref(load), share, start_ns, end_ns, rate);
        }
        for (std::thread& pacer : pacers) pacer.join();
    }
    const double tool_cores =
        (cpu_s() - cpu_before) / std::chrono::duration<double>(Clock::now() - load_started).count();
    std::printf("load: ended\n");
    std::fflush(stdout);

    // The last acknowledgements, then the last deliveries (until none has come for 2 s).
    for (jsCtx* js : contexts) {
        jsPubOptions options;
        jsPubOptions_Init(&options);
        options.MaxWait = ack_wait_ms;
        js_PublishAsyncComplete(js, &options);
    }
    for (long seen = -1; load.delivered < load.acknowledged * readers && load.delivered != seen;) {
        seen = load.delivered;
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    long still_reading = 0;
    for (Room& room : load.rooms)
        for (const auto& reader : room.readers) still_reading += reader->catching_up() ? 1 : 0;
    std::printf("readers still on a consumer at the end: %ld\n", still_reading);
    tending = false;
    load.tend_wanted.notify_all();
    for (std::thread& tender : tenders) tender.join();
    for (Room& room : load.rooms) room.readers.clear();
    const bool met = report(load, rate, seconds, tool_cores);
    for (std::size_t i = 0; i < connections.size(); ++i) {
        jsCtx_Destroy(contexts[i]);
        natsConnection_Destroy(connections[i]);
    }
    return met ? 0 : 1;
}
