// The connection to the relay: a NATS server with JetStream, through libnats. It makes sure the
// rooms' stream exists, reads one room from its first record on (history, then live, in the
// stream's order) into a queue, and publishes records, the log's under JetStream's
// expected-last-subject-sequence guard so that the log keeps one order.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kuoppala::online {

struct Incoming {
    bool on_log = true;            // the log subject, else the hash subject
    std::uint64_t stream_seq = 0;  // JetStream's sequence of the message
    std::string data;
};

enum class PublishResult { ok, stale, failed };

// The stream's limits.
inline constexpr std::int32_t max_record_bytes = 128 * 1024;
inline constexpr std::int64_t max_records_per_subject = 200'000;
inline constexpr std::int64_t max_room_age_s = 7 * 24 * 3600;

class Broker {
public:
    // Connects to `url` (nats://HOST:PORT); throws std::runtime_error with a message for a
    // person when the broker cannot be reached.
    explicit Broker(const std::string& url);
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Creates the rooms' stream if it is missing.
    void ensure_stream();
    // Starts reading `room` from its first record.
    void follow(const std::string& room);
    // Called while a reader waits: when nothing has come for a while although the stream holds
    // more of the room's log (its consumer was lost, as with a cluster's node), reads on from
    // the last record taken with a new consumer.
    void keep_following();
    // Reads the room again from stream sequence `seq` on (what has come since is dropped and
    // comes again).
    void read_again_from(std::uint64_t seq);

    // The next message, waiting at most `timeout`; none when nothing came.
    std::optional<Incoming> next(std::chrono::milliseconds timeout);

    // Publishes on the log subject; `last_seq` is the stream sequence of the last log record
    // the publisher has read (0: the log must be empty; `unguarded`: wherever the log is now).
    // stale: someone else wrote first. `seq` becomes the record's own sequence. The broker's
    // answer is awaited `wait_ms`.
    static constexpr std::uint64_t unguarded = ~std::uint64_t(0);
    PublishResult publish_log(const std::string& room, const std::string& record,
                              std::uint64_t last_seq, std::uint64_t& seq, int wait_ms = 500);
    // Publishes on a subject outside the order.
    PublishResult publish(const std::string& subject, const std::string& record);

    bool connected();
    // The name of the node that leads the rooms' stream (a cluster's; one node's own name).
    std::string stream_leader();
    // The stream sequence of the room's last log record; 0 for a room that has none.
    std::uint64_t last_log_seq(const std::string& room);

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

}  // namespace kuoppala::online
