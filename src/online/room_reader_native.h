// How a native client reads one room on libnats: the past through an ordered consumer of the
// rooms' stream, then live through the stream's republished copies (live_subjects), a plain
// subscription that costs the broker no consumer. The broker republishes only what it stored,
// in the stream's order, each copy naming its stream sequence and the sequence of the previous
// message of the same subject: a copy whose previous is not the last one taken means something
// was missed (a reconnect, a fail-over), and the room is read from the stream again from there.
// Used by the client's broker (broker_native.cpp) and by the load benchmark, which shares
// connections between many readers.
#pragma once
#include <nats/nats.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "online/broker.h"

namespace kuoppala::online {

// Whether the stream's configuration republishes every stored message to live_subjects (and
// tells `config` apart from one made before them).
bool republishes_live(const jsStreamConfig* config);
// The same, asked of the broker; false when it does not answer.
bool stream_republishes(jsCtx* js);
// The stream sequence of the last message of the rooms' stream on `subject`: 0 for none; none
// when the broker did not answer (`status` says why).
std::optional<std::uint64_t> last_stored_seq(jsCtx* js, const std::string& subject,
                                             natsStatus& status);

class RoomReader {
public:
    // `take` gets every message once, each subject's in the stream's order, under the reader's
    // lock; `wake` is called when tend() has work (both on libnats' threads). Without `live`
    // (a stream that does not republish) the consumer stays and reads live as well.
    RoomReader(natsConnection* connection, jsCtx* js, std::string room, bool live,
               std::function<void(Incoming)> take, std::function<void()> wake);
    ~RoomReader();
    RoomReader(const RoomReader&) = delete;
    RoomReader& operator=(const RoomReader&) = delete;

    // Reads on from stream sequence `from` through a consumer (the live copies wait meanwhile);
    // what was taken already is not taken again. False when the broker made no consumer.
    bool read_from(std::uint64_t from);
    // Forgets what was taken from stream sequence `from` on: it is taken again.
    void forget_from(std::uint64_t from);
    // Stops a consumer that has caught up, and reads again after a gap on the live subjects.
    // Called from the owner's thread (a libnats callback may not remove its own subscription).
    void tend();
    bool tending_due();
    // The highest stream sequence taken, and the highest of the log subject's.
    std::uint64_t last_seq();
    std::uint64_t last_log_seq();
    // Whether the room is read through a consumer now (the past, or after a gap).
    bool catching_up();

    struct Copy;
    struct Tag;

private:
    void on_consumer(natsMsg* message, const Tag& tag);
    void on_live(natsMsg* message);
    void offer(Copy copy);
    bool take_new(bool on_log, std::uint64_t seq, std::string data);
    void caught_up();

    natsConnection* connection_;
    jsCtx* js_;
    std::string room_;
    bool live_;
    std::function<void(Incoming)> take_;
    std::function<void()> wake_;

    std::mutex mutex_;
    natsSubscription* live_subscription_ = nullptr;
    natsSubscription* consumer_ = nullptr;
    std::vector<std::unique_ptr<Tag>> tags_;  // one a consumer made, so that a stopped one's late
    int generation_ = 0;                      // messages are told apart
    bool catching_up_ = false;
    bool consumer_done_ = false;
    std::string consumer_name_;          // the broker's name of the consumer
    std::uint64_t read_again_from_ = 0;  // a gap seen on a live subject: read again from here
    std::vector<Copy> waiting_;          // live copies that came while the consumer reads
    std::uint64_t last_log_ = 0, last_hash_ = 0;
    std::uint64_t target_ = 0;  // a read through a consumer has caught up at this sequence

    static void consumer_callback(natsConnection*, natsSubscription*, natsMsg*, void*);
    static void live_callback(natsConnection*, natsSubscription*, natsMsg*, void*);
};

}  // namespace kuoppala::online
