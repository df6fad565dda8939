// The broker's client in a page: nats.js's nats-core over the site's own WebSocket
// (web/online.js), whose ordered consumer reads the room in the stream's order into a queue of
// the page. Every call
// that waits for the broker suspends the program (ASYNCIFY) and lets the page run meanwhile.
#include <emscripten.h>

#include <stdexcept>

#include "online/broker.h"
#include "online/record.h"

namespace kuoppala::online {

struct Broker::Parts {
    std::string room;
};

namespace {

// The answer of the page's last failed call, for a person. Without the page's client (its
// online.js did not load: the site is used without a network) every call fails with that.
EM_JS(int, page_error_size, (), {
    const online = globalThis.kuoppalaOnline;
    return lengthBytesUTF8(online ? online.broker.lastError : "online.js ei latautunut") + 1;
});
EM_JS(void, page_error_copy, (char* out, int size), {
    const online = globalThis.kuoppalaOnline;
    stringToUTF8(online ? online.broker.lastError : "online.js ei latautunut", out, size);
});
std::string page_error() {
    std::string text(std::size_t(page_error_size()), '\0');
    page_error_copy(text.data(), int(text.size()));
    text.pop_back();
    return text;
}

EM_ASYNC_JS(int, page_connect, (const char* url), {
    if (!globalThis.kuoppalaOnline) return 0;
    return await kuoppalaOnline.broker.connect(UTF8ToString(url)) ? 1 : 0;
});
// The stream's limits are broker.h's, the same as the native client's.
EM_ASYNC_JS(int, page_ensure_stream, (int max_bytes, double max_per_subject, double max_age_s), {
    return await kuoppalaOnline.broker.ensureStream(
               {maxBytes : max_bytes, maxPerSubject : max_per_subject, maxAgeS : max_age_s})
               ? 1
               : 0;
});
EM_ASYNC_JS(int, page_follow, (const char* room),
            { return await kuoppalaOnline.broker.follow(UTF8ToString(room)) ? 1 : 0; });
EM_JS(int, page_keep_following_due, (),
      { return kuoppalaOnline.broker.keepFollowingDue() ? 1 : 0; });
EM_ASYNC_JS(void, page_keep_following, (), { await kuoppalaOnline.broker.keepFollowing(); });
EM_ASYNC_JS(int, page_read_again_from, (double seq),
            { return await kuoppalaOnline.broker.readAgainFrom(seq) ? 1 : 0; });
// The length of the next message's data, or -1 when none came within `ms`.
EM_ASYNC_JS(int, page_wait_message, (double ms),
            { return await kuoppalaOnline.broker.waitMessage(ms); });
EM_JS(int, page_next_length, (), { return kuoppalaOnline.broker.nextLength(); });
// Takes the next message: its data into `out`, its stream sequence and subject into the rest.
EM_JS(void, page_take_message, (char* out, double* seq, int* on_log), {
    const message = kuoppalaOnline.broker.take();
    HEAPU8.set(message.data, out);
    HEAPF64[seq >> 3] = message.seq;
    HEAP32[on_log >> 2] = message.onLog ? 1 : 0;
});
// 0: written, 1: stale (someone wrote first), 2: failed.
EM_ASYNC_JS(int, page_publish_log,
            (const char* room, const char* data, int length, double last_seq, double* seq,
             int wait_ms),
            {
                const answer = await kuoppalaOnline.broker.publishLog(
                    UTF8ToString(room), HEAPU8.slice(data, data + length), last_seq, wait_ms);
                HEAPF64[seq >> 3] = answer.seq || 0;
                return answer.status;
            });
EM_ASYNC_JS(int, page_publish, (const char* subject, const char* data, int length), {
    return await kuoppalaOnline.broker.publish(UTF8ToString(subject),
                                               HEAPU8.slice(data, data + length))
               ? 1
               : 0;
});
EM_JS(int, page_connected, (), { return kuoppalaOnline.broker.connected() ? 1 : 0; });
// The sequence of the room's last log record, 0 for none, -1 when the broker did not answer.
EM_ASYNC_JS(double, page_last_log_seq, (const char* room),
            { return await kuoppalaOnline.broker.lastLogSeq(UTF8ToString(room)); });

}  // namespace

Broker::Broker(const std::string& url) : parts_(std::make_unique<Parts>()) {
    if (!page_connect(url.c_str()))
        throw std::runtime_error("välittäjään " + url + " ei saada yhteyttä (" + page_error() +
                                 ")");
}

Broker::~Broker() = default;

void Broker::ensure_stream() {
    if (!page_ensure_stream(max_record_bytes, double(max_records_per_subject),
                            double(max_room_age_s)))
        throw std::runtime_error("huoneiden virtaa ei saada luotua (" + page_error() + ")");
}

void Broker::follow(const std::string& room) {
    parts_->room = room;
    if (!page_follow(room.c_str()))
        throw std::runtime_error("huonetta ei voi lukea (" + page_error() + ")");
}

void Broker::keep_following() {
    // Asked at every wait: the page answers at once whether a look at the stream is due.
    if (page_keep_following_due()) page_keep_following();
}

void Broker::read_again_from(std::uint64_t seq) {
    page_read_again_from(double(seq));
}

std::optional<Incoming> Broker::next(std::chrono::milliseconds timeout) {
    int length = page_next_length();
    if (length < 0 && timeout.count() > 0) length = page_wait_message(double(timeout.count()));
    if (length < 0) return std::nullopt;
    Incoming incoming;
    incoming.data.resize(std::size_t(length));
    double seq = 0;
    int on_log = 0;
    page_take_message(incoming.data.data(), &seq, &on_log);
    incoming.stream_seq = std::uint64_t(seq);
    incoming.on_log = on_log != 0;
    return incoming;
}

PublishResult Broker::publish_log(const std::string& room, const std::string& record,
                                  std::uint64_t last_seq, std::uint64_t& seq, int wait_ms) {
    double written = 0;
    const int status =
        page_publish_log(room.c_str(), record.data(), int(record.size()),
                         last_seq == unguarded ? -1.0 : double(last_seq), &written, wait_ms);
    if (status == 0) seq = std::uint64_t(written);
    return status == 0   ? PublishResult::ok
           : status == 1 ? PublishResult::stale
                         : PublishResult::failed;
}

PublishResult Broker::publish(const std::string& subject, const std::string& record) {
    return page_publish(subject.c_str(), record.data(), int(record.size())) ? PublishResult::ok
                                                                            : PublishResult::failed;
}

bool Broker::connected() {
    return page_connected() != 0;
}

std::string Broker::stream_leader() {
    return "";  // a page never needs to know the cluster's leader
}

std::uint64_t Broker::last_log_seq(const std::string& room) {
    const double seq = page_last_log_seq(room.c_str());
    if (seq < 0) throw std::runtime_error("huonetta ei voi lukea (" + page_error() + ")");
    return std::uint64_t(seq);
}

}  // namespace kuoppala::online
